#pragma once
// Device calls on a desktop: web addresses open in the user's browser through xdg-open; there is no
// vibration motor, so a vibration is a log line.
#include "engine/platform/Application.h"

namespace platform {

class DesktopApplication : public engine::ApplicationBackend {
  public:
    /// @brief Starts `xdg-open URL` directly (no shell, so nothing in the address is interpreted) and
    /// does not wait for it. False (and a log line) if it could not be started.
    bool openURL(const std::string& url) override;
    void vibrate() override;
};

} // namespace platform
