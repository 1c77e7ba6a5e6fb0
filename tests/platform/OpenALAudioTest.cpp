// The OpenAL backend on OpenAL Soft's silent "null" device, which plays in real time like a sound
// card; the checks below do not depend on how far it has got.
#include "platform/openal/OpenALAudio.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using platform::OpenALAudio;

// Makes a quiet tone with interleaved channels; tone(10, 1) holds 220,500 samples. The sine runs
// over the interleaved index, so the channels differ slightly, which does not matter to checks
// that look at state and not at sound. The tests ask for clips of many seconds so that a voice
// cannot finish by itself while it is being checked.
std::shared_ptr<engine::AudioClip> tone(float seconds, int channels) {
    const int rate = 22050;
    std::vector<float> s(static_cast<size_t>(seconds * rate) * static_cast<size_t>(channels));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.2f * std::sin(static_cast<float>(i) * 0.05f);
    return engine::AudioClip::fromSamples("tone", std::move(s), channels, rate);
}

class OpenALVoices : public ::testing::Test {
  protected:
    // OpenAL Soft chooses its driver from this variable, so it has to be set before the first
    // device is opened.
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }
    void SetUp() override {
        audio = OpenALAudio::open();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use audio
        // without checking it for null.
        ASSERT_TRUE(audio) << "OpenAL Soft's null device did not open";
    }
    std::unique_ptr<OpenALAudio> audio;
};

TEST_F(OpenALVoices, PlayPauseResumeAndStopFollowTheSource) {
    // Mono, stereo and six-channel clips must all go through the same changes of state.
    for (int channels : {1, 2, 6}) {
        engine::VoiceId v = audio->createVoice(tone(30, channels));
        EXPECT_FALSE(audio->isPlaying(v));
        audio->play(v);
        EXPECT_TRUE(audio->isPlaying(v)) << channels << " channels";
        audio->pause(v);
        EXPECT_FALSE(audio->isPlaying(v));
        EXPECT_FALSE(audio->isFinished(v)) << "paused is not finished";
        audio->resume(v);
        EXPECT_TRUE(audio->isPlaying(v));
        audio->stop(v);
        EXPECT_FALSE(audio->isPlaying(v));
        EXPECT_FALSE(audio->isFinished(v)) << "stopped by the game is not finished by itself";
        EXPECT_FLOAT_EQ(audio->playbackTime(v), 0.0f);
        audio->destroyVoice(v);
        // An id whose voice is gone may still be asked about and answers false.
        EXPECT_FALSE(audio->isPlaying(v));
    }
}

TEST_F(OpenALVoices, SeekingAPausedVoiceMovesItsPosition) {
    engine::VoiceId v = audio->createVoice(tone(10, 1));
    audio->play(v);
    // The device plays in real time, so the voice is paused first; otherwise the position would
    // move on between the seek and the reading.
    audio->pause(v);
    audio->seek(v, 4.0f);
    EXPECT_NEAR(audio->playbackTime(v), 4.0f, 0.01f);
    audio->seek(v, 99.0f); // past the end: held at the end
    EXPECT_LE(audio->playbackTime(v), 10.0f);
}

TEST_F(OpenALVoices, MasterVolumeIsTheListenersGainAndTheBackgroundSilencesIt) {
    // Asks OpenAL itself for the gain, not the class under test. The query works on the current
    // context, and the start value of -1 keeps a failed query from passing as silence.
    auto gain = [] {
        ALfloat g = -1;
        alGetListenerf(AL_GAIN, &g);
        return g;
    };
    audio->setMasterGain(0.25f);
    EXPECT_FLOAT_EQ(gain(), 0.25f);
    audio->setBackgroundMuted(true);
    EXPECT_FLOAT_EQ(gain(), 0.0f);
    audio->setMasterGain(0.5f); // a change while in the background waits for the window's return
    EXPECT_FLOAT_EQ(gain(), 0.0f);
    audio->setBackgroundMuted(false);
    EXPECT_FLOAT_EQ(gain(), 0.5f);
    // Gain is held to at most 1, so 3.0 reads back as 1.0.
    audio->setMasterGain(3.0f);
    EXPECT_FLOAT_EQ(gain(), 1.0f);
}

TEST_F(OpenALVoices, PausingEverythingKeepsAVoiceTheGamePausedOnPause) {
    // The three voices differ in why they are silent during the hold: a was playing, b was paused
    // by the game, and c, made later, is started in the middle of it. Only a and c may sound when
    // the hold ends.
    engine::VoiceId a = audio->createVoice(tone(30, 1)), b = audio->createVoice(tone(30, 1));
    audio->play(a);
    audio->play(b);
    audio->pause(b);
    audio->setAllPaused(true);
    EXPECT_FALSE(audio->isPlaying(a));
    engine::VoiceId c = audio->createVoice(tone(30, 1));
    audio->play(c); // started while everything is held: waits too
    EXPECT_FALSE(audio->isPlaying(c));
    audio->setAllPaused(false);
    EXPECT_TRUE(audio->isPlaying(a));
    EXPECT_TRUE(audio->isPlaying(c));
    EXPECT_FALSE(audio->isPlaying(b)) << "the game's own pause outlasts the listener's";
    audio->resume(b);
    EXPECT_TRUE(audio->isPlaying(b));
}

TEST_F(OpenALVoices, AnEmptyClipAndNoClipPlayNothing) {
    // A null clip still yields an id that the other calls accept: playing it does nothing and its
    // position reads zero.
    engine::VoiceId none = audio->createVoice(nullptr);
    audio->play(none);
    EXPECT_FALSE(audio->isPlaying(none));
    EXPECT_FLOAT_EQ(audio->playbackTime(none), 0.0f);
}

TEST_F(OpenALVoices, SourcesOfTheEnginePlayThroughIt) {
    // The move leaves the fixture's pointer empty, so from here on the device is reached through
    // the engine's reference alone.
    engine::Audio::setBackend(std::move(audio));
    engine::AudioBackend& b = engine::Audio::backend();
    engine::VoiceId v = b.createVoice(tone(5, 2));
    b.setLoop(v, true);
    b.setGain(v, 0.5f);
    // OpenAL takes no negative pitch, so the backend has to cope with this value and the voice
    // must still play.
    b.setPitch(v, -1.5f);
    b.setPosition(v, {1, 2, 3}, 1.0f);
    b.play(v);
    EXPECT_TRUE(b.isPlaying(v));
    EXPECT_FALSE(b.isFinished(v));
    b.destroyVoice(v);
    // Comes last because b must not be used once the engine's backend has been replaced.
    engine::Audio::setBackend(nullptr);
}

TEST(OpenALDevice, WithNoSoundDeviceOpenSaysSoOnceAndTheGamePlaysSilently) {
    // In this style the child process runs the test program afresh, so it does not inherit an
    // OpenAL library that earlier tests already set up with the null driver. The child exits with
    // 0 only if open failed with exactly one matching log line, and the message must also appear
    // on its error output.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            engine::LogCapture cap(true);
            auto audio = OpenALAudio::open();
            std::exit(!audio && cap.lines().size() == 1 && cap.contains("Audio: no sound device") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "Audio: no sound device; playing silently");
}

} // namespace
