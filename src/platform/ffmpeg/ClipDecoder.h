#pragma once
// Pictures of a video file, one after another, as RGBA: FFmpeg's demuxer, decoder and scaler.
// Needs no window, so tests decode whole clips headless.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ClipDecoder {
  public:
    ClipDecoder();
    ~ClipDecoder();
    ClipDecoder(const ClipDecoder&) = delete;
    ClipDecoder& operator=(const ClipDecoder&) = delete;

    /// @brief Opens the first video stream of a file; false with error() saying why.
    bool open(const std::string& path);
    /// @brief Why open() or nextFrame() failed ("" if nothing failed).
    const std::string& error() const { return error_; }

    int width() const;
    int height() const;
    /// @brief Pictures per second the clip is meant to be shown at.
    double frameRate() const;
    /// @brief Length in seconds as the file states it (0 if it does not say).
    double duration() const;

    /// @brief Decodes the next picture: width x height x 4 bytes, rows from the top, and the second
    /// at which it is to be shown. False at the end of the clip, or on a decoding error (error() set).
    bool nextFrame(std::vector<uint8_t>& rgba, double& seconds);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

/// @brief Opens a clip to show it and decodes its first picture. A missing or undecodable file
/// writes one log line ("Video: cannot play FILE: why") and returns false, so the game goes on.
bool openForPlayback(ClipDecoder& decoder, const std::string& file, std::vector<uint8_t>& firstPicture,
                     double& firstSeconds);

} // namespace platform
