#pragma once
// What the game asks of the device it runs on: opening a web address, a short vibration and the
// graphics settings (quality level, vertical sync, anti-aliasing). Headless, each device call writes
// a log line; the desktop front end installs a backend that acts.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

/// @brief The device side of Application; replaced by the platform at start-up.
class ApplicationBackend {
  public:
    virtual ~ApplicationBackend() = default;
    /// @brief Opens an address already checked to be http or https. False if that failed.
    virtual bool openURL(const std::string& url);
    virtual void vibrate();
};

class Application {
  public:
    /// @brief Opens a web address in the browser. Only http:// and https:// addresses are opened;
    /// anything else is refused with a log line. False when refused or when it could not be opened.
    static bool openURL(const std::string& url);
    /// @brief One short vibration of the device.
    static void vibrate();

    // Graphics settings: the same values as QualitySettings (engine/render/Screen.h), which keeps
    // them; the renderer reads them every frame.
    static void setQualityLevel(int level, bool applyExpensiveChanges = true);
    static int qualityLevel();
    /// @param count 0 = no vertical sync, 1 = every vertical blank
    static void setVSyncCount(int count);
    static int vSyncCount();
    /// @param samples 0 = off; any positive count turns multisampling on (see multisampleCount)
    static void setAntiAliasing(int samples);
    static int antiAliasing();

    /// @brief Whether the game's window has the keyboard focus (true headless); the window sets it, a
    /// replayed session's "focus" lines too.
    static void setFocused(bool focused);
    static bool focused();

    /// @brief True for an address the browser may be asked to open: http or https, a host, and no
    /// spaces or control characters.
    static bool isWebAddress(std::string_view url);
    /// @brief The multisample count an anti-aliasing setting stands for: 0, or 1..8 rounded up to 2, 4
    /// or 8 (the menu's "high" asks for 1).
    static int multisampleCount(int antiAliasing);

    /// @brief Installs the device side (nullptr: the headless one).
    static void setBackend(std::unique_ptr<ApplicationBackend> backend);
    static ApplicationBackend& backend();
    /// @brief Back to the headless backend; for tests.
    static void reset();
};

} // namespace engine
