#pragma once
// Sound data: a decoded clip for the platform to upload, and its length for everyone else.
#include "engine/core/Fields.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// @brief A sound: length, channels, sample rate and interleaved float samples.
///
/// Loaded by Resources::load<AudioClip>("Sounds/horn") from ".ogg" or ".wav" (libsndfile). Loading reads
/// only the file header; the samples are decoded on the first call to samples(), so a headless run never
/// decodes a sound.
class AudioClip : public Asset {
  public:
    /// @brief Seconds of sound at pitch 1.
    float length() const {
        return sampleRate > 0 ? static_cast<float>(static_cast<double>(frames) / sampleRate) : 0.0f;
    }
    /// @brief Interleaved samples (frames x channels), decoded from the file on first use.
    const std::vector<float>& samples() const;

    int channels = 0;
    int sampleRate = 0;
    /// @brief Sample frames (one sample per channel each).
    int64_t frames = 0;

    /// @brief Reads a sound file's header; throws std::runtime_error if it is not a readable sound.
    static std::shared_ptr<AudioClip> loadFile(const std::filesystem::path& file);
    /// @brief A clip made at run time from interleaved samples.
    static std::shared_ptr<AudioClip> fromSamples(std::string name, std::vector<float> interleaved,
                                                  int channels, int sampleRate);

  private:
    std::filesystem::path file_;
    mutable std::vector<float> samples_;
    mutable bool decoded_ = false;
};

} // namespace engine
