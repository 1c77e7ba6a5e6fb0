/*
 * Plays clips through OpenAL, mapping voice ids to sources and clip addresses to buffers of 16-bit
 * samples. open() builds the device and context before an object exists, so the methods can count
 * on both. createVoice() takes a source and attaches the clip's shared buffer; the playback calls
 * then combine the voice's own flags with the source's state as OpenAL reports it. A voice that
 * got no source still has an id and accepts every call silently. update() must be called
 * regularly, as it frees the buffers of dead clips.
 */
#include "platform/openal/OpenALAudio.h"

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace platform {

using engine::VoiceId;

struct OpenALAudio::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;

    struct Buffer {
        // Weak, so the cache does not keep a clip alive; an expired pointer marks the buffer for
        // removal.
        std::weak_ptr<const engine::AudioClip> clip;
        ALuint id = 0;
        float length = 0;
    };
    std::unordered_map<const engine::AudioClip*, Buffer> buffers;

    struct Voice {
        // Holding the clip keeps its buffer from being swept while the source uses it; OpenAL
        // refuses to delete a buffer that is still attached.
        std::shared_ptr<const engine::AudioClip> clip;
        ALuint source = 0;
        float length = 0;
        bool started = false; // play() called and neither stop() since nor finished
        // Kept apart from allPaused, so that lifting the global pause does not wake a voice that
        // was paused on its own.
        bool userPaused = false;
        bool loop = false;
    };
    std::unordered_map<VoiceId, Voice> voices;
    VoiceId nextId = 1;
    float masterGain = 1;
    bool backgroundMuted = false;
    bool allPaused = false;
    bool warnedNoSource = false;
    int framesSinceSweep = 0;

    Voice* get(VoiceId id) {
        auto it = voices.find(id);
        return it == voices.end() ? nullptr : &it->second;
    }
    const Voice* get(VoiceId id) const {
        auto it = voices.find(id);
        return it == voices.end() ? nullptr : &it->second;
    }

    // A voice without a source counts as stopped, so once played it reports finished at once,
    // unless it loops, and nobody waits for a sound that cannot be heard.
    ALint state(const Voice& v) const {
        if (!v.source) return AL_STOPPED;
        ALint s = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &s);
        return s;
    }

    void applyListenerGain() { alListenerf(AL_GAIN, backgroundMuted ? 0.0f : masterGain); }

    // Returns the clip's buffer, converting the samples on first use, and sets length to its
    // duration in seconds. The clip must not be null.
    ALuint bufferFor(const std::shared_ptr<const engine::AudioClip>& clip, float& length) {
        auto it = buffers.find(clip.get());
        if (it != buffers.end() && !it->second.clip.expired()) {
            length = it->second.length;
            return it->second.id;
        }
        if (it != buffers.end()) { // a new clip at the address of a dead one
            alDeleteBuffers(1, &it->second.id);
            buffers.erase(it);
        }
        const std::vector<float>& samples = clip->samples();
        int channels = clip->channels;
        // Devices take mono and stereo; wider files are folded down to stereo.
        std::vector<int16_t> pcm;
        int outChannels = channels >= 2 ? 2 : 1;
        // An incomplete last frame is dropped, and a clip with no channels yields no frames
        // instead of a division by zero.
        size_t frames = channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
        pcm.resize(frames * static_cast<size_t>(outChannels));
        // Clamping comes before scaling, since louder samples would overflow 16 bits: 0.5 becomes
        // 16384, while 1.0 and 1.7 both become 32767.
        auto toPcm = [](float f) {
            return static_cast<int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
        };
        // Samples are interleaved, and only the first two channels of each frame are read. With
        // six channels, frame 10 takes samples 60 and 61 into places 20 and 21.
        for (size_t f = 0; f < frames; ++f)
            for (int c = 0; c < outChannels; ++c)
                pcm[f * static_cast<size_t>(outChannels) + static_cast<size_t>(c)] =
                    toPcm(samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)]);
        ALuint id = 0;
        alGenBuffers(1, &id);
        int rate = clip->sampleRate > 0 ? clip->sampleRate : 44100;
        alBufferData(id, outChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), rate);
        length = static_cast<float>(static_cast<double>(frames) / rate);
        buffers[clip.get()] = Buffer{clip, id, length};
        return id;
    }

    // Expired clips have no voice left, as voices hold their clips, so their buffers are detached
    // and can be deleted.
    void sweepBuffers() {
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.id);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
    }
};

namespace {
// Sound libraries print pages of complaints on machines with no sound card (servers, CI, Xvfb);
// the game says it once, in its own words.
ALCdevice* openDeviceQuietly() {
    // Text already waiting must go out before descriptor 2 is redirected, or it would vanish too.
    // The redirection covers the whole process, so other threads' error output is also lost until
    // it is undone.
    std::fflush(stderr);
    int saved = dup(2);
    int null = ::open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0) dup2(null, 2);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (saved >= 0 && null >= 0) {
        // Flushed while descriptor 2 still points at /dev/null, so that buffered complaints do not
        // appear after the restore.
        std::fflush(stderr);
        dup2(saved, 2);
    }
    if (null >= 0) close(null);
    if (saved >= 0) close(saved);
    return device;
}
} // namespace

std::unique_ptr<OpenALAudio> OpenALAudio::open() {
    auto impl = std::make_unique<Impl>();
    impl->device = openDeviceQuietly();
    if (!impl->device) {
        engine::log("Audio: no sound device; playing silently");
        return nullptr;
    }
    impl->context = alcCreateContext(impl->device, nullptr);
    if (!impl->context || !alcMakeContextCurrent(impl->context)) {
        // Impl has no destructor of its own, so what was already opened is released here by hand.
        if (impl->context) alcDestroyContext(impl->context);
        alcCloseDevice(impl->device);
        engine::log("Audio: the sound device could not be started; playing silently");
        return nullptr;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    impl->applyListenerGain();
    return std::unique_ptr<OpenALAudio>(new OpenALAudio(std::move(impl)));
}

OpenALAudio::OpenALAudio(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The order matters: sources go before the buffers attached to them, and the context is made
// non-current before it is destroyed, with the device closed last.
OpenALAudio::~OpenALAudio() {
    for (auto& [id, v] : impl_->voices)
        if (v.source) alDeleteSources(1, &v.source);
    impl_->voices.clear();
    for (auto& [key, b] : impl_->buffers)
        alDeleteBuffers(1, &b.id);
    impl_->buffers.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(impl_->context);
    alcCloseDevice(impl_->device);
}

const char* OpenALAudio::deviceName() const {
    return alcGetString(impl_->device, ALC_DEVICE_SPECIFIER);
}

VoiceId OpenALAudio::createVoice(const std::shared_ptr<const engine::AudioClip>& clip) {
    Impl::Voice v;
    v.clip = clip;
    // Clears any older error, so that the check below speaks only of alGenSources().
    alGetError();
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) {
        v.source = 0;
        if (!impl_->warnedNoSource) engine::log("Audio: out of sound voices; further sounds are silent");
        impl_->warnedNoSource = true;
    }
    if (v.source && clip) {
        ALuint buffer = impl_->bufferFor(clip, v.length);
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
        // Until setPosition() says otherwise, the voice sits at the listener and is heard without
        // distance or direction.
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(v.source, AL_POSITION, 0, 0, 0);
    }
    VoiceId id = impl_->nextId++;
    // Id 0 is skipped when the counter wraps, so it is never given to a voice.
    if (impl_->nextId == 0) impl_->nextId = 1;
    impl_->voices.emplace(id, std::move(v));
    return id;
}

void OpenALAudio::destroyVoice(VoiceId id) {
    auto it = impl_->voices.find(id);
    if (it == impl_->voices.end()) return;
    if (it->second.source) {
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
    }
    impl_->voices.erase(it);
}

void OpenALAudio::play(VoiceId id) {
    Impl::Voice* v = impl_->get(id);
    if (!v) return;
    v->started = true;
    v->userPaused = false;
    if (!v->source) return;
    if (impl_->allPaused) {
        // Held with everything else; it starts when the listener lets go.
        alSourcePlay(v->source);
        // OpenAL ignores a pause on a source that is not playing, hence the play first. The source
        // ends up in AL_PAUSED, the state setAllPaused(false) looks for.
        alSourcePause(v->source);
    } else {
        alSourcePlay(v->source);
    }
}

void OpenALAudio::stop(VoiceId id) {
    Impl::Voice* v = impl_->get(id);
    if (!v) return;
    v->started = false;
    v->userPaused = false;
    // Rewinding leaves the source in AL_INITIAL with its offset at 0, so the next play() begins at
    // the start.
    if (v->source) alSourceRewind(v->source); // stopped at the start
}

void OpenALAudio::pause(VoiceId id) {
    Impl::Voice* v = impl_->get(id);
    if (!v || !v->started) return;
    v->userPaused = true;
    if (v->source) alSourcePause(v->source);
}

// During a global pause only the flag is cleared; setAllPaused(false) then starts the voice along
// with the others.
void OpenALAudio::resume(VoiceId id) {
    Impl::Voice* v = impl_->get(id);
    if (!v || !v->userPaused) return;
    v->userPaused = false;
    if (v->source && !impl_->allPaused && impl_->state(*v) == AL_PAUSED) alSourcePlay(v->source);
}

void OpenALAudio::setGain(VoiceId id, float gain) {
    if (Impl::Voice* v = impl_->get(id); v && v->source) alSourcef(v->source, AL_GAIN, std::max(gain, 0.0f));
}

void OpenALAudio::setPitch(VoiceId id, float pitch) {
    // OpenAL plays forwards only; a negative pitch keeps its speed.
    if (Impl::Voice* v = impl_->get(id); v && v->source)
        alSourcef(v->source, AL_PITCH, std::clamp(std::abs(pitch), 0.01f, 8.0f));
}

void OpenALAudio::setPosition(VoiceId id, engine::Vec3 p, float spatialBlend) {
    Impl::Voice* v = impl_->get(id);
    if (!v || !v->source) return;
    // Mostly flat sounds play at the listener; mostly placed ones where their object stands.
    // The world is left-handed and OpenAL right-handed: z flips.
    if (spatialBlend < 0.5f) {
        alSourcei(v->source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(v->source, AL_POSITION, 0, 0, 0);
    } else {
        alSourcei(v->source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(v->source, AL_POSITION, p.x, p.y, -p.z);
    }
}

void OpenALAudio::setLoop(VoiceId id, bool loop) {
    if (Impl::Voice* v = impl_->get(id)) {
        v->loop = loop;
        if (v->source) alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
}

// A voice that was never played, or was halted by stop(), is not finished: only one that ran out
// by itself is. Looping voices never finish, and paused ones are not in AL_STOPPED.
bool OpenALAudio::isFinished(VoiceId id) const {
    const Impl::Voice* v = impl_->get(id);
    if (!v || !v->started || v->loop) return false;
    return impl_->state(*v) == AL_STOPPED;
}

bool OpenALAudio::isPlaying(VoiceId id) const {
    const Impl::Voice* v = impl_->get(id);
    if (!v || !v->started || v->userPaused || impl_->allPaused) return false;
    ALint s = impl_->state(*v);
    return s == AL_PLAYING || s == AL_PAUSED; // paused here only by the window losing the device
}

float OpenALAudio::playbackTime(VoiceId id) const {
    const Impl::Voice* v = impl_->get(id);
    if (!v || !v->source) return 0;
    ALfloat t = 0;
    alGetSourcef(v->source, AL_SEC_OFFSET, &t);
    return t;
}

void OpenALAudio::seek(VoiceId id, float seconds) {
    Impl::Voice* v = impl_->get(id);
    if (!v || !v->source) return;
    // OpenAL rejects offsets outside the buffer, so the time is kept between 0 and the clip's
    // length.
    alSourcef(v->source, AL_SEC_OFFSET, std::clamp(seconds, 0.0f, v->length));
}

void OpenALAudio::setMasterGain(float gain) {
    // The value is stored even while muted in the background, and takes effect when the mute is
    // lifted.
    impl_->masterGain = std::clamp(gain, 0.0f, 1.0f);
    impl_->applyListenerGain();
}

void OpenALAudio::setBackgroundMuted(bool muted) {
    impl_->backgroundMuted = muted;
    impl_->applyListenerGain();
}

void OpenALAudio::setAllPaused(bool paused) {
    // Repeating the current state does nothing.
    if (paused == impl_->allPaused) return;
    impl_->allPaused = paused;
    for (auto& [id, v] : impl_->voices) {
        // Voices paused by their user stay as they are. Those that ran out are in AL_STOPPED,
        // match neither branch below, and so are not replayed when the pause ends.
        if (!v.source || !v.started || v.userPaused) continue;
        ALint s = impl_->state(v);
        if (paused && s == AL_PLAYING)
            alSourcePause(v.source);
        else if (!paused && s == AL_PAUSED)
            alSourcePlay(v.source);
    }
}

void OpenALAudio::setListener(engine::Vec3 p, engine::Quat r) {
    engine::Vec3 f = r * engine::Vec3(0, 0, 1), u = r * engine::Vec3(0, 1, 0);
    alListener3f(AL_POSITION, p.x, p.y, -p.z);
    // OpenAL wants forward and then up in one array. The z flip must match the one in
    // setPosition(), or sounds would come from the wrong side; an unrotated listener facing (0, 0,
    // 1) becomes (0, 0, -1).
    ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenALAudio::update(float, float) {
    // Clips nobody plays any more give their buffers back now and then.
    if (++impl_->framesSinceSweep < 120) return;
    impl_->framesSinceSweep = 0;
    impl_->sweepBuffers();
}

} // namespace platform
