/*
 * Passes capture requests to the backend the platform installs and writes the returned frame as a
 * PNG. The backend is a raw pointer that is not owned, so it must be removed with
 * setBackend(nullptr) before it is destroyed.
 */
#include "engine/render/ScreenCapture.h"

#include "engine/DataFolder.h"
#include "engine/Log.h"

#include <filesystem>
#include <fstream>

namespace engine {
namespace {
ScreenCaptureBackend* g_backend = nullptr;
}

void ScreenCapture::setBackend(ScreenCaptureBackend* backend) {
    g_backend = backend;
}
ScreenCaptureBackend* ScreenCapture::backend() {
    return g_backend;
}

std::shared_ptr<Texture2D> ScreenCapture::captureToTexture() {
    return g_backend ? g_backend->captureFrame() : nullptr;
}

bool ScreenCapture::captureToPNG(const std::string& path) {
    std::filesystem::path file = path;
    // Resolved before the checks so that the log lines name the full path.
    if (file.is_relative()) file = DataFolder::path() / file;
    if (!g_backend) {
        logf("ScreenCapture: no screen to capture (headless); ", file.string(), " not written");
        return false;
    }
    auto frame = g_backend->captureFrame();
    if (!frame) {
        logf("ScreenCapture: the frame could not be read; ", file.string(), " not written");
        return false;
    }
    std::vector<uint8_t> png = frame->encodePNG();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Tested after the write, so one check covers a failed open and an error from write(). An
    // empty buffer is how encodePNG() reports failure.
    if (!out || png.empty()) {
        logf("ScreenCapture: cannot write ", file.string());
        return false;
    }
    return true;
}

} // namespace engine
