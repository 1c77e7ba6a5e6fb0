#pragma once
// Full-screen playback of a video file (the splash clips). The game asks for a file and is told once
// when the clip is over; the platform's backend decodes and shows it.
//
// The headless backend (the default) decodes nothing: it reads the clip's length from the MP4 movie header,
// writes one log line and reports the end once that much real (unscaled) time has passed, at the end of
// the frame's LateUpdate. A file that is missing or is not an MP4 it can read ends at once, inside
// play(), with one log line. A desktop backend may hold the game while the clip plays and so also report
// the end before play() returns.
//
// Playback belongs to the scene that started it: a scene load (or Engine::reset) ends it without
// reporting, so a clip never opens a scene from a scene the player has already left.
#include <filesystem>
#include <functional>
#include <optional>

namespace engine {

/// @brief What a platform implements to play a clip full screen.
class VideoBackend {
  public:
    virtual ~VideoBackend() = default;
    /// @brief Starts `file`; calls `finished` once when it ends, is cancelled or cannot be played.
    virtual void play(const std::filesystem::path& file, std::function<void()> finished) = 0;
    /// @brief Ends the clip now (a touch); calls its `finished`. Nothing if no clip plays.
    virtual void cancel() = 0;
    virtual bool isPlaying() const = 0;
    /// @brief Ends the clip without calling `finished` (its scene is going).
    virtual void abandon() = 0;
};

/// @brief The game's entry to video playback.
class VideoPlayer {
  public:
    /// @brief Plays a clip full screen; a clip still playing ends first (its `finished` is called).
    static void play(const std::filesystem::path& file, std::function<void()> onFinished);
    static void cancel();
    static bool isPlaying();
    /// @brief Installs the platform's backend (not owned); nullptr goes back to the headless one.
    static void setBackend(VideoBackend* backend);
    static VideoBackend& backend();
};

/// @brief Length in seconds from an MP4 (ISO base media) file's movie header; nullopt if the file is
/// missing, is not such a file or states no length.
std::optional<double> mp4Duration(const std::filesystem::path& file);

} // namespace engine
