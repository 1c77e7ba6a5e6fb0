/*
 * Plays a clip through whichever backend is in force and reports its end through a callback. The
 * fallback backend shows no picture: it asks mp4Duration for the length, which walks the file's
 * boxes with readBox and findChild, then registers with the engine and compares the unscaled clock
 * with a stored end time. The callback is held from play until end calls it or abandon drops it.
 * The fallback backend, the installed pointer and the scene watcher are function-local statics, so
 * one of each serves the whole program.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/Log.h"
#include "engine/core/Engine.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace engine {
namespace {

// The first byte is the most significant: 00 00 01 02 gives 258. Up to eight bytes fit the result.
uint64_t readBE(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

bool plausibleBoxType(const unsigned char* t) {
    for (int i = 0; i < 4; ++i)
        if (t[i] < 0x20 || t[i] > 0x7e) return false;
    return true;
}

struct Box {
    uint64_t start = 0;   // offset of the box header
    uint64_t payload = 0; // offset of its content
    uint64_t end = 0;
    std::array<char, 4> type{};
};

// Reads the box header at `at`, which must lie inside [at, limit). False for anything that cannot be a box.
bool readBox(std::ifstream& in, uint64_t at, uint64_t limit, Box& box) {
    if (limit < at + 8) return false;
    unsigned char h[16];
    // A failed read leaves the stream in a state where seekg does nothing, so it is cleared before
    // each seek.
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(reinterpret_cast<char*>(h), 8)) return false;
    if (!plausibleBoxType(h + 4)) return false;
    uint64_t size = readBE(h, 4);
    uint64_t header = 8;
    // A size of 1 means the real size follows the type as 64 bits, which makes the header 16 bytes
    // long; 0 means the box runs up to the limit.
    if (size == 1) {
        if (limit < at + 16 || !in.read(reinterpret_cast<char*>(h + 8), 8)) return false;
        size = readBE(h + 8, 8);
        header = 16;
    } else if (size == 0) {
        size = limit - at;
    }
    // The size includes the header. Refusing smaller values guarantees that findChild moves
    // forward on every step, and comparing with limit - at avoids the overflow that at + size
    // could have.
    if (size < header || size > limit - at) return false;
    box.start = at;
    box.payload = at + header;
    box.end = at + size;
    for (int i = 0; i < 4; ++i)
        box.type[static_cast<size_t>(i)] = static_cast<char>(h[4 + i]);
    return true;
}

bool isType(const Box& b, const char* t) {
    return std::equal(b.type.begin(), b.type.end(), t);
}

// Finds the first child box of that type in [from, to); every box on the way must be well formed.
std::optional<Box> findChild(std::ifstream& in, uint64_t from, uint64_t to, const char* type) {
    // Only headers are read and contents are skipped: a 24-byte box at 0 puts the next header at
    // 24.
    uint64_t at = from;
    while (at < to) {
        Box b;
        if (!readBox(in, at, to, b)) return std::nullopt;
        if (isType(b, type)) return b;
        at = b.end;
    }
    return std::nullopt;
}

class HeadlessVideo : public VideoBackend, public EngineSystem {
  public:
    void play(const std::filesystem::path& file, std::function<void()> finished) override {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            logf("Video: cannot play ", file.string(), ": the file is missing");
            finished();
            return;
        }
        std::optional<double> length = mp4Duration(file);
        if (!length) {
            logf("Video: cannot play ", file.string(), ": not an MP4 file with a length");
            finished();
            return;
        }
        char secs[32];
        std::snprintf(secs, sizeof secs, "%.2f", *length);
        logf("Video: playing ", file.string(), " (", secs, " s)");
        Engine::get().addSystem(this);
        file_ = file;
        // Started at 10 s, a 2.5 s clip ends at 12.5 on the unscaled clock.
        endsAt_ = Engine::get().unscaledTime() + *length;
        finished_ = std::move(finished);
        playing_ = true;
    }
    void cancel() override {
        if (playing_) end("cancelled");
    }
    bool isPlaying() const override { return playing_; }
    void abandon() override {
        playing_ = false;
        finished_ = nullptr;
    }

    void onLateUpdate(float) override {
        // The small tolerance keeps rounding in the clock from delaying the end by a frame.
        if (playing_ && Engine::get().unscaledTime() >= endsAt_ - 1e-9) end("finished");
    }

  private:
    void end(const char* how) {
        playing_ = false;
        logf("Video: ", how, " ", file_.string());
        // The callback may start another clip on this object, which stores a new finished_. State
        // is therefore cleared and the callback moved to a local before the call, so nothing is
        // overwritten afterwards.
        auto f = std::move(finished_);
        finished_ = nullptr;
        if (f) f();
    }

    std::filesystem::path file_;
    double endsAt_ = 0;
    std::function<void()> finished_;
    bool playing_ = false;
};

HeadlessVideo& headless() {
    static HeadlessVideo h;
    return h;
}

// Returns a reference to the pointer itself so that setBackend can assign through it; null selects
// the headless backend.
VideoBackend*& installed() {
    static VideoBackend* b = nullptr;
    return b;
}

// Ends whatever plays when its scene goes, whichever backend plays it.
struct SceneWatch : EngineSystem {
    void onSceneUnloaded() override { VideoPlayer::backend().abandon(); }
};

} // namespace

std::optional<double> mp4Duration(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    auto sizeAt = in.tellg();
    // tellg gives -1 on failure, so this covers both a failed seek and an empty file.
    if (sizeAt <= 0) return std::nullopt;
    const uint64_t size = static_cast<uint64_t>(sizeAt);
    // An MP4 starts with its file-type box; without it the bytes are not one.
    Box first;
    if (!readBox(in, 0, size, first) || !isType(first, "ftyp")) return std::nullopt;
    auto moov = findChild(in, 0, size, "moov");
    if (!moov) return std::nullopt;
    auto mvhd = findChild(in, moov->payload, moov->end, "mvhd");
    if (!mvhd) return std::nullopt;
    unsigned char h[32];
    in.clear();
    in.seekg(static_cast<std::streamoff>(mvhd->payload));
    uint64_t available = mvhd->end - mvhd->payload;
    // The first byte is read alone because the version decides how many bytes are needed: 20 with
    // 32-bit times, 32 for version 1 with its 64-bit ones.
    if (available < 20 || !in.read(reinterpret_cast<char*>(h), 1)) return std::nullopt;
    const int version = h[0];
    const uint64_t need = version == 1 ? 32 : 20;
    if (available < need) return std::nullopt;
    in.seekg(static_cast<std::streamoff>(mvhd->payload));
    if (!in.read(reinterpret_cast<char*>(h), static_cast<std::streamsize>(need))) return std::nullopt;
    uint64_t timescale = version == 1 ? readBE(h + 20, 4) : readBE(h + 12, 4);
    uint64_t duration = version == 1 ? readBE(h + 24, 8) : readBE(h + 16, 4);
    if (timescale == 0 || duration == 0) return std::nullopt;
    // All ones means "unknown length".
    if ((version == 1 && duration == UINT64_MAX) || (version == 0 && duration == UINT32_MAX))
        return std::nullopt;
    // The duration counts timescale units: 1500 at 600 per second is 2.5 s.
    return static_cast<double>(duration) / static_cast<double>(timescale);
}

void VideoPlayer::play(const std::filesystem::path& file, std::function<void()> onFinished) {
    static SceneWatch watch;
    Engine::get().addSystem(&watch);
    VideoBackend& b = backend();
    if (b.isPlaying()) b.cancel();
    b.play(file, std::move(onFinished));
}

void VideoPlayer::cancel() {
    backend().cancel();
}

bool VideoPlayer::isPlaying() {
    return backend().isPlaying();
}

void VideoPlayer::setBackend(VideoBackend* backend) {
    // Installing the same backend again leaves its clip running. The outgoing one is still called
    // here, so it must stay alive until it has been replaced.
    if (VideoBackend* old = installed(); old && old != backend) old->abandon();
    headless().abandon();
    installed() = backend;
}

VideoBackend& VideoPlayer::backend() {
    if (VideoBackend* b = installed()) return *b;
    return headless();
}

} // namespace engine
