/*
 * Prepares the bench scenes and times them against the wall clock. Preparation loads a scene, then
 * drives the shared engine in fixed 1/60 s frames until it reaches the state to be measured, and
 * reports failure as false with a reason in why. The layout edited by layoutWithEightTrains feeds
 * two paths: handed straight to the layout player, or turned into a script of clicks for the
 * builder. runBenchSim resets the engine, starts the game, prepares the scene, times the frames
 * and checks that enough locomotives moved, once per run. The engine has to be started before a
 * scene is prepared.
 */
#include "app/BenchScenes.h"

#include "builder/DemoGameController.h"
#include "career/Gameplay_Script_Handler.h"
#include "career/HUD.h"
#include "engine/Engine.h"
#include "kit/ProgressKeys.h"
#include "rail/SplineWalker.h"
#include "storage/RkTracksContainerScriptable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace app {

namespace {

using Ardent::RailKit::DemoGameController;
using Ardent::RailKit::RkTracksContainerScriptable;
using Ardent::RailKit::SplineWalker;
using Clock = std::chrono::steady_clock;

// The step is fixed, so a run plays the same frames however fast the machine is. runBenchSim turns
// seconds into frames with its own factor of 60, which has to change together with this.
constexpr double kFrame = 1.0 / 60.0;
constexpr int kTrains = 8;
// A cell's index is row * kColumns + column, so row 6, column 3 is cell 6 * 14 + 3 = 87.
constexpr int kColumns = 14;
constexpr const char* kPlayerScene = "CreateGameUsingCreatedTrack";
constexpr const char* kBuilderScene = "createTrackScenePlayMode";
constexpr const char* kCareerScene = "Level1";
constexpr const char* kPalette =
    "GameController/CanvasBuilder/PanelTrackPartChoice/PaletteScroll/PaletteViewport/PanelToDragSpritesList/";

// Straights round the loop of the largest layout (rows 1 and 6, columns 1 and 11) that take a train of
// three wagons, each facing the way the layout's own train runs: east along the south side, north up the
// east side, west along the north side, south down the west side. Cell 87 holds the layout's own train.
struct TrainCell {
    int row, column;
    // The text that replaces everything after '#' in the layout line of this cell.
    const char* part;
};
// The array size is fixed by kTrains. An entry left out would still compile, with a null part that
// layoutWithEightTrains would then append to a string.
constexpr TrainCell kTrainCells[kTrains] = {
    {6, 3, "rail_train@3@E"},  {6, 7, "rail_train@3@E"}, {6, 10, "rail_train@3@E"}, {3, 11, "rail_train@3@N"},
    {1, 10, "rail_train@3@W"}, {1, 7, "rail_train@3@W"}, {1, 3, "rail_train@3@W"},  {3, 1, "rail_train@3@S"},
};

// Reads the number between the first '(' and the first ')': "base(87)#railStraightH" gives 87. A
// line without a readable number gives -1, which no real cell has.
int cellOf(const std::string& line) {
    size_t open = line.find('('), close = line.find(')');
    // The last test covers both "()" and a ')' before the '('. Without it the unsigned length
    // below could wrap round to a huge value.
    if (open == std::string::npos || close == std::string::npos || close <= open + 1) return -1;
    try {
        return std::stoi(line.substr(open + 1, close - open - 1));
    } catch (const std::exception&) {
        return -1;
    }
}

/// Plays frames until every one of the 8 locomotives runs, at most `seconds` of game time.
bool untilEightRun(double seconds, std::string& why) {
    engine::Engine& e = engine::Engine::get();
    const double until = e.unscaledTime() + seconds;
    size_t running = 0;
    while (e.unscaledTime() < until) {
        e.frame(kFrame);
        // The list is fetched again after each frame because the trains may only come into being
        // during these frames.
        auto locos = benchLocomotives();
        running = static_cast<size_t>(std::count_if(
            locos.begin(), locos.end(), [](SplineWalker* w) { return w->speed > 0 && w->canMove; }));
        // Both counts must be eight: a ninth locomotive, even one standing still, keeps the wait
        // going until the time is up.
        if (running == kTrains && locos.size() == kTrains) return true;
    }
    why = std::to_string(running) + " locomotives run, not " + std::to_string(kTrains);
    return false;
}

/// Loads the scene unless it is the one just loaded.
bool loadOnce(const char* scene) {
    engine::Engine& e = engine::Engine::get();
    // A frame count of 0 means that nothing has played since the load, so the scene is still
    // fresh. In any other case it is loaded again, even under the same name, because played frames
    // may have changed it.
    return (e.activeScene().name() == scene && e.frameCount() == 0) || e.loadSceneNow(scene);
}

// Gives the layout player a container holding only the bench layout and waits up to 10 s for the
// trains. The lines are built first, so an unsuitable layout is reported before any scene is
// loaded.
bool prepareLayout(std::string& why) {
    std::vector<std::string> lines = layoutWithEightTrains(why);
    if (lines.empty()) return false;
    if (!loadOnce(kPlayerScene)) {
        why = std::string("the scene ") + kPlayerScene + " does not load";
        return false;
    }
    auto* player = engine::GameObject::findObjectOfType<DemoGameController>();
    if (!player) {
        why = std::string("the scene ") + kPlayerScene + " has no layout player";
        return false;
    }
    // The player reads its layout at its first frame.
    auto bench = std::make_shared<RkTracksContainerScriptable>();
    // The only entry of the new container, hence index 0 below. Both fields must be set before
    // untilEightRun plays the first frame.
    bench->tracksDataList.push_back({lines, "bench", {}});
    player->tracksDataContainer = bench;
    player->trackIdxToUseInGame = 0;
    return untilEightRun(10.0, why);
}

/// Runs a script to its end, a frame at a time.
bool play(const std::string& script, double maxSeconds, std::string& why) {
    engine::ScriptRunner r;
    r.loadText(script, "bench");
    // Keeps the lines logged while the script runs, so that a failure can be reported in the
    // script's own words.
    engine::LogCapture cap;
    engine::Engine& e = engine::Engine::get();
    const double until = e.unscaledTime() + maxSeconds;
    while (true) {
        // The script is polled and its end checked before the deadline, so a script that ends on
        // the last poll still counts as finished.
        r.poll();
        if (r.failed()) {
            why = "the builder script failed";
            // There is no break, so the last line starting with "Script " wins. If there is none,
            // the general message stays.
            for (const auto& l : cap.lines())
                if (l.rfind("Script ", 0) == 0) why = l;
            return false;
        }
        if (r.finished()) return true;
        if (e.unscaledTime() > until) {
            why = "the builder script did not finish in time";
            return false;
        }
        e.frame(kFrame);
    }
}

// Both builder benches share the load and the first second of 60 frames. The idle one is ready
// after that; the running one goes on to lay out the parts and start the trains.
bool prepareBuilder(bool running, std::string& why) {
    if (!loadOnce(kBuilderScene)) {
        why = std::string("the scene ") + kBuilderScene + " does not load";
        return false;
    }
    engine::Engine::get().runFor(1.0, kFrame);
    if (!running) return true;
    std::vector<std::string> lines = layoutWithEightTrains(why);
    if (lines.empty()) return false;
    // Cell by cell as a player lays it out: pick the part in the palette, click the cell.
    std::ostringstream s;
    for (const std::string& line : lines) {
        const int cell = cellOf(line);
        // Each line becomes two commands. "base(87)#rail_train@3@E" sends the palette entry
        // TrackPart_rail_train@3@E and then clicks base(87), so the selection always comes before
        // its cell.
        s << "send GameController gotClickOnTrackPartSelection @" << kPalette << "TrackPart_"
          << line.substr(line.find('#') + 1) << "\n"
          << "click baseStationController/base(" << cell << ")\n";
    }
    // Pressed once, after the last part is in place, so the trains start on the complete layout.
    s << "click GameController/CanvasBuilder/ButtonCreateTrack\n";
    if (!play(s.str(), 60.0, why)) return false;
    if (!untilEightRun(30.0, why)) return false;
    // The panels finish sliding shut.
    engine::Engine::get().runFor(1.0, kFrame);
    return true;
}

/// The fastest locomotive a level allows.
int fastestTrain(int level) {
    // Compares trains 0 to 3. On a tie the lower index stays: with speeds 80, 90, 90, 70 the
    // result is 1.
    int best = 0;
    for (int t = 1; t < 4; ++t)
        if (Gameplay_Script_Handler::maxSpeedOf(t, level) > Gameplay_Script_Handler::maxSpeedOf(best, level))
            best = t;
    return best;
}

bool prepareCareer(int level, std::string& why) {
    if (!openCareerLevel(level, why)) return false;
    // Used without a null check because openCareerLevel succeeds only after finding the
    // controller, its player and its _hud.
    Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
    engine::Engine& e = engine::Engine::get();
    // Full throttle, then 300 frames to pick up speed, so the timed part does not begin with a
    // standing train.
    g->_hud->setSliderValue(1.0f);
    e.runFor(5.0, kFrame);
    auto* walker = g->player->getComponent<SplineWalker>();
    // Written as a negated comparison so that a speed that is not a number also counts as not
    // running.
    if (!walker || !(walker->speed > 0.0f)) {
        why = "the locomotive of level " + std::to_string(level) + " does not run at full throttle";
        return false;
    }
    return true;
}

// Sorts its own copy, so the caller's list keeps the order of the runs. An odd count gives the
// middle value, an even one the mean of the middle two: 4, 1, 3, 2 gives 2.5. An empty list gives
// 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

} // namespace

// The level is checked before anything is stored, so a refused level leaves the earlier selection
// as it was.
bool openCareerLevel(int level, std::string& why) {
    if (level < 1 || level > Gameplay_Script_Handler::kLevelCount) {
        why = "there is no level " + std::to_string(level);
        return false;
    }
    if (!Gameplay_Script_Handler::isTrainLevel(level)) {
        why = "level " + std::to_string(level) + " is a bus level; the career bench drives a locomotive";
        return false;
    }
    ProgressKeys::Selected_level.set(level);
    ProgressKeys::Selected_Train.set(fastestTrain(level));
    // Loaded again even if it is the scene just loaded: the level is read as the scene starts.
    engine::Engine& e = engine::Engine::get();
    if (!e.loadSceneNow(kCareerScene)) {
        why = std::string("the scene ") + kCareerScene + " does not load";
        return false;
    }
    Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
    if (!g || !g->player) {
        why = "level " + std::to_string(level) + " has no level controller or no locomotive";
        return false;
    }
    // As a player: the loading screen waited out, the objective read and closed, the door button pressed
    // each time it shows, until boarding is over and the driving controls come up. Whatever the level
    // holds before, within two minutes.
    const double until = e.unscaledTime() + 120.0;
    while (true) {
        // Tested at the top of the loop so that the continue below cannot skip it while the
        // loading screen stays up.
        if (e.unscaledTime() > until) {
            why = "the driving controls of level " + std::to_string(level) + " did not come up in 120 s";
            return false;
        }
        e.frame(kFrame);
        auto shown = [](const engine::Ref<engine::GameObject>& r) {
            engine::GameObject* o = r.get();
            return o && o->activeInHierarchy();
        };
        // The controls stand behind the loading screen while the level loads: not yet the drive.
        if (shown(g->loadingScreenObject)) continue;
        if (shown(g->objective_dailoug)) g->Ok_dailoug_pressed();
        if (shown(g->openDoor_button)) g->openDoor();
        // The objective is looked at again because the press above may just have closed it. _hud
        // is required since prepareCareer sets the throttle through it.
        if (shown(g->gp_3) && !shown(g->objective_dailoug) && g->_hud) return true;
    }
}

std::vector<std::string> layoutWithEightTrains(std::string& why) {
    auto container =
        engine::Resources::load<RkTracksContainerScriptable>(RkTracksContainerScriptable::kBuiltInTracks);
    if (!container || container->tracksDataList.empty()) {
        why = "no built-in layouts";
        return {};
    }
    // Largest means the most lines, and among equals the first one is taken.
    const auto& largest = *std::max_element(
        container->tracksDataList.begin(), container->tracksDataList.end(),
        [](const auto& a, const auto& b) { return a.TracksData.size() < b.TracksData.size(); });
    // A copy, so the trains are written into the bench's own lines and the loaded container keeps
    // its layout.
    std::vector<std::string> lines = largest.TracksData;
    // If two lines name the same cell, the later one is kept. Lines without an index share the key
    // -1, which no train cell can produce.
    std::map<int, size_t> byCell;
    for (size_t i = 0; i < lines.size(); ++i)
        byCell[cellOf(lines[i])] = i;
    for (const TrainCell& t : kTrainCells) {
        auto it = byCell.find(t.row * kColumns + t.column);
        // A missing cell gives an empty part, which fails the test below, so the iterator is not
        // used past this point unless it is valid.
        std::string part =
            it == byCell.end() ? "" : lines[it->second].substr(lines[it->second].find('#') + 1);
        // A cell that already holds a train is accepted whatever its length and heading, which
        // lets the layout's own train be replaced.
        if (part != "railStraightH" && part != "railStraightV" && part.rfind("rail_train@", 0) != 0) {
            why = "the largest layout (" + largest.trackname + ") has no straight at row " +
                  std::to_string(t.row) + ", column " + std::to_string(t.column);
            return {};
        }
        std::string& line = lines[it->second];
        // Keeps the text up to and including '#': "base(87)#railStraightH" becomes
        // "base(87)#rail_train@3@E".
        line = line.substr(0, line.find('#') + 1) + t.part;
    }
    return lines;
}

// Tagged objects without a SplineWalker are left out. The pointers belong to the scene's objects,
// so they are fetched again for each run.
std::vector<SplineWalker*> benchLocomotives() {
    std::vector<SplineWalker*> out;
    for (engine::GameObject* g : engine::GameObject::findGameObjectsWithTag("Player"))
        if (auto* w = g->getComponent<SplineWalker>()) out.push_back(w);
    return out;
}

// Compares with the texts of benchSceneName, so each name is written in one place. A new scene has
// to be added to this list as well.
std::optional<BenchScene> benchSceneByName(std::string_view name) {
    for (BenchScene s :
         {BenchScene::Layout, BenchScene::Builder, BenchScene::BuilderRunning, BenchScene::Career})
        if (name == benchSceneName(s)) return s;
    return std::nullopt;
}

const char* benchSceneName(BenchScene s) {
    switch (s) {
    case BenchScene::Layout:
        return "layout";
    case BenchScene::Builder:
        return "builder";
    case BenchScene::BuilderRunning:
        return "builder-running";
    case BenchScene::Career:
        return "career";
    }
    return "?";
}

bool prepareBenchScene(const BenchSetup& s, std::string& why) {
    switch (s.scene) {
    case BenchScene::Layout:
        return prepareLayout(why);
    case BenchScene::Builder:
        return prepareBuilder(false, why);
    case BenchScene::BuilderRunning:
        return prepareBuilder(true, why);
    case BenchScene::Career:
        return prepareCareer(s.level, why);
    }
    return false;
}

// Setup stays outside the timed part. A run that cannot be prepared ends the series; one whose
// trains did not move only turns the result into 1, and the remaining runs still play.
int runBenchSim(const BenchSetup& setup, double seconds, int runs, const engine::RunOptions& o) {
    namespace fs = std::filesystem;
    const BenchScene scene = setup.scene;
    const char* name = benchSceneName(scene);
    engine::Engine& e = engine::Engine::get();
    e.headless = true;
    engine::setLogQuiet(true); // the game's own lines would be timed too
    // Its own data folder unless one is given: a bench never touches the player's layouts or progress.
    const bool ownData = o.dataDir.empty();
    engine::RunOptions opts = o;
    if (ownData)
        opts.dataDir =
            (fs::temp_directory_path() / ("switchyard_bench_" + std::to_string(::getpid()))).string();
    // Rounds to the nearest whole frame: 2.5 s gives 150 frames, 0.01 s gives 1.
    const long long frames = static_cast<long long>(seconds * 60.0 + 0.5);
    std::vector<double> rates, frameMs;
    int code = 0;
    for (int run = 0; run < runs; ++run) {
        e.reset();
        // The career starts from a small scene: the level is chosen in the store once it is open, and
        // Level1 loaded with it.
        opts.scene = scene == BenchScene::Builder || scene == BenchScene::BuilderRunning ? kBuilderScene
                                                                                         : kPlayerScene;
        std::string why;
        if (!engine::startGame(opts) || !prepareBenchScene(setup, why)) {
            std::fprintf(stderr, "Bench %s: %s\n", name, why.empty() ? "cannot start" : why.c_str());
            code = 1;
            break;
        }
        auto locos = benchLocomotives();
        // Start positions, matched with locos by index for the movement check after the timing.
        std::vector<engine::Vec3> from;
        for (SplineWalker* w : locos)
            from.push_back(w->transform().position());
        // A career level that ends (complete or failed) freezes game time; the run stops there.
        long long played = 0;
        const auto start = Clock::now();
        for (; played < frames; ++played) {
            if (scene == BenchScene::Career && engine::Time::timeScale() < 1.0f) break;
            e.frame(kFrame);
        }
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        int moved = 0;
        for (size_t i = 0; i < locos.size(); ++i)
            if (glm::length(locos[i]->transform().position() - from[i]) > 1.0f) ++moved;
        // Counts the frames really played, so a level that ends early still gives a true rate: 300
        // frames are 5 s, and in 0.01 s of wall time that is 500 game seconds per second.
        const double simulated = static_cast<double>(played) * kFrame;
        rates.push_back(wall > 0 ? simulated / wall : 0.0);
        frameMs.push_back(played > 0 ? wall * 1000.0 / static_cast<double>(played) : 0.0);
        std::printf("Bench %s run %d: %.0f game s in %.3f wall s, %.0f game s per wall s, %.4f ms per frame "
                    "(%.3f %% of 16.7 ms); %d of %zu locomotives moved\n",
                    name, run + 1, simulated, wall, rates.back(), frameMs.back(),
                    frameMs.back() / (1000.0 / 60.0) * 100.0, moved, locos.size());
        if (played < frames)
            std::printf("Bench %s run %d: level %d ended after %.0f of %.0f game s\n", name, run + 1,
                        setup.level, simulated, static_cast<double>(frames) * kFrame);
        // The career has one locomotive to move, the idle builder none, and the other two scenes
        // all eight.
        const size_t expected = scene == BenchScene::Career ? 1 : scene == BenchScene::Builder ? 0 : kTrains;
        if (static_cast<size_t>(moved) < expected || (scene == BenchScene::Career && locos.empty())) {
            std::fprintf(stderr, "Bench %s: only %d of %zu locomotives moved; the figure means nothing\n",
                         name, moved, expected);
            code = 1;
        }
    }
    if (!rates.empty()) {
        const double m = median(frameMs);
        std::printf(
            "Bench %s: median of %zu runs %.0f game s per wall s, %.4f ms per frame (%.3f %% of 16.7 ms)\n",
            name, rates.size(), median(rates), m, m / (1000.0 / 60.0) * 100.0);
    }
    e.reset();
    // Only the bench's own folder is deleted, never one the caller named, and only after the
    // engine is reset. The error code keeps a failed deletion from throwing.
    if (ownData) {
        std::error_code ec;
        fs::remove_all(opts.dataDir, ec);
    }
    return code;
}

} // namespace app
