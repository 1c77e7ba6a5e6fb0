/*
 * Checks how clips are loaded and how audio sources play, pause, loop and end, with positions and
 * ends counted in engine frames of 1/60 s. SetUp writes a 0.5 s beep as a WAV file into a
 * temporary resource root, and TearDown deletes it. Where a test needs to see what the sources
 * push, such as gains or voice counts, it installs a recording backend that passes playback on to
 * a headless one. Listener volume and pause are global, so SetUp puts them back before each test.
 */
#include "engine/audio/Audio.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

using namespace engine;

namespace {

// A 16-bit PCM WAV written by hand, so the loader is checked against bytes we know.
void writeWav(const std::filesystem::path& file, int rate, int channels,
              const std::vector<float>& interleaved) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    // Copies the value as it lies in memory, which matches the little-endian order of WAV on a
    // little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // Two bytes a sample, with all channels already counted in the vector: 4000 mono samples make
    // 8000 bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 44 header bytes less 8 are 36, so
    // 8000 data bytes give 8036.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, and after it bytes per frame: 22050 Hz in stereo gives 88200 and 4.
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    // Samples must lie within -1 to 1, as a larger one would not fit into 16 bits. 0.5 is stored
    // as 16384.
    for (float s : interleaved)
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0f))));
}

std::vector<float> tone(int frames, int channels) {
    std::vector<float> v;
    // The second channel is the first with its sign turned, so channels that are swapped or merged
    // do not compare as equal.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v.push_back(0.5f * std::sin(0.05f * static_cast<float>(i)) * (c ? -1.0f : 1.0f));
    return v;
}

class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::get().reset();
        Resources::clearCache();
        AudioListener::setVolume(1.0f);
        AudioListener::setPaused(false);
        // The process id keeps test processes that run side by side from writing or deleting each
        // other's files.
        dir_ = std::filesystem::temp_directory_path() / ("sy_audio_" + std::to_string(getpid()));
        Resources::addRoot(dir_);
        // 0.5 s at 8000 Hz: 30 frames of 1/60 s.
        writeWav(dir_ / "Sounds/beep.wav", 8000, 1, tone(4000, 1));
    }
    void TearDown() override {
        // Takes out a recording backend that a test may have installed, so that it does not serve
        // the next test.
        Audio::setBackend(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            Engine::get().frame(1.0 / 60.0);
    }
    std::shared_ptr<AudioClip> beep() { return Resources::load<AudioClip>("Sounds/beep"); }
    AudioSource* source(const std::shared_ptr<AudioClip>& clip, bool loop = false) {
        GameObject* go = GameObject::create("speaker");
        auto* s = go->addComponent<AudioSource>();
        // Turned off so that sound starts only when a test asks for it; the test of playOnAwake
        // builds its own source.
        s->playOnAwake = false;
        s->clip = clip;
        s->loop = loop;
        return s;
    }
    std::filesystem::path dir_;
};

} // namespace

namespace {
// Records what the sources push, on top of the headless behaviour.
class RecordingBackend : public AudioBackend {
  public:
    // Hands out the voice ids and keeps the playback state; its ids are also the keys of gains and
    // live.
    std::unique_ptr<AudioBackend> inner = makeHeadlessAudioBackend();
    std::map<VoiceId, float> gains;
    // Outside the range of 0 to 1 that the master volume is clamped to, so it stands for "nothing
    // pushed yet".
    float master = -1;
    int created = 0, destroyed = 0;
    std::set<VoiceId> live;
    // Asks only about voices not yet given back, so the inner backend is not queried for a
    // destroyed one.
    bool anyPlaying() const {
        for (VoiceId v : live)
            if (inner->isPlaying(v)) return true;
        return false;
    }
    VoiceId createVoice(const std::shared_ptr<const AudioClip>& c) override {
        ++created;
        VoiceId v = inner->createVoice(c);
        live.insert(v);
        return v;
    }
    void destroyVoice(VoiceId v) override {
        ++destroyed;
        live.erase(v);
        inner->destroyVoice(v);
    }
    void play(VoiceId v) override { inner->play(v); }
    void stop(VoiceId v) override { inner->stop(v); }
    void pause(VoiceId v) override { inner->pause(v); }
    void resume(VoiceId v) override { inner->resume(v); }
    // Recorded but not passed on. The last value stays in the map after the voice is destroyed.
    void setGain(VoiceId v, float g) override { gains[v] = g; }
    void setPitch(VoiceId v, float p) override { inner->setPitch(v, p); }
    void setPosition(VoiceId, Vec3, float) override {}
    void setLoop(VoiceId v, bool l) override { inner->setLoop(v, l); }
    bool isFinished(VoiceId v) const override { return inner->isFinished(v); }
    bool isPlaying(VoiceId v) const override { return inner->isPlaying(v); }
    float playbackTime(VoiceId v) const override { return inner->playbackTime(v); }
    void seek(VoiceId v, float s) override { inner->seek(v, s); }
    void setMasterGain(float g) override { master = g; }
    void setAllPaused(bool p) override { inner->setAllPaused(p); }
    // Has to be passed on, or the inner voices would not move forward and no clip would finish.
    void update(float dt, float udt) override { inner->update(dt, udt); }
};
} // namespace

TEST_F(AudioTest, WavLoaderReadsLengthChannelsRateAndSamples) {
    struct Case {
        const char* name;
        int rate, channels, frames;
    };
    const Case cases[] = {
        {"mono8k", 8000, 1, 4000}, {"stereo22k", 22050, 2, 11025}, {"short", 44100, 1, 441}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> written = tone(c.frames, c.channels);
        writeWav(dir_ / "Sounds" / (std::string(c.name) + ".wav"), c.rate, c.channels, written);
        auto clip = Resources::load<AudioClip>(std::string("Sounds/") + c.name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->sampleRate, c.rate);
        EXPECT_EQ(clip->frames, c.frames);
        EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.frames) / static_cast<float>(c.rate));
        const std::vector<float>& read = clip->samples();
        ASSERT_EQ(read.size(), written.size());
        // Compares one sample in 97; the step is odd, so both channels of a stereo clip are
        // visited. The tolerance is about two steps of 16-bit sound.
        for (size_t i = 0; i < read.size(); i += 97)
            EXPECT_NEAR(read[i], written[i], 1.0f / 16000.0f) << i;
    }
}

TEST_F(AudioTest, OggClipsOfTheGameLoadWithTheirLength) {
    // SetUp does not write this clip, so it has to come from a resource root other than the
    // temporary one.
    auto horn = Resources::load<AudioClip>("Sounds/horn");
    ASSERT_TRUE(horn);
    EXPECT_NEAR(horn->length(), 1.2f, 0.01f);
    EXPECT_EQ(horn->channels, 1);
    EXPECT_EQ(horn->sampleRate, 22050);
}

TEST_F(AudioTest, AFileThatIsNoSoundIsLoggedAndNotLoaded) {
    std::filesystem::create_directories(dir_ / "Sounds");
    // The stream is a temporary, so the text is flushed and the file closed before the load below.
    std::ofstream(dir_ / "Sounds/junk.wav") << "this is not a wave file";
    LogCapture cap;
    EXPECT_FALSE(Resources::load<AudioClip>("Sounds/junk"));
    EXPECT_TRUE(cap.contains("Sounds/junk")) << (cap.lines().empty() ? "" : cap.lines()[0]);
}

TEST_F(AudioTest, ClipStopsPlayingExactlyWhenItsLengthOfGameTimeHasPassed) {
    // 0.5 s clip, frames of 1/60 s: pitch and time scale change how much clip time a frame plays.
    struct Case {
        float pitch, timeScale;
        int framesToEnd;
    };
    // The frames to the end are 30 / (pitch * timeScale): pitch 2 gives 15, and a time scale of
    // 0.5 gives 60.
    const Case cases[] = {{1.0f, 1.0f, 30}, {2.0f, 1.0f, 15}, {1.0f, 0.5f, 60}, {0.5f, 1.0f, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " scale " << c.timeScale);
        Engine::get().reset();
        AudioSource* s = source(beep());
        s->pitch = c.pitch;
        Time::setTimeScale(c.timeScale);
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        frames(c.framesToEnd - 1);
        EXPECT_TRUE(s->isPlaying());
        // The lowest value at this point is at pitch 2, where 14 frames * 2 / 60 is about 0.47.
        // One frame later the clip ends and the time goes back to 0.
        EXPECT_GT(s->time(), 0.4f);
        frames(1);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->time(), 0.0f);
    }
}

TEST_F(AudioTest, LoopingClipKeepsPlayingAndWrapsItsTime) {
    AudioSource* s = source(beep(), true);
    s->Play();
    // 5.25 s are ten rounds of 0.5 s and half of another, so the time stands at 0.25.
    Engine::get().runFor(5.25);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 1e-3f);
    s->loop = false; // the loop ends at the end of the current round
    frames(16);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, OneShotPlaysOverTheLoopAndEndsByItself) {
    auto loopClip = AudioClip::fromSamples("rumble", std::vector<float>(8000, 0.1f), 1, 8000); // 1 s
    AudioSource* s = source(loopClip, true);
    s->Play();
    // 6 frames put the 1 s loop at 0.1, and 30 more bring it to 0.6, so it does not wrap and the
    // times can be compared directly.
    frames(6);
    const float before = s->time();
    s->PlayOneShot(beep(), 0.5f);
    EXPECT_EQ(s->oneShotCount(), 1);
    EXPECT_EQ(s->clip, loopClip);
    EXPECT_NEAR(s->time(), before, 1e-6f); // the loop goes on where it was
    frames(30);
    EXPECT_EQ(s->oneShotCount(), 0);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), before + 0.5f, 1e-3f);
}

TEST_F(AudioTest, OneShotAloneCountsAsPlayingUntilItEnds) {
    // There is no main clip, so isPlaying can be true only through the one-shot.
    AudioSource* s = source(nullptr);
    s->PlayOneShot(beep());
    EXPECT_TRUE(s->isPlaying());
    frames(30);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, DeactivatingDisablingOrDestroyingStopsEverySound) {
    enum class How { Deactivate, DeactivateParent, Disable, Destroy };
    for (How how : {How::Deactivate, How::DeactivateParent, How::Disable, How::Destroy}) {
        SCOPED_TRACE(static_cast<int>(how));
        Engine::get().reset();
        auto owned = std::make_unique<RecordingBackend>();
        // For reading only: ownership goes to Audio, so the pointer must not be used once another
        // backend is set.
        RecordingBackend* rec = owned.get();
        Audio::setBackend(std::move(owned));
        GameObject* parent = GameObject::create("train");
        GameObject* go = GameObject::create("speaker", parent);
        auto* s = go->addComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = beep();
        // Neither the loop nor the 0.5 s one-shot would end by itself within the single frame run
        // below, so silence has to come from the switch.
        s->loop = true;
        s->Play();
        s->PlayOneShot(beep());
        ASSERT_TRUE(rec->anyPlaying());
        switch (how) {
        case How::Deactivate:
            go->setActive(false);
            break;
        case How::DeactivateParent:
            parent->setActive(false);
            break;
        case How::Disable:
            s->setEnabled(false);
            break;
        case How::Destroy:
            destroy(go);
            break;
        }
        frames(1);
        EXPECT_FALSE(rec->anyPlaying());
        // Only destroying must give the voices back; the other ways are asked just for silence.
        if (how == How::Destroy) {
            EXPECT_TRUE(rec->live.empty()); // voices given back
        }
    }
}

TEST_F(AudioTest, PlayOnADisabledSourceIsLoggedAndDoesNothing) {
    AudioSource* s = source(beep());
    s->setEnabled(false);
    LogCapture cap;
    s->Play();
    s->PlayOneShot(beep());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(cap.count("Can not play a disabled audio source (object 'speaker')"), 2);
}

TEST_F(AudioTest, PlayOnAwakePlaysEachTimeTheSourceBecomesActive) {
    GameObject* go = GameObject::create("holder");
    // Inactive before the source is added, so the clip can be set before the first activation.
    // playOnAwake is left at its default, which this test needs to be true.
    go->setActive(false);
    auto* s = go->addComponent<AudioSource>();
    s->clip = beep();
    s->loop = true;
    EXPECT_FALSE(s->isPlaying());
    go->setActive(true);
    EXPECT_TRUE(s->isPlaying());
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->setEnabled(true); // the locomotive's running sound comes back after a pause dialog
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, PauseHoldsTimeAndUnPauseGoesOn) {
    AudioSource* s = source(beep());
    s->Play();
    frames(12);
    s->Pause();
    const float held = s->time();
    EXPECT_FALSE(s->isPlaying());
    frames(60);
    EXPECT_FLOAT_EQ(s->time(), held);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    frames(18);
    EXPECT_FALSE(s->isPlaying()); // 12 + 18 frames: the whole clip
}

TEST_F(AudioTest, PlayRestartsFromTheBeginningAndStopRewinds) {
    AudioSource* s = source(beep());
    s->Play();
    frames(20);
    s->Play();
    EXPECT_EQ(s->time(), 0.0f);
    // Without the restart, 40 frames would have run past the 30 of the clip.
    frames(20);
    EXPECT_TRUE(s->isPlaying()); // 20 frames since the restart: not yet at the end
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioTest, ANewClipStopsTheOldOneAndAnEmptyClipSilences) {
    auto other = AudioClip::fromSamples("long", std::vector<float>(80000, 0.0f), 1, 8000);
    AudioSource* s = source(beep(), true);
    s->Play();
    s->clip = other;
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    frames(60);
    EXPECT_TRUE(s->isPlaying());
    // A time of 1 s can come only from the 10 s clip, as the beep wraps at 0.5.
    EXPECT_NEAR(s->time(), 1.0f, 1e-3f);
    s->clip = nullptr;
    s->Play();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ListenerPauseHoldsEverySound) {
    AudioSource* s = source(beep());
    s->Play();
    frames(6);
    AudioListener::setPaused(true);
    const float held = s->time();
    frames(60);
    EXPECT_FLOAT_EQ(s->time(), held);
    AudioListener::setPaused(false);
    EXPECT_TRUE(s->isPlaying());
    // 6 frames before the pause and 24 after it make up the clip's 30; the 60 held ones do not
    // count.
    frames(24);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, MasterVolumeIsClampedAndReachesTheBackend) {
    auto owned = std::make_unique<RecordingBackend>();
    RecordingBackend* rec = owned.get();
    Audio::setBackend(std::move(owned));
    const std::pair<float, float> cases[] = {{0.3f, 0.3f}, {1.7f, 1.0f}, {-0.5f, 0.0f}, {1.0f, 1.0f}};
    for (auto [set, expected] : cases) {
        AudioListener::setVolume(set);
        EXPECT_FLOAT_EQ(AudioListener::volume(), expected);
        EXPECT_FLOAT_EQ(rec->master, expected);
    }
    AudioListener::setVolume(0.25f);
    rec->master = -1;
    frames(1); // and again every frame, for a backend installed later
    EXPECT_FLOAT_EQ(rec->master, 0.25f);
}

TEST_F(AudioTest, SourceGainFollowsVolumeMuteAndOneShotScale) {
    auto owned = std::make_unique<RecordingBackend>();
    RecordingBackend* rec = owned.get();
    Audio::setBackend(std::move(owned));
    AudioSource* s = source(beep(), true);
    s->volume = 0.6f;
    s->Play();
    s->PlayOneShot(beep(), 0.5f);
    ASSERT_EQ(rec->gains.size(), 2u);
    // The map is ordered by voice id, so this relies on the loop's voice, made first, having the
    // lower id.
    auto loopGain = [&] { return rec->gains.begin()->second; };
    auto shotGain = [&] { return rec->gains.rbegin()->second; };
    EXPECT_FLOAT_EQ(loopGain(), 0.6f);
    // The one-shot's scale multiplies the source volume: 0.6 * 0.5 = 0.3. A later change of volume
    // reaches a running one-shot too, giving 0.1 * 0.5 = 0.05 below.
    EXPECT_FLOAT_EQ(shotGain(), 0.3f);
    s->volume = 0.1f; // brake sound level, as the sound manager leaves it
    frames(1);
    EXPECT_FLOAT_EQ(loopGain(), 0.1f);
    EXPECT_FLOAT_EQ(shotGain(), 0.05f);
    s->mute = true;
    frames(1);
    EXPECT_FLOAT_EQ(loopGain(), 0.0f);
    EXPECT_FLOAT_EQ(shotGain(), 0.0f);
    frames(40); // the one-shot ended: its voice is given back
    // Two voices were made and the beep's 30 frames are over, so only the loop's voice is left.
    // Muting did not keep the one-shot from running out.
    EXPECT_EQ(rec->created - rec->destroyed, 1);
}

TEST_F(AudioTest, SourcesOfAnOldBackendStartAfreshOnTheNewOne) {
    AudioSource* s = source(beep(), true);
    s->Play();
    Audio::setBackend(makeHeadlessAudioBackend());
    // The voice belonged to the backend that was replaced. Its playback is not carried over, so
    // Play has to be called again.
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, SourceFieldsLoadFromSceneData) {
    Json doc = Json::parse(R"({"objects": [{"name": "horn", "components": [{"type": "AudioSource", "fields": {
        "clip": {"asset": "Sounds/beep"}, "volume": 0.4, "pitch": 1.5, "loop": true, "playOnAwake": true,
        "mute": false, "spatialBlend": 1.0}}]}]})");
    SceneIO::loadSceneJson(doc, "audio scene", Engine::get().activeScene());
    GameObject* go = Engine::get().activeScene().roots().at(0);
    // Going inactive and active again makes playOnAwake start the sound, whether or not loading
    // already did.
    go->setActive(false);
    go->setActive(true);
    auto* s = go->getComponent<AudioSource>();
    ASSERT_TRUE(s);
    // Compares pointers: the resource cache has to hand out the same shared clip for the same
    // name.
    EXPECT_EQ(s->clip, beep());
    EXPECT_FLOAT_EQ(s->volume, 0.4f);
    EXPECT_FLOAT_EQ(s->pitch, 1.5f);
    EXPECT_TRUE(s->loop);
    EXPECT_FLOAT_EQ(s->spatialBlend, 1.0f);
    EXPECT_TRUE(s->isPlaying());
}
