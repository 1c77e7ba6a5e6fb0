#pragma once
// Screen captures to PNG files. The platform supplies a backend that reads the last drawn frame;
// headless there is none and captures fail with a log line.
#include "engine/render/Texture2D.h"

#include <memory>
#include <string>

namespace engine {

/// @brief What the platform implements: the pixels of the frame last shown.
class ScreenCaptureBackend {
  public:
    virtual ~ScreenCaptureBackend() = default;
    /// @brief The last drawn frame (top row first), or nullptr if it cannot be read.
    virtual std::shared_ptr<Texture2D> captureFrame() = 0;
};

class ScreenCapture {
  public:
    /// @brief Installs the backend (nullptr removes it). Not owned.
    static void setBackend(ScreenCaptureBackend* backend);
    static ScreenCaptureBackend* backend();
    /// @brief Writes the last frame as a PNG file. A relative path is taken inside the data folder.
    /// False (and a log line saying why) without a backend, when the frame cannot be read or the
    /// file cannot be written.
    static bool captureToPNG(const std::string& path);
    /// @brief The last frame as a texture; nullptr headless.
    static std::shared_ptr<Texture2D> captureToTexture();
};

} // namespace engine
