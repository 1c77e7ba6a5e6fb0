#pragma once
// Real sound on OpenAL Soft: one OpenAL source per voice, one buffer per clip, the master volume as
// the listener's gain.
#include "engine/audio/AudioBackend.h"

#include <memory>

namespace platform {

class OpenALAudio : public engine::AudioBackend {
  public:
    /// @brief Opens the default sound device; nullptr (and one log line) when there is none.
    static std::unique_ptr<OpenALAudio> open();
    ~OpenALAudio() override;

    engine::VoiceId createVoice(const std::shared_ptr<const engine::AudioClip>& clip) override;
    void destroyVoice(engine::VoiceId v) override;
    void play(engine::VoiceId v) override;
    void stop(engine::VoiceId v) override;
    void pause(engine::VoiceId v) override;
    void resume(engine::VoiceId v) override;
    void setGain(engine::VoiceId v, float gain) override;
    void setPitch(engine::VoiceId v, float pitch) override;
    void setPosition(engine::VoiceId v, engine::Vec3 worldPosition, float spatialBlend) override;
    void setLoop(engine::VoiceId v, bool loop) override;
    bool isFinished(engine::VoiceId v) const override;
    bool isPlaying(engine::VoiceId v) const override;
    float playbackTime(engine::VoiceId v) const override;
    void seek(engine::VoiceId v, float seconds) override;
    void setMasterGain(float gain) override;
    void setAllPaused(bool paused) override;
    void setListener(engine::Vec3 position, engine::Quat rotation) override;
    void update(float scaledDt, float unscaledDt) override;

    /// @brief Silences everything while the window is in the background (the master volume is kept).
    void setBackgroundMuted(bool muted);
    /// @brief Name of the device in use.
    const char* deviceName() const;

    struct Impl;

  private:
    explicit OpenALAudio(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
