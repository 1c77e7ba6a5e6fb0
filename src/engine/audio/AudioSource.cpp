/*
 * Drives backend voices for sound sources: one lasting voice for the source's clip, made on the
 * first Play(), and one short-lived voice per one-shot. Once per frame the audio system has each
 * source push its settings, passes on the listener's state and then lets the backend advance.
 * Stored voice ids hold only for the backend generation they came from, so methods drop outdated
 * ones before using them.
 */
#include "engine/audio/AudioSource.h"

#include "engine/Log.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"

#include <algorithm>

namespace engine {

SY_COMPONENT(AudioSource);

void AudioSource::declare(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("spatialBlend", &AudioSource::spatialBlend);
    t.handler("Play", &AudioSource::Play).handler("Stop", &AudioSource::Stop);
    t.handler("Pause", &AudioSource::Pause).handler("UnPause", &AudioSource::UnPause);
    t.state([](const AudioSource& s) {
        return Json{{"playing", s.isPlaying()}, {"clip", assetName(s.clip.get())},
                    {"volume", s.volume},       {"loop", s.loop},
                    {"time", s.time()},         {"oneShots", s.oneShotCount()}};
    });
}

namespace {

// Every source in existence, so the audio step can push their settings each frame.
std::vector<AudioSource*>& allSources() {
    static auto* v = new std::vector<AudioSource*>;
    return *v;
}

class AudioSystem : public EngineSystem {
  public:
    // The order matters: sources and listener push this frame's values first, so update() advances
    // the voices with the current pitch, loop and pause.
    void onLateUpdate(float dt) override {
        AudioBackend& b = Audio::backend();
        for (AudioSource* s : allSources())
            s->syncToBackend();
        b.setMasterGain(AudioListener::volume());
        b.setAllPaused(AudioListener::paused());
        if (AudioListener* l = AudioListener::current())
            b.setListener(l->transform().position(), l->transform().rotation());
        b.update(dt, Engine::get().unscaledDeltaTime());
    }
};

[[maybe_unused]] const bool systemAdded = [] {
    static AudioSystem* system = new AudioSystem;
    Engine::get().addSystem(system);
    return true;
}();

} // namespace

AudioSource::AudioSource() : generation_(Audio::backendGeneration()) {
    allSources().push_back(this);
}

AudioSource::~AudioSource() {
    std::erase(allSources(), this);
    // Ids from an older backend must not be destroyed here, as the same numbers may now belong to
    // other sources' voices.
    if (generation_ != Audio::backendGeneration()) return;
    AudioBackend& b = Audio::backend();
    if (voice_) b.destroyVoice(voice_);
    for (const OneShot& o : oneShots_)
        b.destroyVoice(o.voice);
}

float AudioSource::gain() const {
    return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

// Forgets the ids without destroying anything. It has to run before a stored id is used, and is
// const so that queries such as isPlaying() can call it.
void AudioSource::dropStaleVoices() const {
    uint64_t g = Audio::backendGeneration();
    if (generation_ == g) return;
    // The old backend is gone and its voices with it.
    generation_ = g;
    voice_ = 0;
    voiceClip_.reset();
    oneShots_.clear();
}

// A voice is bound to the clip it was created with, so assigning another clip ends the old sound
// at the next call that gets here, at the latest in the next audio step. One-shots keep playing.
void AudioSource::dropReplacedClip() const {
    dropStaleVoices();
    if (voice_ && voiceClip_ != clip) {
        Audio::backend().destroyVoice(voice_);
        voice_ = 0;
        voiceClip_.reset();
    }
}

void AudioSource::push(VoiceId v, float scale) const {
    AudioBackend& b = Audio::backend();
    b.setGain(v, gain() * scale);
    b.setPitch(v, pitch);
    GameObject* go = gameObject();
    if (go) b.setPosition(v, go->transform().position(), std::clamp(spatialBlend, 0.0f, 1.0f));
}

void AudioSource::syncToBackend() {
    dropReplacedClip();
    AudioBackend& b = Audio::backend();
    if (voice_) {
        push(voice_, 1.0f);
        b.setLoop(voice_, loop);
    }
    // One-shots are used once, so their voices are freed when they end. The main voice is kept for
    // the next Play().
    std::erase_if(oneShots_, [&](const OneShot& o) {
        if (!b.isFinished(o.voice)) return false;
        b.destroyVoice(o.voice);
        return true;
    });
    for (const OneShot& o : oneShots_)
        push(o.voice, o.scale);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        logf("Can not play a disabled audio source (object '", gameObject()->path(), "')");
        return;
    }
    dropReplacedClip();
    AudioBackend& b = Audio::backend();
    if (!clip) {
        // Nothing to play: what played before is silenced.
        if (voice_) b.stop(voice_);
        return;
    }
    // Reused for as long as the clip stays the same, so repeated calls restart one voice instead
    // of layering sounds.
    if (!voice_) {
        voice_ = b.createVoice(clip);
        voiceClip_ = clip;
    }
    // Settings go in before the start, so the sound does not begin with createVoice()'s defaults.
    push(voice_, 1.0f);
    b.setLoop(voice_, loop);
    b.stop(voice_); // from the start, also when it was playing or paused
    b.play(voice_);
}

// The main voice survives, stopped and rewound, ready for Play(). One-shots are destroyed, since
// nothing would start them again.
void AudioSource::stopAll() {
    dropStaleVoices();
    AudioBackend& b = Audio::backend();
    if (voice_) b.stop(voice_);
    for (const OneShot& o : oneShots_)
        b.destroyVoice(o.voice);
    oneShots_.clear();
}

void AudioSource::Stop() {
    stopAll();
}

// Holds just the voices that exist now; a one-shot started afterwards plays at once.
void AudioSource::Pause() {
    dropReplacedClip();
    AudioBackend& b = Audio::backend();
    if (voice_) b.pause(voice_);
    for (const OneShot& o : oneShots_)
        b.pause(o.voice);
}

void AudioSource::UnPause() {
    dropReplacedClip();
    AudioBackend& b = Audio::backend();
    if (voice_) b.resume(voice_);
    for (const OneShot& o : oneShots_)
        b.resume(o.voice);
}

// Each call gets its own voice, so one-shots overlap each other and the main clip, and the source
// needs no clip of its own. The volume scale is stored because the audio step pushes the gain
// again each frame.
void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        logf("PlayOneShot was called with a null AudioClip (object '", gameObject()->path(), "')");
        return;
    }
    if (!isActiveAndEnabled()) {
        logf("Can not play a disabled audio source (object '", gameObject()->path(), "')");
        return;
    }
    dropStaleVoices();
    AudioBackend& b = Audio::backend();
    VoiceId v = b.createVoice(oneShot);
    oneShots_.push_back({v, volumeScale});
    push(v, volumeScale);
    b.setLoop(v, false);
    b.play(v);
}

// False while everything is paused, because the backend does not count a paused voice as playing.
bool AudioSource::isPlaying() const {
    dropReplacedClip();
    AudioBackend& b = Audio::backend();
    if (voice_ && b.isPlaying(voice_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [&](const OneShot& o) { return b.isPlaying(o.voice); });
}

// Includes paused one-shots, but leaves out those that have ended and still wait for the next
// audio step to free them.
int AudioSource::oneShotCount() const {
    dropStaleVoices();
    AudioBackend& b = Audio::backend();
    return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(),
                                          [&](const OneShot& o) { return !b.isFinished(o.voice); }));
}

float AudioSource::time() const {
    dropReplacedClip();
    return voice_ ? Audio::backend().playbackTime(voice_) : 0.0f;
}

// Without a voice this has no effect, and Play() rewinds, so a start offset has to be set after
// Play().
void AudioSource::setTime(float seconds) {
    dropReplacedClip();
    if (voice_) Audio::backend().seek(voice_, seconds);
}

// Runs on each enable, not just the first. Together with OnDisable(), which rewinds, a re-enabled
// source with playOnAwake starts its clip from the beginning.
void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    stopAll();
}

} // namespace engine
