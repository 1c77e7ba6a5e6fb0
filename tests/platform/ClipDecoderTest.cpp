/*
 * Checks that a clip decodes into RGBA pictures at the right times, and that a file that cannot be
 * played gives one log line and no picture. The first tests drive ClipDecoder directly: open, then
 * nextFrame with the same buffer until it returns false. The playback tests go through
 * openForPlayback, which opens the file and delivers the first picture and its time in one call.
 */
#include "platform/ffmpeg/ClipDecoder.h"
#include "engine/Log.h"
#include "platform/ProcessSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const std::string kClips = std::string(SWITCHYARD_TEST_DIR) + "/fixtures/clips/";

TEST(ClipDecoder, DecodesEveryPictureOfTheOneSecondTestClipAtItsOwnTimes) {
    platform::ClipDecoder d;
    ASSERT_TRUE(d.open(kClips + "test_clip.mp4")) << d.error();
    EXPECT_EQ(d.width(), 320);
    EXPECT_EQ(d.height(), 180);
    EXPECT_DOUBLE_EQ(d.frameRate(), 10.0);
    EXPECT_NEAR(d.duration(), 1.0, 0.01);

    std::vector<uint8_t> rgba;
    double at = -1;
    std::vector<double> times;
    std::set<uint32_t> colours;
    // A false ends the loop whether the clip ran out or decoding failed; the check of error()
    // after it tells the two apart.
    while (d.nextFrame(rgba, at)) {
        ASSERT_EQ(rgba.size(), 320u * 180u * 4u);
        times.push_back(at);
        // Looks at every 97th pixel, about 594 of the 57,600 in a picture. The step is a multiple
        // of four bytes, so i always lands on a red byte, and 97 does not divide the width of 320,
        // so the samples spread over the columns.
        for (size_t i = 0; i < rgba.size(); i += 4 * 97)
            colours.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    }
    EXPECT_TRUE(d.error().empty()) << d.error();
    ASSERT_EQ(times.size(), 10u);
    // At 10 pictures a second, picture 3 is due at 0.3 s. The fixed count of ten above also shows
    // that none was dropped or repeated at the end.
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], 0.1 * static_cast<double>(i), 1e-3) << "picture " << i;
    // A real picture, not a blank converted buffer.
    EXPECT_GT(colours.size(), 8u);
    EXPECT_FALSE(d.nextFrame(rgba, at)) << "the end stays the end";
}

TEST(ClipDecoder, ConvertsPicturesToRgbaWithOpaqueAlpha) {
    platform::ClipDecoder d;
    ASSERT_TRUE(d.open(kClips + "test_clip.mp4"));
    std::vector<uint8_t> rgba;
    double at = 0;
    ASSERT_TRUE(d.nextFrame(rgba, at));
    // Starting at 3 and stepping by 4 visits just the alpha bytes. The fatal check stops at the
    // first wrong pixel, where a plain one could report thousands.
    for (size_t i = 3; i < rgba.size(); i += 4)
        ASSERT_EQ(rgba[i], 255) << "pixel " << i / 4;
}

TEST(ClipPlayback, AClipThatCannotBePlayedIsOneLogLineAndTheGameGoesOn) {
    platform_test::ScratchDir dir;
    platform_test::writeFile(dir / "notes.mp4", "just some text, not a movie\n");
    struct Case {
        std::string file;
        const char* why;
    } cases[] = {
        {kClips + "broken.mp4", "not a video that can be decoded"},
        {(dir / "missing.mp4").string(), "the file is missing"},
        {(dir / "notes.mp4").string(), "not a video that can be decoded"},
        {dir.path().string(), "the file is missing"},
    };
    // Decoder and capture are new for each row, so neither an earlier error nor an earlier log
    // line can carry over. The last row is a folder: the path exists, yet it is reported as a
    // missing file.
    for (const Case& c : cases) {
        engine::LogCapture cap;
        platform::ClipDecoder d;
        std::vector<uint8_t> picture;
        double at = 0;
        EXPECT_FALSE(platform::openForPlayback(d, c.file, picture, at)) << c.file;
        ASSERT_EQ(cap.lines().size(), 1u) << c.file;
        EXPECT_TRUE(cap.contains("Video: cannot play " + c.file + ": " + c.why)) << cap.lines()[0];
        EXPECT_FALSE(d.nextFrame(picture, at)) << "nothing to show from " << c.file;
    }
}

TEST(ClipPlayback, OpensAGoodClipWithItsFirstPictureAndNoLogLine) {
    engine::LogCapture cap;
    platform::ClipDecoder d;
    std::vector<uint8_t> picture;
    // Starts at a value no first picture has, so a time that was never written fails the check
    // against zero.
    double at = -1;
    ASSERT_TRUE(platform::openForPlayback(d, kClips + "test_clip.mp4", picture, at));
    EXPECT_EQ(picture.size(), 320u * 180u * 4u);
    EXPECT_NEAR(at, 0.0, 1e-3);
    EXPECT_TRUE(cap.lines().empty());
}

} // namespace
