#pragma once
// A sound player on an object: one clip with volume, pitch and loop, plus one-shots over it.
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"

#include <memory>
#include <vector>

namespace engine {

/// @brief Plays `clip` on its object.
///
/// - Play() starts the clip from its beginning (also when paused); Stop() ends it and every one-shot;
///   Pause()/UnPause() hold and continue both.
/// - PlayOneShot(clip, scale) plays a clip once over whatever the source plays, at volume x scale, on a
///   voice of its own; it ends by itself and leaves `clip` and the main sound alone.
/// - isPlaying() is true while the main clip or a one-shot plays (not while paused).
/// - Giving `clip` another value stops the main sound (the next Play() starts the new clip); a Play()
///   with no clip only stops.
/// - volume, pitch, loop, mute and the object's position reach the backend every frame (and at each call).
/// - Playing needs the source enabled and its object active; disabling or deactivating it stops every
///   sound, and so does destroying it. With playOnAwake it plays each time it becomes enabled and active.
class AudioSource : public Component {
  public:
    AudioSource();
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    /// @brief 0..1
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    /// @brief 0 = flat 2D sound, 1 = fully 3D at the object's position.
    float spatialBlend = 0.0f;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    /// @param volumeScale multiplies `volume` for this one-shot only
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    bool isPlaying() const;
    /// @brief Seconds into the main clip (0 when stopped).
    float time() const;
    void setTime(float seconds);
    /// @brief One-shots still sounding (for tests and the mixer).
    int oneShotCount() const;

    void OnEnable() override;
    void OnDisable() override;

    static void declare(TypeBuilder<AudioSource>& t);

    /// @brief Internal (audio system): pushes settings to the backend and drops finished one-shots.
    void syncToBackend();

  private:
    void dropStaleVoices() const;
    void dropReplacedClip() const;
    void stopAll();
    float gain() const;
    void push(VoiceId v, float scale) const;

    // The backend's state is what the game observes, so const queries may tidy these.
    mutable VoiceId voice_ = 0;
    mutable std::shared_ptr<const AudioClip> voiceClip_;
    struct OneShot {
        VoiceId voice;
        float scale;
    };
    mutable std::vector<OneShot> oneShots_;
    mutable uint64_t generation_ = 0;
};

} // namespace engine
