/*
 * Holds the backend in use and supplies the silent default, which keeps a position, a pitch and
 * some flags for each voice instead of making sound. Its play(), pause() and stop() change those
 * flags at once, while update() moves the positions on and finishes or wraps voices at the end of
 * their clip. Audio::setBackend() swaps the backend and raises a generation number, by which
 * holders of voice ids can tell that their ids are out of date.
 */
#include "engine/audio/AudioBackend.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace engine {

namespace {

// Plays nothing; keeps each voice's position in game time so that the game sees sounds end on time.
class HeadlessAudioBackend : public AudioBackend {
  public:
    VoiceId createVoice(const std::shared_ptr<const AudioClip>& clip) override {
        VoiceId id = next_++;
        // 0 stands for no voice, so the counter skips it when it wraps around.
        if (next_ == 0) next_ = 1;
        Voice v;
        // Only the length is taken from the clip; a null clip counts as empty.
        v.length = clip ? static_cast<double>(clip->length()) : 0.0;
        voices_[id] = v;
        return id;
    }
    void destroyVoice(VoiceId v) override { voices_.erase(v); }
    // Goes on from the present position, so starting over needs stop() first, except after
    // finish(), which has already rewound.
    void play(VoiceId id) override {
        if (Voice* v = get(id)) {
            v->playing = true;
            v->paused = false;
            v->finished = false;
            if (v->length <= 0 && !v->loop) finish(*v); // nothing to hear
        }
    }
    void stop(VoiceId id) override {
        if (Voice* v = get(id)) {
            v->playing = v->paused = v->finished = false;
            v->pos = 0;
        }
    }
    // `playing` stays true during a pause, so resume() has just one flag to clear and cannot start
    // a stopped voice.
    void pause(VoiceId id) override {
        if (Voice* v = get(id); v && v->playing) v->paused = true;
    }
    void resume(VoiceId id) override {
        if (Voice* v = get(id)) v->paused = false;
    }
    void setGain(VoiceId, float) override {}
    void setPitch(VoiceId id, float pitch) override {
        if (Voice* v = get(id)) v->pitch = pitch;
    }
    void setPosition(VoiceId, Vec3, float) override {}
    void setLoop(VoiceId id, bool loop) override {
        if (Voice* v = get(id)) v->loop = loop;
    }
    bool isFinished(VoiceId id) const override {
        const Voice* v = get(id);
        return v && v->finished;
    }
    bool isPlaying(VoiceId id) const override {
        const Voice* v = get(id);
        return v && v->playing && !v->paused && !allPaused_;
    }
    float playbackTime(VoiceId id) const override {
        const Voice* v = get(id);
        return v ? static_cast<float>(v->pos) : 0.0f;
    }
    void seek(VoiceId id, float seconds) override {
        // A playing voice put at the very end finishes or wraps in the next update that advances
        // it.
        if (Voice* v = get(id)) v->pos = std::clamp(static_cast<double>(seconds), 0.0, v->length);
    }
    void setMasterGain(float) override {}
    void setAllPaused(bool paused) override { allPaused_ = paused; }

    void update(float scaledDt, float) override {
        if (allPaused_ || scaledDt <= 0) return;
        for (auto& [id, v] : voices_) {
            if (!v.playing || v.paused) continue;
            // A negative pitch plays backwards on a device; here it only needs to take as long.
            v.pos += static_cast<double>(scaledDt) * std::abs(static_cast<double>(v.pitch));
            // Float frame times add up with rounding; a hair short of the end counts as the end.
            constexpr double kSlack = 1e-6;
            if (v.pos < v.length - kSlack) continue;
            // The remainder keeps the overshoot: a looping 2 s clip at 1.9 that gains 0.3 reaches
            // 2.2 and goes on at 0.2. An empty clip goes to finish() even when looping, since fmod
            // by zero gives NaN.
            if (v.loop && v.length > 0)
                v.pos = std::fmod(v.pos, v.length);
            else
                finish(v);
        }
    }

  private:
    struct Voice {
        double length = 0, pos = 0;
        float pitch = 1;
        bool loop = false, playing = false, paused = false, finished = false;
    };
    // Unlike stop(), this sets `finished`, which isFinished() reports until the next play() or
    // stop().
    static void finish(Voice& v) {
        v.playing = v.paused = false;
        v.finished = true;
        v.pos = 0;
    }
    Voice* get(VoiceId id) {
        auto it = voices_.find(id);
        return it == voices_.end() ? nullptr : &it->second;
    }
    const Voice* get(VoiceId id) const {
        auto it = voices_.find(id);
        return it == voices_.end() ? nullptr : &it->second;
    }
    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
    bool allPaused_ = false;
};

struct AudioState {
    std::unique_ptr<AudioBackend> backend = makeHeadlessAudioBackend();
    uint64_t generation = 1;
};

// Never destroyed: sources in objects that outlive static destruction still release their voices.
AudioState& audioState() {
    static AudioState* s = new AudioState;
    return *s;
}

} // namespace

std::unique_ptr<AudioBackend> makeHeadlessAudioBackend() {
    return std::make_unique<HeadlessAudioBackend>();
}

AudioBackend& Audio::backend() {
    return *audioState().backend;
}

void Audio::setBackend(std::unique_ptr<AudioBackend> b) {
    AudioState& s = audioState();
    // Replacing the pointer destroys the old backend. Passing null brings the headless one back.
    s.backend = b ? std::move(b) : makeHeadlessAudioBackend();
    // A new backend may hand out the same id numbers again, so an id can be trusted only together
    // with the generation it came from.
    ++s.generation;
}

uint64_t Audio::backendGeneration() {
    return audioState().generation;
}

} // namespace engine
