// switchyard: the game. Opens the window at the splash scene, or runs headless.
#include "app/BenchScenes.h"
#include "app/ServiceHooks.h"
#include "engine/Engine.h"
#include "engine/platform/Application.h"
#include "engine/script/ScriptRunner.h"

#ifdef SWITCHYARD_HAS_PLATFORM
#include "platform/Window.h"
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>

namespace {

// Goes to stdout for --help and to stderr after a wrong option. The defaults named here (1280x720,
// 5 runs, level 15) are plain text and must be kept in step with the values in the code.
const char* kUsage =
    "Usage: switchyard [options]\n"
    "A 3D train-driving game with a rail-layout builder.\n\n"
    "  --headless            run with no window and no sound, on a virtual clock\n"
    "  --scene NAME          start in this scene (build-list name or a scene file)\n"
    "  --data-dir DIR        keep saved layouts and settings in DIR\n"
    "  --seconds N           stop after N seconds\n"
    "  --script FILE         drive the game from a script of commands\n"
    "  --quit-after-script   stop when the script ends\n"
    "  --seed N              start the random draws from seed N (a whole number), to replay a session\n"
    "  --record FILE         write what you do (pointer, keys, wheel, window size, focus) to FILE as a\n"
    "                        script that replays the session: --headless --seed N --script FILE\n"
    "  --size WxH            window size (default 1280x720)\n"
    "  --fullscreen          start full screen\n"
    "  --windowed            start in a window (default: as the game was left; F11 or\n"
    "                        Alt+Enter switches)\n"
    "  --mute                no sound\n"
    "  --sound-in-background keep the sound on while the window is in the background\n"
    "  --quality low|medium|high  graphics quality for this run, as the main menu's buttons set it (the\n"
    "                        menu, when it opens, brings back the player's own choice)\n"
    "  --bench-frames N      draw N frames as fast as possible, log the frame times and quit\n"
    "  --bench-sim SECONDS   headless: time SECONDS of game time of a bench scene by the wall clock\n"
    "  --bench-scene NAME    layout (default), builder, builder-running or career: what --bench-sim or\n"
    "                        --bench-frames plays (the largest built-in layout with 8 trains of 3 wagons;\n"
    "                        a career train level driven at full throttle)\n"
    "  --bench-level N       the career level of --bench-scene career (default 15)\n"
    "  --bench-runs N        runs of --bench-sim, the median is reported (default 5)\n"
    "  --help                show this text\n"
    "  --version             show the version\n";

// Checks only that another argument follows; its content is for the caller to judge. The caller
// then steps i forward, so the value is not read as an option in the next round.
bool needValue(int i, int argc, const char* opt) {
    if (i + 1 < argc) return true;
    std::fprintf(stderr, "switchyard: %s needs a value\n%s", opt, kUsage);
    return false;
}

} // namespace

// Reads the options from left to right, then picks the timed bench, the window or the headless
// run. A later option overrides an earlier one of the same kind, and --help or --version ends the
// program as soon as it is reached. Wrong usage returns 2; otherwise the result comes from the run
// itself.
int main(int argc, char** argv) {
    // Done before any scene can start, so the menus find their services in every way of running.
    connectMenusToServices();
    engine::RunOptions o;
#ifdef SWITCHYARD_HAS_PLATFORM
    platform::DesktopOptions desktop;
#endif
    // 0 means that the option was not given, since the smallest count accepted is 1. benchSim uses
    // -1 in the same way.
    int benchFrames = 0;
    double benchSim = -1;
    int benchRuns = 5;
    // Stays empty unless asked for, because the two uses differ: --bench-sim falls back to the
    // layout scene, while a normal start without it prepares no bench at all.
    std::optional<app::BenchScene> benchScene;
    int benchLevel = 15;
    bool soundInBackground = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("switchyard %s\n", SWITCHYARD_VERSION);
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--scene") {
            if (!needValue(i, argc, "--scene")) return 2;
            o.scene = argv[++i];
        } else if (a == "--data-dir") {
            if (!needValue(i, argc, "--data-dir")) return 2;
            o.dataDir = argv[++i];
        } else if (a == "--seconds") {
            if (!needValue(i, argc, "--seconds")) return 2;
            char* end = nullptr;
            o.seconds = std::strtod(argv[++i], &end);
            // strtod leaves end at the first character it could not use, so "10s" is refused at
            // the 's' instead of being read as 10.
            if (!end || *end || o.seconds < 0) {
                std::fprintf(stderr, "switchyard: --seconds needs a number\n");
                return 2;
            }
        } else if (a == "--script") {
            if (!needValue(i, argc, "--script")) return 2;
            o.script = argv[++i];
        } else if (a == "--seed") {
            if (!needValue(i, argc, "--seed")) return 2;
            const char* v = argv[++i];
            char* end = nullptr;
            // Cleared first because strtoull never resets it. On overflow the function returns the
            // largest value, which is also a valid seed, so only errno tells the two apart.
            errno = 0;
            unsigned long long n = std::strtoull(v, &end, 10);
            // A leading minus is refused by hand: strtoull would accept "-1" and wrap it to
            // 18446744073709551615. The empty text needs its own test too, as end would then point
            // at the terminating zero and look like a full read.
            if (!*v || *v == '-' || !end || *end || errno == ERANGE) {
                std::fprintf(stderr,
                             "switchyard: --seed needs a whole number from 0 to 18446744073709551615\n");
                return 2;
            }
            // A flag of its own is needed because 0 is a valid seed.
            o.hasSeed = true;
            o.seed = n;
        } else if (a == "--record") {
            if (!needValue(i, argc, "--record")) return 2;
            o.record = argv[++i];
        } else if (a == "--quit-after-script") {
            o.quitAfterScript = true;
        } else if (a == "--size") {
            if (!needValue(i, argc, "--size")) return 2;
            // Both numbers must be read, so "1280" alone is refused, and neither side may be below
            // 64.
            if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2 || o.width < 64 || o.height < 64) {
                std::fprintf(stderr, "switchyard: --size needs WxH, e.g. 1280x720\n");
                return 2;
            }
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
            // Records that the mode was chosen on the command line; without it, fullscreen being
            // false could not be told from no choice at all.
            o.windowModeGiven = true;
        } else if (a == "--windowed") {
            o.fullscreen = false;
            o.windowModeGiven = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--sound-in-background") {
            soundInBackground = true;
        } else if (a == "--quality") {
            if (!needValue(i, argc, "--quality")) return 2;
            // The levels and multisampling of the menu's low, medium and high buttons.
            const std::string q = argv[++i];
            // Refusing other words here lets the choices below treat whatever is left as high.
            if (q != "low" && q != "medium" && q != "high") {
                std::fprintf(stderr, "switchyard: --quality is low, medium or high\n");
                return 2;
            }
            // Takes effect at once instead of travelling in o like most options. Low, medium and
            // high become levels 1, 3 and 5, and only high turns multisampling on.
            engine::Application::setQualityLevel(q == "low" ? 1 : q == "medium" ? 3 : 5, false);
            engine::Application::setAntiAliasing(q == "high" ? 1 : 0);
        } else if (a == "--bench-frames") {
            if (!needValue(i, argc, "--bench-frames")) return 2;
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            // The range is checked while the value is still a long, so the cast to int below
            // cannot cut it. A number too big for long is returned as the largest long and refused
            // here as well.
            if (!end || *end || n < 1 || n > 1000000) {
                std::fprintf(stderr, "switchyard: --bench-frames needs a frame count\n");
                return 2;
            }
            benchFrames = static_cast<int>(n);
        } else if (a == "--bench-sim") {
            if (!needValue(i, argc, "--bench-sim")) return 2;
            char* end = nullptr;
            benchSim = std::strtod(argv[++i], &end);
            // The negated comparison also refuses "nan", which strtod accepts, and an empty text,
            // which reads as 0. The upper bound keeps out infinity and limits a run to 60 million
            // frames.
            if (!end || *end || !(benchSim > 0) || benchSim > 1e6) {
                std::fprintf(stderr, "switchyard: --bench-sim needs a number of game seconds\n");
                return 2;
            }
        } else if (a == "--bench-runs") {
            if (!needValue(i, argc, "--bench-runs")) return 2;
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (!end || *end || n < 1 || n > 1000) {
                std::fprintf(stderr, "switchyard: --bench-runs needs a run count\n");
                return 2;
            }
            benchRuns = static_cast<int>(n);
        } else if (a == "--bench-scene") {
            if (!needValue(i, argc, "--bench-scene")) return 2;
            benchScene = app::benchSceneByName(argv[++i]);
            if (!benchScene) {
                std::fprintf(stderr,
                             "switchyard: --bench-scene is layout, builder, builder-running or career\n");
                return 2;
            }
        } else if (a == "--bench-level") {
            if (!needValue(i, argc, "--bench-level")) return 2;
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            // Only the range is checked here. A bus level within it passes and is refused later by
            // openCareerLevel, when the scene is prepared.
            if (!end || *end || n < 1 || n > 15) {
                std::fprintf(stderr, "switchyard: --bench-level needs a level from 1 to 15\n");
                return 2;
            }
            benchLevel = static_cast<int>(n);
        } else {
            std::fprintf(stderr, "switchyard: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // Has to wait until all options are read, since --seed may come after --record.
    if (!o.record.empty() && !o.hasSeed) {
        // A recording carries its seed, so that its replay draws the same numbers.
        std::random_device rd;
        // Each draw gives 32 bits: the first becomes the upper half of the seed, the second the
        // lower. The cast comes before the shift because shifting a 32-bit value by 32 is
        // undefined.
        o.seed = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
        o.hasSeed = true;
    }
    // Handled before the window is considered, so --bench-sim runs headless even without
    // --headless.
    if (benchSim > 0) {
        if (benchFrames > 0) {
            std::fprintf(stderr, "switchyard: --bench-sim runs headless; --bench-frames needs the window\n");
            return 2;
        }
        return app::runBenchSim({benchScene.value_or(app::BenchScene::Layout), benchLevel}, benchSim,
                                benchRuns, o);
    }
    if (benchScene) {
        const app::BenchSetup setup{*benchScene, benchLevel};
        // The setup is captured by value because the function is called later, after this block
        // and its local variable are gone. It prints the reason for a failure itself, as its
        // caller only gets true or false.
        o.prepare = [setup] {
            std::string why;
            if (app::prepareBenchScene(setup, why)) return true;
            std::fprintf(stderr, "switchyard: bench scene %s: %s\n", app::benchSceneName(setup.scene),
                         why.c_str());
            return false;
        };
    }
#ifdef SWITCHYARD_HAS_PLATFORM
    desktop.benchFrames = benchFrames;
    desktop.soundInBackground = soundInBackground;
    // From here on the run is headless, either by request or because the program was built without
    // window support.
    if (!o.headless) return platform::runWindowed(o, desktop);
#endif
    // Drawing frames needs a window, so the request is refused rather than silently dropped.
    if (benchFrames > 0) {
        std::fprintf(stderr, "switchyard: --bench-frames needs the window\n");
        return 2;
    }
    (void)soundInBackground;
    return engine::runHeadless(o);
}
