/*
 * Makes clips from sound files or from samples in memory, and registers the loader for .ogg and
 * .wav. loadFile() opens the file just for its format and length and remembers the path; samples()
 * opens it again on first use and keeps the result. A clip from fromSamples() starts out decoded,
 * so it never looks for a file.
 */
#include "engine/audio/AudioClip.h"

#include "engine/Log.h"
#include "engine/core/Resources.h"

#include <sndfile.h>

#include <stdexcept>

namespace engine {

namespace {
// Owns the handle for one scope, so it is closed even when loadFile() throws. Copying is off
// because two owners would close it twice.
struct SndFile {
    SNDFILE* f = nullptr;
    SF_INFO info{};
    explicit SndFile(const std::filesystem::path& p) { f = sf_open(p.c_str(), SFM_READ, &info); }
    ~SndFile() {
        if (f) sf_close(f);
    }
    SndFile(const SndFile&) = delete;
    SndFile& operator=(const SndFile&) = delete;
};
} // namespace

std::shared_ptr<AudioClip> AudioClip::loadFile(const std::filesystem::path& file) {
    SndFile s(file);
    if (!s.f) throw std::runtime_error(std::string("not a readable sound file: ") + sf_strerror(nullptr));
    // samples() multiplies frames by channels as unsigned sizes, where a negative count would turn
    // into a huge one.
    if (s.info.channels <= 0 || s.info.samplerate <= 0 || s.info.frames < 0)
        throw std::runtime_error("sound file has no channels or no sample rate");
    auto clip = std::make_shared<AudioClip>();
    clip->channels = s.info.channels;
    clip->sampleRate = s.info.samplerate;
    clip->frames = s.info.frames;
    clip->file_ = file;
    clip->name = file.stem().string();
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string clipName, std::vector<float> interleaved,
                                                  int ch, int rate) {
    if (ch <= 0 || rate <= 0)
        throw std::invalid_argument("AudioClip::fromSamples: channels and rate must be positive");
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(clipName);
    clip->channels = ch;
    clip->sampleRate = rate;
    // An incomplete last frame is cut off: 7 samples in 2 channels make 3 frames, and the resize
    // keeps 6 samples.
    clip->frames = static_cast<int64_t>(interleaved.size() / static_cast<size_t>(ch));
    interleaved.resize(static_cast<size_t>(clip->frames) * static_cast<size_t>(ch));
    clip->samples_ = std::move(interleaved);
    clip->decoded_ = true;
    return clip;
}

const std::vector<float>& AudioClip::samples() const {
    if (decoded_) return samples_;
    // Set before the read, so a file that cannot be opened is tried and logged once and later
    // calls return the empty vector.
    decoded_ = true;
    SndFile s(file_);
    if (!s.f) {
        logf("AudioClip '", name, "': ", file_.string(), " can no longer be read; it plays as silence");
        return samples_;
    }
    samples_.assign(static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.0f);
    sf_count_t got = sf_readf_float(s.f, samples_.data(), frames);
    // `frames` keeps the header's count, so length() stays the same even when fewer samples could
    // be read.
    if (got < frames) samples_.resize(static_cast<size_t>(got < 0 ? 0 : got) * static_cast<size_t>(channels));
    return samples_;
}

namespace {
[[maybe_unused]] const bool registered = [] {
    Resources::registerLoader(
        typeid(AudioClip), {".ogg", ".wav"},
        [](const std::filesystem::path& file, const std::string&) -> std::shared_ptr<Asset> {
            return AudioClip::loadFile(file);
        });
    return true;
}();
} // namespace

} // namespace engine
