#pragma once
// The seam between audio sources and a sound device. The engine ships a headless backend that plays
// nothing and advances every voice in game time; the desktop front end installs one on OpenAL.
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>

namespace engine {

class AudioClip;

/// @brief Id of one playing sound in a backend; 0 is none.
using VoiceId = uint32_t;

/// @brief What audio sources drive. One voice plays one clip; a source owns one voice for its clip
/// and one more per one-shot.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    /// @brief A stopped voice at the clip's start (gain 1, pitch 1, no loop).
    virtual VoiceId createVoice(const std::shared_ptr<const AudioClip>& clip) = 0;
    virtual void destroyVoice(VoiceId v) = 0;
    /// @brief Plays from the current position (the start after create or stop).
    virtual void play(VoiceId v) = 0;
    /// @brief Stops and rewinds to the start.
    virtual void stop(VoiceId v) = 0;
    virtual void pause(VoiceId v) = 0;
    virtual void resume(VoiceId v) = 0;
    /// @param gain the source's own gain (volume, mute, one-shot scale); the master gain applies on top
    virtual void setGain(VoiceId v, float gain) = 0;
    virtual void setPitch(VoiceId v, float pitch) = 0;
    /// @param spatialBlend 0 plays flat (2D), 1 fully placed at the position (3D)
    virtual void setPosition(VoiceId v, Vec3 worldPosition, float spatialBlend) = 0;
    virtual void setLoop(VoiceId v, bool loop) = 0;
    /// @brief True once a voice that does not loop has played to its end (it stopped by itself).
    virtual bool isFinished(VoiceId v) const = 0;
    /// @brief Playing (started and neither paused, stopped nor finished).
    virtual bool isPlaying(VoiceId v) const = 0;
    /// @brief Seconds into the clip.
    virtual float playbackTime(VoiceId v) const = 0;
    virtual void seek(VoiceId v, float seconds) = 0;

    /// @brief Master volume 0..1 (the listener's gain).
    virtual void setMasterGain(float gain) = 0;
    /// @brief Pauses or resumes every voice at once (the listener's pause).
    virtual void setAllPaused(bool paused) = 0;
    virtual void setListener(Vec3 position, Quat rotation) { (void)position, (void)rotation; }
    /// @brief Called once per frame after the sources have pushed their settings.
    /// @param scaledDt game seconds of this frame; @param unscaledDt real seconds
    virtual void update(float scaledDt, float unscaledDt) { (void)scaledDt, (void)unscaledDt; }
};

/// @brief The default backend: silent, each playing voice advances by scaled frame time x pitch, so a clip
/// that does not loop stops exactly when its length of game time has passed.
std::unique_ptr<AudioBackend> makeHeadlessAudioBackend();

class Audio {
  public:
    /// @brief The backend in use (the headless one unless the platform installed another).
    static AudioBackend& backend();
    /// @brief Installs a backend; call at start-up, before any source plays (playing sounds are dropped).
    static void setBackend(std::unique_ptr<AudioBackend> b);
    /// @brief Changes each time the backend is replaced; sources drop voice ids of an older one.
    static uint64_t backendGeneration();
};

} // namespace engine
