/*
 * Owns the SDL window, its OpenGL context and the renderer, and connects them to the engine. open
 * has to succeed before anything is drawn; then pollEvents turns SDL events into engine input,
 * applySettings follows the graphics settings, drawScene and present put frames on the window, and
 * waitForNextFrame paces the loop. Window size is kept both in pixels, for drawing, and in points,
 * for converting mouse positions. Splash clips run through playClip, a blocking loop with its own
 * event handling that shares the renderer and present with the game.
 */
#include "platform/sdl/SdlWindow.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/render/Screen.h"
#include "engine/store/KeyValueStore.h"
#include "engine/video/VideoPlayer.h"
#include "platform/ffmpeg/ClipDecoder.h"
#include "platform/openal/OpenALAudio.h"
#include "platform/sdl/SdlGamepad.h"
#include "platform/sdl/SdlKeys.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <thread>

namespace platform::sdl {

using Clock = std::chrono::steady_clock;

// Splash clips through FFmpeg, shown full screen while the game waits.
struct SdlWindow::ClipPlayer : engine::VideoBackend {
    explicit ClipPlayer(SdlWindow& w) : window(w) {}
    // Blocks until the clip is over. The result of playClip is not looked at, so the callback also
    // runs when the file cannot be played and a game waiting for it goes on. The playing flag is
    // cleared first, so the callback already sees isPlaying() as false.
    void play(const std::filesystem::path& file, std::function<void()> finished) override {
        playing = true;
        // Both flags start afresh with each clip, so a cancel from before play has no effect on
        // it.
        cancelled = abandoned = false;
        window.playClip(file.string());
        playing = false;
        if (finished && !abandoned) finished();
    }
    // Sets a flag that playClip checks before it shows the next picture; the callback still runs,
    // unlike after abandon.
    void cancel() override { cancelled = true; }
    bool isPlaying() const override { return playing; }
    void abandon() override { cancelled = abandoned = true; }

    SdlWindow& window;
    bool playing = false;
    bool cancelled = false;
    bool abandoned = false;
};

SdlWindow::SdlWindow() = default;

// The order matters: the clip player refers to this window, the renderer goes while its GL context
// still exists, and the controller is closed before SDL shuts down. Each step checks what it
// releases, so this also cleans up after an open that failed half way.
SdlWindow::~SdlWindow() {
    removeClipPlayer();
    renderer_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    closeGamepads();
    if (sdlStarted_) SDL_Quit();
}

bool SdlWindow::open(const engine::RunOptions& o, std::string& error) {
    // Touches arrive as touches (one finger is the pointer), not as a second, synthetic mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Keeps a full screen window in place when the player switches to another one.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    // The result is ignored on purpose of the flow: a missing controller subsystem does not stop
    // the window from opening.
    initGamepads();
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Without multisampling the frame is drawn straight into the window, which then needs depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Switchyard", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                               o.height, flags);
    if (!window_) {
        // No window with a depth buffer: the renderer draws off screen and copies the frame over.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        window_ = SDL_CreateWindow("Switchyard", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                   o.height, flags);
    }
    if (!window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 180);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // epoxy reports the version as major times 10 plus minor, so 3.3 is 33, and a driver with 2.1
    // gives 21 and the text "2.1". It asks the current context, hence the SDL_GL_MakeCurrent
    // before it.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    // SDL gives a refresh rate of 0 when it is unknown; refreshRate_ then keeps its default of 60.
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 && mode.refresh_rate > 0)
        refreshRate_ = mode.refresh_rate;
    renderer_ = std::make_unique<gl::Renderer>();
    if (!renderer_->init(error)) {
        error = "the renderer cannot start: " + error;
        return false;
    }
    // Lets the renderer trigger present itself in the course of its own drawing.
    renderer_->setPresenter([this] { present(); });
    updateSize();
    // SDL sends SDL_TEXTINPUT events, which handle passes on as typed text, only while text input
    // is active.
    SDL_StartTextInput();
    return true;
}

void SdlWindow::setAudio(OpenALAudio* audio, bool soundInBackground) {
    audio_ = audio;
    soundInBackground_ = soundInBackground;
}

// Reads both sizes again and passes the pixel size to the engine. One resize can bring several
// calls, from setFullscreen and from the window events, so the log line is written only when the
// pixel size has changed.
void SdlWindow::updateSize() {
    const int oldW = pixelWidth_, oldH = pixelHeight_;
    SDL_GL_GetDrawableSize(window_, &pixelWidth_, &pixelHeight_);
    SDL_GetWindowSize(window_, &pointWidth_, &pointHeight_);
    // A size of 0 is raised to 1, so the engine and the renderer are not given an empty screen.
    if (pixelWidth_ < 1) pixelWidth_ = 1;
    if (pixelHeight_ < 1) pixelHeight_ = 1;
    // Every canvas and camera viewport follows the screen size on the next layout.
    engine::Screen::setSize(pixelWidth_, pixelHeight_);
    if (oldW != pixelWidth_ || oldH != pixelHeight_)
        engine::logf("Window: ", pixelWidth_, " x ", pixelHeight_, " pixels",
                     isFullscreen() ? ", full screen" : "");
}

// The lower limits match the minimum size set in open. Nothing here changes the stored sizes; they
// follow in updateSize once the resize event arrives.
bool SdlWindow::requestSize(int width, int height, std::string& error) {
    if (width < 320 || height < 180 || width > 16384 || height > 16384) {
        error = "a window size between 320 x 180 and 16384 x 16384 is needed";
        return false;
    }
    if (isFullscreen()) {
        error = "the window is full screen";
        return false;
    }
    SDL_SetWindowSize(window_, width, height);
    return true;
}

bool SdlWindow::isFullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this test covers
    // both kinds of full screen.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

// SDL is asked only if the mode really changes, but the choice is stored either way. If the switch
// fails, the method returns before the store is written and the earlier choice stays.
void SdlWindow::setFullscreen(bool on) {
    if (!window_) return;
    if (on != isFullscreen() &&
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine::logf("Window: cannot ", on ? "go full screen" : "leave full screen", ": ", SDL_GetError());
        return;
    }
    engine::KeyValueStore::instance().setInt(kFullscreenKey, on ? 1 : 0);
    updateSize();
}

void SdlWindow::restoreFullscreen(const engine::RunOptions& o) {
    if (o.windowModeGiven) return;
    int v = engine::KeyValueStore::instance().getInt(kFullscreenKey, 0);
    // A value such as 2 is logged and then treated like 0.
    if (v != 0 && v != 1)
        engine::logf("Window: \"", kFullscreenKey, "\" holds ", v, "; starting in a window");
    // A failure here leaves the stored choice alone, so the next start tries full screen again.
    if (v == 1 && !isFullscreen() && SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        engine::logf("Window: cannot go full screen: ", SDL_GetError());
    updateSize();
}

// With 1280 points across 2560 pixels the factor is 2, and x = 100 becomes 200. The factor is 1
// while no point size is known, which avoids dividing by zero.
engine::Vec2 SdlWindow::toPixels(int x, int y) const {
    // Mouse positions come in window points; on high-density screens a point is several pixels.
    float sx = pointWidth_ > 0 ? static_cast<float>(pixelWidth_) / static_cast<float>(pointWidth_) : 1.0f;
    float sy = pointHeight_ > 0 ? static_cast<float>(pixelHeight_) / static_cast<float>(pointHeight_) : 1.0f;
    return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

// Handles one event for both pollEvents and playClip. The two flags are only ever set to true
// here, so callers start them at false and can gather them over many events.
void SdlWindow::handle(const SDL_Event& ev, bool& quit, bool& cancelClip) {
    using engine::Input;
    using engine::PointerAction;
    if (handleGamepadEvent(ev)) return;
    switch (ev.type) {
    case SDL_QUIT:
        quit = true;
        break;
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED)
            updateSize();
        else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            engine::Application::setFocused(false);
            if (audio_ && !soundInBackground_) audio_->setBackgroundMuted(true);
        } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            engine::Application::setFocused(true);
            // Unmutes whatever soundInBackground_ says, so sound comes back even if that setting
            // changed while the window had no focus.
            if (audio_) audio_->setBackgroundMuted(false);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // A mouse event that SDL made from a touch is dropped, since the finger events below
        // already report that touch.
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        if (ev.type == SDL_MOUSEBUTTONDOWN) cancelClip = true;
        Input::pushPointer(ev.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up,
                           toPixels(ev.button.x, ev.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::pushPointer(PointerAction::Move, toPixels(ev.motion.x, ev.motion.y));
        break;
    case SDL_MOUSEWHEEL: {
        float dy = static_cast<float>(ev.wheel.y), dx = static_cast<float>(ev.wheel.x);
        // A flipped wheel, as with natural scrolling, reports both axes reversed; negating them
        // restores the usual direction.
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dx = -dx, dy = -dy;
        Input::pushScroll({dx, dy});
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        // Finger positions are fractions of the window from 0 to 1, so they scale straight to
        // pixels without toPixels: 0.5 on a 1920 pixel wide window is 960.
        engine::Vec2 p{ev.tfinger.x * static_cast<float>(pixelWidth_),
                       ev.tfinger.y * static_cast<float>(pixelHeight_)};
        long long id = static_cast<long long>(ev.tfinger.fingerId);
        if (ev.type == SDL_FINGERDOWN) {
            // Set before the pointer check, so a second finger cancels a clip too.
            cancelClip = true;
            if (finger_ != -1) break; // a second finger is not a second pointer
            finger_ = id;
            Input::pushPointer(PointerAction::Down, p);
        } else if (id == finger_) {
            if (ev.type == SDL_FINGERUP) {
                // Frees the pointer for the next finger that comes down. Fingers already resting
                // on the screen do not take over, because their id was never stored.
                finger_ = -1;
                Input::pushPointer(PointerAction::Up, p);
            } else {
                Input::pushPointer(PointerAction::Move, p);
            }
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Held keys make SDL repeat the key-down; dropping those gives the game one press per
        // keystroke and stops a held F11 from toggling again and again.
        if (ev.key.repeat) break;
        // F11 and Alt+Enter switch between full screen and a window; the game never sees them.
        const bool altEnter = (ev.key.keysym.sym == SDLK_RETURN || ev.key.keysym.sym == SDLK_KP_ENTER) &&
                              (ev.key.keysym.mod & KMOD_ALT) != 0;
        if (ev.key.keysym.sym == SDLK_F11 || altEnter) {
            if (ev.type == SDL_KEYDOWN) setFullscreen(!isFullscreen());
            break;
        }
        engine::Key k = toEngineKey(ev.key.keysym.sym);
        if (k != engine::Key::None) Input::pushKey(k, ev.type == SDL_KEYDOWN);
        break;
    }
    case SDL_TEXTINPUT:
        Input::pushText(ev.text.text);
        break;
    default:
        break;
    }
}

// Empties the queue even after a quit event, so later events still reach the engine. The clip flag
// is required by handle but has no use here.
bool SdlWindow::pollEvents() {
    SDL_Event ev;
    bool quit = false, cancel = false;
    while (SDL_PollEvent(&ev))
        handle(ev, quit, cancel);
    return !quit;
}

// Can be called every frame: the driver and the renderer are touched only when a value differs
// from the last one asked for. The start values -100 and -1 make the first call apply the
// settings.
void SdlWindow::applySettings(bool bench) {
    int interval = bench ? 0 : std::clamp(engine::Application::vSyncCount(), 0, 4);
    if (interval != swapInterval_) {
        swapInterval_ = interval;
        swapSynced_ = false;
        if (interval == 0) {
            SDL_GL_SetSwapInterval(0);
        } else if (interval == 1) {
            // Adaptive sync tears a late frame instead of waiting a whole refresh for it.
            swapSynced_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
        } else {
            // If the driver refuses an interval of 2 to 4, plain sync is used, while swapInterval_
            // keeps the requested value. waitForNextFrame then sleeps through the extra refreshes:
            // for 2 at 60 Hz it waits 30 ms, and the swap catches the second refresh.
            swapSynced_ = SDL_GL_SetSwapInterval(interval) == 0 || SDL_GL_SetSwapInterval(1) == 0;
        }
    }
    int samples = engine::QualitySettings::multisample();
    if (samples != samples_) {
        samples_ = samples;
        renderer_->setMultisample(samples);
    }
}

void SdlWindow::drawScene() {
    renderer_->drawScene(pixelWidth_, pixelHeight_);
    // Set after the renderer's call, so a present triggered during the very first draw finds no
    // frame and returns.
    drawn_ = true;
}

void SdlWindow::present() {
    if (!drawn_) return;
    renderer_->present(pixelWidth_, pixelHeight_);
    // Drawn after the frame so that it lies on top, and before the swap so that both appear
    // together.
    renderer_->drawOverlay(overlay_, pixelWidth_, pixelHeight_);
    SDL_GL_SwapWindow(window_);
}

void SdlWindow::waitForNextFrame(Clock::time_point frameStart) {
    // With a working vertical sync the swap already waited; leave a little slack so the sleep
    // never pushes a frame past its refresh. Without it, hold 60 frames a second.
    double period = swapSynced_ ? 0.9 / std::max(refreshRate_, 30) * std::max(swapInterval_, 1) : 1.0 / 60.0;
    // At 60 Hz with interval 1 the synced period is 0.9 / 60 s, or 15 ms of a 16.7 ms refresh.
    // Reported rates under 30 count as 30. If the frame already took longer, there is no sleep.
    auto due =
        frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
    auto now = Clock::now();
    if (now < due) std::this_thread::sleep_for(due - now);
}

// Returns true for a cancelled clip as well; false means that it could not be opened.
bool SdlWindow::playClip(const std::string& file) {
    ClipDecoder decoder;
    std::vector<uint8_t> picture;
    double at = 0;
    if (!openForPlayback(decoder, file, picture, at)) return false;
    engine::logf("Video: playing ", file, " (", decoder.width(), "x", decoder.height(), ", ",
                 decoder.frameRate(), " frames per second)");
    // Times are taken relative to the first picture, so a clip whose first time is 0.50 s starts
    // at once and a picture at 0.54 s follows 40 ms later.
    const double first = at;
    const auto start = Clock::now();
    bool haveNext = true;
    while (haveNext) {
        bool quit = false, cancel = false;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            // The pointer belongs to the clip while it plays; only its own window events pass.
            if (ev.type == SDL_WINDOWEVENT || ev.type == SDL_QUIT)
                handle(ev, quit, cancel);
            else if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_FINGERDOWN)
                cancel = true;
        }
        // This loop has taken the quit event off the queue, so pollEvents will not see it; the
        // engine has to be told here.
        if (quit) engine::Engine::get().requestQuit();
        // clipPlayer_ is null when playClip is used without an installed player; then only events
        // can stop the clip.
        if (quit || cancel || (clipPlayer_ && clipPlayer_->cancelled)) {
            engine::logf("Video: cancelled ", file);
            return true;
        }
        // Each picture shows at its own time from the start of the clip.
        auto showAt =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(at - first));
        auto now = Clock::now();
        // Due times count from the clip's start, so small delays do not add up. A late picture is
        // shown immediately instead of being skipped.
        if (now < showAt) std::this_thread::sleep_for(showAt - now);
        renderer_->drawPicture(picture, decoder.width(), decoder.height(), pixelWidth_, pixelHeight_);
        drawn_ = true;
        present();
        // Returns false both at the normal end and on a decoding error; decoder.error() tells them
        // apart after the loop.
        haveNext = decoder.nextFrame(picture, at);
    }
    if (!decoder.error().empty()) engine::logf("Video: ", file, " ended early: ", decoder.error());
    // The last picture stays up for its own frame time.
    std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / std::max(decoder.frameRate(), 1.0)));
    engine::logf("Video: finished ", file);
    return true;
}

// The engine gets a plain pointer while this window keeps ownership, so removeClipPlayer has to
// withdraw it before the player is destroyed. A repeated call registers the same player again.
void SdlWindow::installClipPlayer() {
    if (!clipPlayer_) clipPlayer_ = std::make_unique<ClipPlayer>(*this);
    engine::VideoPlayer::setBackend(clipPlayer_.get());
}

void SdlWindow::removeClipPlayer() {
    if (!clipPlayer_) return;
    // Only withdraws its own player; a backend set by someone else in the meantime stays.
    if (&engine::VideoPlayer::backend() == clipPlayer_.get()) engine::VideoPlayer::setBackend(nullptr);
    clipPlayer_.reset();
}

} // namespace platform::sdl
