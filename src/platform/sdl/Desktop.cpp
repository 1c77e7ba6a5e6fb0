// The desktop loop: SDL window and events, the OpenGL renderer, OpenAL sound, scripted sessions.
#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/render/Render.h"
#include "engine/render/Screen.h"
#include "engine/script/SessionRecorder.h"
#include "platform/DesktopApplication.h"
#include "platform/DiagnosticsOverlay.h"
#include "platform/Window.h"
#include "platform/gl/Renderer.h"
#include "platform/openal/OpenALAudio.h"
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace platform {

namespace {
// Whether a script file holds a word (scripts are small text files).
bool scriptMentions(const std::string& path, const char* word) {
    if (path.empty() || path == "-") return false;
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find(word) != std::string::npos;
}
} // namespace

namespace {

using Clock = std::chrono::steady_clock;

// Draws the frame in the engine's drawing phase, after LateUpdate.
class DrawSystem : public engine::EngineSystem {
  public:
    explicit DrawSystem(sdl::SdlWindow& w) : window_(w) {}
    void onRender() override { window_.drawScene(); }

  private:
    sdl::SdlWindow& window_;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

} // namespace

int runWindowed(const engine::RunOptions& o, const DesktopOptions& d) {
    sdl::SdlWindow window;
    std::string error;
    if (!window.open(o, error)) {
        engine::logf("Window: ", error);
        return 1;
    }
    OpenALAudio* audio = nullptr;
    if (!o.mute) {
        if (auto device = OpenALAudio::open()) {
            audio = device.get();
            engine::Audio::setBackend(std::move(device));
        }
    }
    window.setAudio(audio, d.soundInBackground);
    engine::Application::setBackend(std::make_unique<DesktopApplication>());
    engine::ScreenCapture::setBackend(&window.renderer());
    window.installClipPlayer();

    engine::Engine& e = engine::Engine::get();
    e.headless = false;
    DrawSystem draw(window);
    e.addSystem(&draw);

    auto cleanup = [&](int code) {
        e.removeSystem(&draw);
        engine::ScreenCapture::setBackend(nullptr);
        window.removeClipPlayer();
        engine::Application::setBackend(nullptr);
        e.reset();
        if (audio) engine::Audio::setBackend(nullptr); // the device closes once the last voice is gone
        return code;
    };

    if (!engine::startGame(o)) return cleanup(1);
    engine::SessionRecorder recorder;
    if (!engine::startRecording(o, recorder)) return cleanup(1);
    // A recorded session runs on the headless clock, a 60th of a second a frame, so that its replay
    // runs the very same frames.
    const bool fixedClock = recorder.recording();
    window.restoreFullscreen(o); // the store is open now

    engine::ScriptRunner runner;
    bool haveScript = !o.script.empty();
    engine::ScriptRunner::registerCommand(
        "screenshot", [&window](engine::ScriptRunner&, const engine::ScriptRunner::Line& l) {
            if (l.rest.empty()) throw engine::ScriptError("usage: screenshot FILE [overlay]");
            if (!window.hasFrame())
                throw engine::ScriptError("nothing has been drawn yet (wait a frame first)");
            // The diagnostics overlay is only in a capture that asks for it, and only while it is shown.
            std::string name = l.rest;
            bool withOverlay = l.args.size() > 1 && l.args.back() == "overlay";
            if (withOverlay) name = name.substr(0, name.find_last_not_of(" \t", name.size() - 8) + 1);
            std::error_code ec;
            std::filesystem::path file = std::filesystem::absolute(name, ec);
            if (withOverlay) window.renderer().setCaptureOverlay(window.overlay());
            bool ok = !ec && engine::ScreenCapture::captureToPNG(file.string());
            window.renderer().setCaptureOverlay({});
            if (!ok) throw engine::ScriptError("cannot write the screen capture " + name);
        });
    engine::ScriptRunner::registerCommand(
        "window", [&window](engine::ScriptRunner& r, const engine::ScriptRunner::Line& l) {
            int w = 0, h = 0;
            char tail = 0;
            if (l.args.size() != 2 || std::sscanf(l.args[0].c_str(), "%d%c", &w, &tail) != 1 ||
                std::sscanf(l.args[1].c_str(), "%d%c", &h, &tail) != 1)
                throw engine::ScriptError("usage: window W H");
            std::string why;
            if (!window.requestSize(w, h, why)) throw engine::ScriptError(why);
            // The window system answers with a size event; give it a few frames.
            auto frames = std::make_shared<int>(0);
            r.waitUntil([w, h, frames] {
                if (engine::Screen::width() == w && engine::Screen::height() == h) return true;
                if (++*frames < 120) return false;
                engine::logf("Window: still ", engine::Screen::width(), " x ", engine::Screen::height(),
                             " pixels, not ", w, " x ", h);
                return true;
            });
        });
    engine::ScriptRunner::registerCommand(
        "fullscreen", [&window](engine::ScriptRunner& r, const engine::ScriptRunner::Line& l) {
            if (l.rest != "on" && l.rest != "off") throw engine::ScriptError("usage: fullscreen on|off");
            window.setFullscreen(l.rest == "on");
            r.waitFrames(2);
        });
    // Commands from standard input must not stall the window: it takes what has arrived each frame.
    if (o.script == "-")
        runner.followStandardInput(false);
    else if (haveScript && !runner.loadFile(o.script))
        return cleanup(1);

    const bool bench = d.benchFrames > 0;
    std::vector<double> frameTimes;
    // Processor time of the whole process (every thread, the rasteriser's too) at the end of each frame:
    // a busy machine stretches wall time far more than this.
    std::vector<std::clock_t> frameCpu;
    if (bench) frameTimes.reserve(static_cast<size_t>(d.benchFrames));
    // "bench-from-here" in a script starts the --bench-frames count there, so a bench can time one moment of
    // play (a fire fight) rather than the way to it.
    bool benchStarted = !bench || !scriptMentions(o.script, "bench-from-here");
    engine::ScriptRunner::registerCommand(
        "bench-from-here",
        [&frameTimes, &frameCpu, &benchStarted](engine::ScriptRunner&, const engine::ScriptRunner::Line&) {
            frameTimes.clear();
            frameCpu.clear();
            benchStarted = true;
        });
    DiagnosticsOverlay overlay;
    auto last = Clock::now();
    bool first = true;
    int code = 0;
    while (true) {
        auto start = Clock::now();
        double dt = first || fixedClock ? 1.0 / 60.0 : std::chrono::duration<double>(start - last).count();
        // A stall (a dragged window, a debugger) must not throw the game's clock far ahead.
        dt = std::clamp(dt, 0.0005, 0.1);
        last = start;
        first = false;

        if (!window.pollEvents()) break;
        if (haveScript) {
            runner.poll();
            if (runner.failed()) {
                code = 1;
                break;
            }
        }
        if (e.quitRequested()) break;
        if (haveScript && o.quitAfterScript && runner.finished()) break;
        if (o.seconds >= 0 && e.unscaledTime() >= o.seconds - 1e-9) break;
        if (e.loadFailed()) {
            code = 1;
            break;
        }
        window.applySettings(bench);
        recorder.beforeFrame();
        e.frame(dt);
        if (engine::Input::getKeyDown(engine::Key::F3)) overlay.toggle();
        {
            auto end = Clock::now();
            const auto& st = window.renderer().stats();
            overlay.frameDone(std::chrono::duration<double>(end.time_since_epoch()).count(),
                              std::chrono::duration<double, std::milli>(end - start).count(),
                              {st.drawCalls, st.meshTriangles});
            window.setOverlay(overlay.lines());
        }
        if (bench) {
            frameTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            frameCpu.push_back(std::clock());
            if (!benchStarted) {
                frameTimes.clear();
                frameCpu.clear();
            }
            if (static_cast<int>(frameTimes.size()) >= d.benchFrames) break;
        } else {
            window.waitForNextFrame(start);
        }
    }
    double cpuPerFrame = 0;
    if (bench && frameTimes.size() > 20) {
        // The first frames compile shaders and upload every mesh, texture and text once.
        frameTimes.erase(frameTimes.begin(), frameTimes.begin() + 10);
        cpuPerFrame = static_cast<double>(frameCpu.back() - frameCpu[9]) * 1000.0 / CLOCKS_PER_SEC /
                      static_cast<double>(frameTimes.size());
    }
    if (bench && !frameTimes.empty()) {
        double sum = 0;
        for (double t : frameTimes)
            sum += t;
        engine::logf(
            "Bench: ", frameTimes.size(), " frames at ", window.pixelWidth(), "x", window.pixelHeight(),
            ", median ", percentile(frameTimes, 0.5), " ms, 99th percentile ", percentile(frameTimes, 0.99),
            " ms, mean ", sum / static_cast<double>(frameTimes.size()), " ms, processor ", cpuPerFrame,
            " ms a frame; last frame ", window.renderer().stats().meshInstances, " meshes, ",
            window.renderer().stats().meshTriangles, " triangles, ", window.renderer().stats().drawCalls,
            " draws, ", window.renderer().stats().uiItems, " UI items, ", window.renderer().stats().instanced,
            " instanced, ", window.renderer().stats().farMeshes, " far stand-ins, ",
            window.renderer().stats().shadowCasters, " shadow casters; quality ",
            engine::QualitySettings::level(), ", ", engine::QualitySettings::multisample(),
            "x multisampling, ", window.renderer().meshBytes() / 1024,
            " KiB of instanced meshes on the GPU; renderer ",
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    }
    if (e.loadFailed()) code = 1;
    recorder.finish();
    return cleanup(code);
}

} // namespace platform
