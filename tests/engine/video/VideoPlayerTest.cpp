/*
 * Checks how a clip's length is read from its MP4 header and when the callback given to play runs.
 * The length test builds small MP4 byte strings from nested boxes, writes them to a scratch folder
 * and hands the paths to mp4Duration. The playback tests count callbacks while runFor advances the
 * engine, so they need no real waiting or picture. Engine and player are both reached through
 * static calls, so the fixture resets the engine before and after each test.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using engine::VideoPlayer;
namespace fs = std::filesystem;

namespace {

fs::path testClip(const std::string& name) {
    return fs::path(SWITCHYARD_TEST_DIR) / "fixtures" / "clips" / name;
}

// A clean engine and a scratch folder for clips written by the tests and for the scene loaded mid-clip.
class VideoPlayerTest : public ::testing::Test {
  protected:
    fs::path data;
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs this writable string, which
        // then holds the path of the new folder.
        std::string pattern = (fs::temp_directory_path() / "sy-video-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        data = pattern;
        engine::Engine::get().reset();
        engine::Resources::clearCache();
    }
    void TearDown() override {
        engine::Engine::get().reset();
        std::error_code ec;
        // The error_code overload reports a failure through ec instead of throwing, so a folder
        // that cannot be removed does not fail the test.
        fs::remove_all(data, ec);
    }
    void runFor(double s) { engine::Engine::get().runFor(s); }
    fs::path nextScene() {
        fs::path p = data / "Next.json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(p) << R"({"name": "Next", "objects": [{"name": "NextRoot"}]})";
        return p;
    }
};

std::string bigEndian(uint64_t v, int bytes) {
    std::string s;
    // Takes the highest byte first: 1500 in four bytes becomes 00 00 05 dc. Bits above the
    // requested width are dropped.
    for (int i = bytes - 1; i >= 0; --i)
        s += static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}
std::string box(const std::string& type, const std::string& payload) {
    // The size counts its own four bytes and the four of the type too, so a payload of 2 bytes
    // gives a size of 10.
    return bigEndian(8 + payload.size(), 4) + type + payload;
}
// A movie header of either version: the fields before the length are zero.
std::string mp4With(int version, uint64_t timescale, uint64_t duration) {
    std::string mvhd = std::string(1, static_cast<char>(version)) + std::string(3, '\0');
    if (version == 1)
        mvhd += std::string(16, '\0') + bigEndian(timescale, 4) + bigEndian(duration, 8);
    else
        mvhd += std::string(8, '\0') + bigEndian(timescale, 4) + bigEndian(duration, 4);
    mvhd += std::string(80, '\0');
    return box("ftyp", "isom" + std::string(4, '\0')) + box("free", "xx") + box("moov", box("mvhd", mvhd));
}

} // namespace

TEST_F(VideoPlayerTest, ReadsTheClipLengthFromTheMovieHeaderOrNothing) {
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(data / name, std::ios::binary) << bytes;
        return data / name;
    };
    std::string aster;
    {
        std::ifstream in(engine::assetPath("clips/Aster.mp4"), std::ios::binary);
        aster.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The expected length is duration divided by timescale: 1500 / 600 = 2.5 and 250 / 1000 =
    // 0.25. A zero in either field, or a 32-bit duration with every bit set, must give no length
    // rather than a number.
    struct Case {
        fs::path file;
        std::optional<double> seconds;
    } cases[] = {
        {engine::assetPath("clips/Aster.mp4"), 3.0},
        {engine::assetPath("clips/Ember.mp4"), 3.0},
        {testClip("test_clip.mp4"), 1.0},
        {write("v1.mp4", mp4With(1, 600, 1500)), 2.5},
        {write("v0.mp4", mp4With(0, 1000, 250)), 0.25},
        {testClip("broken.mp4"), std::nullopt},
        {data / "missing.mp4", std::nullopt},
        {write("empty.mp4", ""), std::nullopt},
        {write("cut.mp4", aster.substr(0, 100)), std::nullopt},
        {write("nolength.mp4", mp4With(0, 1000, 0)), std::nullopt},
        {write("notime.mp4", mp4With(0, 0, 1000)), std::nullopt},
        {write("unknown.mp4", mp4With(0, 1000, 0xffffffff)), std::nullopt},
        {write("nomoov.mp4", box("ftyp", "isom") + box("mdat", "abc")), std::nullopt},
        {write("noftyp.mp4", box("moov", box("mvhd", std::string(100, '\0')))), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        auto got = engine::mp4Duration(c.file);
        ASSERT_EQ(got.has_value(), c.seconds.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.seconds, 1e-9);
        }
    }
}

TEST_F(VideoPlayerTest, HeadlessClipEndsOnceAfterItsLengthInRealTime) {
    int finished = 0;
    engine::LogCapture cap;
    VideoPlayer::play(testClip("test_clip.mp4"), [&] { ++finished; });
    EXPECT_TRUE(VideoPlayer::isPlaying());
    EXPECT_TRUE(cap.contains("Video: playing"));
    // Game time frozen by a pause dialog does not hold a clip.
    engine::Time::setTimeScale(1e-7f);
    // 0.9 s falls short of the one-second clip and 0.2 s more passes its end. Counted in scaled
    // time, the clip would have hardly moved by then.
    runFor(0.9);
    EXPECT_EQ(finished, 0);
    runFor(0.2);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(VideoPlayer::isPlaying());
    runFor(1.0);
    EXPECT_EQ(finished, 1);
}

TEST_F(VideoPlayerTest, AClipThatCannotBePlayedEndsAtOnceWithOneLogLine) {
    for (const fs::path& file : {testClip("broken.mp4"), data / "Missing.mp4"}) {
        SCOPED_TRACE(file.string());
        engine::LogCapture cap;
        int finished = 0;
        VideoPlayer::play(file, [&] { ++finished; });
        // No frame runs in between, so the callback must have been called before play returned.
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(VideoPlayer::isPlaying());
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_NE(cap.lines()[0].find(file.string()), std::string::npos);
    }
}

TEST_F(VideoPlayerTest, CancellingEndsTheClipAndASceneLoadAbandonsIt) {
    int finished = 0;
    VideoPlayer::play(testClip("test_clip.mp4"), [&] { ++finished; });
    VideoPlayer::cancel();
    EXPECT_EQ(finished, 1);
    VideoPlayer::cancel();
    EXPECT_EQ(finished, 1);

    VideoPlayer::play(testClip("test_clip.mp4"), [&] { ++finished; });
    ASSERT_TRUE(engine::Engine::get().loadSceneNow(nextScene().string()));
    // Two seconds is twice the clip's length, so a count still at 1 means the callback was
    // dropped, not merely late.
    runFor(2.0);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(VideoPlayer::isPlaying());
}

TEST_F(VideoPlayerTest, ANewClipEndsTheOneStillPlaying) {
    std::vector<int> ended;
    VideoPlayer::play(testClip("test_clip.mp4"), [&] { ended.push_back(1); });
    VideoPlayer::play(engine::assetPath("clips/Aster.mp4"), [&] { ended.push_back(2); });
    // The first callback runs inside the second play call, before any frame. The 3.1 s that follow
    // outlast the three seconds of the second clip.
    EXPECT_EQ(ended, std::vector<int>{1});
    runFor(3.1);
    EXPECT_EQ(ended, (std::vector<int>{1, 2}));
}
