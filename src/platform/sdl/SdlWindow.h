#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, its events fed to the engine's input.
#include "engine/script/ScriptRunner.h"
#include "platform/gl/Renderer.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
typedef void* SDL_GLContext;
union SDL_Event;

namespace platform {
class OpenALAudio;
}

namespace platform::sdl {

class SdlWindow {
  public:
    SdlWindow();
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// @brief Opens the window and its GL context, builds the renderer and sets the engine's screen
    /// size. False with a reason.
    bool open(const engine::RunOptions& options, std::string& error);
    void setAudio(OpenALAudio* audio, bool soundInBackground);

    /// @brief Hands every pending event to the engine. False when the player closed the window.
    bool pollEvents();
    /// @brief Follows the graphics settings (swap interval, multisampling); bench runs never wait.
    void applySettings(bool bench);
    /// @brief Draws the scene; the frame before it goes to the window on the way (see Renderer).
    void drawScene();
    /// @brief Shows the last frame drawn.
    void present();
    /// @brief Sleeps out the rest of the frame when nothing else holds the loop to 60 per second.
    void waitForNextFrame(std::chrono::steady_clock::time_point frameStart);

    /// @brief Plays a clip file full screen, letterboxed on black, at its own frame rate; blocks until it
    /// ends or a click or touch cancels it. False (one log line) if it cannot be played.
    bool playClip(const std::string& file);
    void installClipPlayer();
    void removeClipPlayer();

    /// @brief Asks for a new size of the window's client area in points; the engine's screen follows
    /// when the window system has carried it out (pollEvents). False with a reason when it cannot.
    bool requestSize(int width, int height, std::string& error);
    /// @brief Full screen on the window's display, or back to a window; remembered in the store.
    void setFullscreen(bool on);
    bool isFullscreen() const;
    /// @brief Goes full screen if the player left it that way last time (the store), unless the
    /// command line chose.
    void restoreFullscreen(const engine::RunOptions& options);
    /// @brief Store key of the full screen choice: an int, 1 full screen, 0 a window.
    static constexpr const char* kFullscreenKey = "windowFullScreen";
    /// @brief Lines of the diagnostics overlay drawn over the window from the next frame (empty: none).
    void setOverlay(std::vector<std::string> lines) { overlay_ = std::move(lines); }
    const std::vector<std::string>& overlay() const { return overlay_; }

    gl::Renderer& renderer() { return *renderer_; }
    bool hasFrame() const { return drawn_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }

  private:
    void updateSize();
    void handle(const SDL_Event& ev, bool& quit, bool& cancelClip);
    engine::Vec2 toPixels(int x, int y) const;

    std::vector<std::string> overlay_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<gl::Renderer> renderer_;
    OpenALAudio* audio_ = nullptr;
    bool soundInBackground_ = false;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    int pointWidth_ = 0, pointHeight_ = 0;
    int swapInterval_ = -100; // what was asked last
    bool swapSynced_ = false; // the driver accepted a synced interval
    int samples_ = -1;
    int refreshRate_ = 60;
    long long finger_ = -1; // the one finger that acts as the pointer
    bool drawn_ = false;
    bool sdlStarted_ = false;
    struct ClipPlayer;
    std::unique_ptr<ClipPlayer> clipPlayer_;
};

} // namespace platform::sdl
