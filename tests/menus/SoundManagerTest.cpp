/*
 * Checks that one sound manager outlives scene changes, that its music, effects and jingle
 * channels play and stop independently, and that sliders, actual volumes and stored values agree.
 * Apart from one test that builds a bare manager, the tests load a scene, act through the manager
 * or a slider, and read the result from the audio sources or the store. The overall volume belongs
 * to the AudioListener and not to a channel, so the tests that change it put it back to 1.
 */
#include "menus/SoundManager_Script.h"

#include "MenusFixture.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Slider.h"

using namespace menus_test;
using engine::AudioClip;
using engine::AudioSource;
using engine::Engine;
using engine::GameObject;

namespace {

class SoundManagerTest : public MenusTest {
  protected:
    // Reads the static pointer afresh on each call, so a test sees at once when the manager has
    // changed or gone.
    SoundManager_Script* sound() { return SoundManager_Script::_instance.get(); }
    AudioSource* music() { return sound()->channel(SoundManager_Script::kMusicChannel); }
    AudioSource* effects() { return sound()->channel(SoundManager_Script::kEffectsChannel); }
    AudioSource* jingle() { return sound()->channel(SoundManager_Script::kJingleChannel); }
    std::shared_ptr<AudioClip> clip(const char* name) {
        return engine::Resources::load<AudioClip>(std::string("Sounds/") + name);
    }
    // Returns void because the ASSERT macros leave a function with a plain return.
    void loadSoundScene() {
        ASSERT_TRUE(Engine::get().loadSceneNow(fixture("SoundWithSliders.json").string()));
        ASSERT_NE(sound(), nullptr);
    }
    engine::Slider* slider(const char* name) {
        return GameObject::find(std::string("Canvas/") + name)->getComponent<engine::Slider>();
    }
    // No volume is negative, so the default of -1 tells a key that was never written from a stored
    // volume of 0.
    float stored(const char* key) { return engine::KeyValueStore::instance().getFloat(key, -1.0f); }
};

} // namespace

TEST_F(SoundManagerTest, MainMenuLoadedTwiceKeepsTheFirstManagerAndDestroysTheCopy) {
    ASSERT_TRUE(Engine::get().loadSceneNow("MainMenu"));
    SoundManager_Script* first = sound();
    ASSERT_NE(first, nullptr);
    frame();
    ASSERT_TRUE(Engine::get().loadSceneNow(fixture("Next.json").string()));
    frame();
    EXPECT_EQ(sound(), first) << "the manager survives a scene without one";
    ASSERT_TRUE(Engine::get().loadSceneNow("MainMenu"));
    frame();
    EXPECT_EQ(sound(), first);
    // The unchanged pointer alone would not rule out a second manager still alive in the scene, so
    // the instances are counted too.
    auto all = GameObject::findObjectsOfType<SoundManager_Script>();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], first);
    ASSERT_TRUE(Engine::get().loadSceneNow("MainMenu"));
    frame();
    EXPECT_EQ(GameObject::findObjectsOfType<SoundManager_Script>().size(), 1u);
    EXPECT_EQ(sound(), first);
}

TEST_F(SoundManagerTest, EachOperationWorksOnItsOwnChannel) {
    loadSoundScene();
    frame();
    auto mm = clip("menuMusic");
    sound()->playMusic_Sound(mm, 0.7f);
    EXPECT_EQ(music()->clip, mm);
    EXPECT_FLOAT_EQ(music()->volume, 0.7f);
    EXPECT_TRUE(music()->isPlaying());
    // Both gp_ calls act on the music channel, and the resume gets it playing again without being
    // handed the clip a second time.
    sound()->gp_Sound_Stop();
    EXPECT_FALSE(music()->isPlaying());
    sound()->gp_Sound_Resume();
    EXPECT_TRUE(music()->isPlaying());

    auto complete = clip("levelComplete");
    sound()->levelFail_Or_CompleteSound(complete);
    EXPECT_EQ(jingle()->clip, complete);
    EXPECT_TRUE(jingle()->isPlaying());
    EXPECT_TRUE(music()->isPlaying()) << "the jingle has its own channel";
    sound()->Stop_levelFail_Or_CompleteSound();
    EXPECT_FALSE(jingle()->isPlaying());

    auto doors = clip("doors");
    sound()->otherSfx_Sounds(doors, false);
    EXPECT_EQ(effects()->clip, doors);
    EXPECT_FALSE(effects()->loop);
    EXPECT_TRUE(effects()->isPlaying());
    sound()->otherSfx_Sounds(nullptr, false);
    EXPECT_FALSE(effects()->isPlaying()) << "an empty clip silences the effects";
    // The music has been playing since the resume, so neither stopping the jingle nor silencing
    // the effects may have touched it.
    EXPECT_TRUE(music()->isPlaying());
}

TEST_F(SoundManagerTest, AClickReplacesTheLoopingBrakeAndPlaysOnceAtTheBrakesVolume) {
    loadSoundScene();
    frame();
    sound()->otherSfx_Sounds(sound()->trainBrake, true, 0.1f);
    EXPECT_TRUE(effects()->loop);
    // Three seconds is longer than the clip, so only the loop flag can keep the channel playing.
    runFor(3.0);
    EXPECT_TRUE(effects()->isPlaying()) << "the two-second brake loops";
    sound()->buttonClickSound();
    EXPECT_EQ(effects()->clip, sound()->buttonClick);
    // The click shares the effects channel with the brake, so it has to clear the loop flag or it
    // would repeat without end. The volume is not reset: the 0.1 given for the brake still applies
    // below.
    EXPECT_FALSE(effects()->loop);
    EXPECT_FLOAT_EQ(effects()->volume, 0.1f);
    EXPECT_TRUE(effects()->isPlaying());
    runFor(0.2);
    EXPECT_FALSE(effects()->isPlaying()) << "the 0.05 s click ends by itself";
}

TEST_F(SoundManagerTest, EverySliderChangeSetsTheVolumeAndStoresIt) {
    loadSoundScene();
    frame();
    // Zero is included because silence is a valid setting that must be stored like the others. The
    // music slider gets v + 0.1, so 0.3 goes with 0.4, and a mix-up of the two sliders or keys
    // would show.
    for (float v : {0.3f, 0.55f, 0.0f}) {
        slider("VolumeSlider")->setValue(v);
        EXPECT_FLOAT_EQ(engine::AudioListener::volume(), v);
        EXPECT_FLOAT_EQ(stored("savedVolume"), v);
        slider("MusicSlider")->setValue(v + 0.1f);
        EXPECT_FLOAT_EQ(music()->volume, v + 0.1f);
        EXPECT_FLOAT_EQ(stored("savedMusicVolume"), v + 0.1f);
    }
    // The other direction: a call on the manager must move the slider as well as change the
    // volume.
    sound()->setVolume(0.8f);
    EXPECT_FLOAT_EQ(slider("VolumeSlider")->value(), 0.8f);
    EXPECT_FLOAT_EQ(stored("savedVolume"), 0.8f);
    sound()->setMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(music()->volume, 0.25f);
    EXPECT_FLOAT_EQ(slider("MusicSlider")->value(), 0.25f);
    engine::AudioListener::setVolume(1.0f);
}

TEST_F(SoundManagerTest, TheSlidersOfALaterVisitWorkThroughTheManagerThatStayed) {
    loadSoundScene();
    SoundManager_Script* first = sound();
    frame();
    // This load brings new sliders while the first manager stays, so the sliders must find the
    // surviving manager and not one that came with their own scene.
    ASSERT_TRUE(Engine::get().loadSceneNow(fixture("SoundWithSliders.json").string()));
    frame();
    ASSERT_EQ(sound(), first);
    slider("MusicSlider")->setValue(0.4f);
    EXPECT_FLOAT_EQ(music()->volume, 0.4f);
    EXPECT_FLOAT_EQ(stored("savedMusicVolume"), 0.4f);
    slider("VolumeSlider")->setValue(0.6f);
    EXPECT_FLOAT_EQ(stored("savedVolume"), 0.6f);
    engine::AudioListener::setVolume(1.0f);
}

TEST_F(SoundManagerTest, AManagerWithoutChannelsIgnoresCallsAndEngineResetForgetsIt) {
    GameObject* bare = GameObject::create("Bare");
    // Adding the component to an empty object is enough to make it the current manager, yet it has
    // no audio sources, so the calls below find no channel to work on.
    auto* s = bare->addComponent<SoundManager_Script>();
    ASSERT_EQ(sound(), s);
    EXPECT_NO_THROW({
        s->playMusic_Sound(clip("menuMusic"), 0.5f);
        s->buttonClickSound();
        s->levelFail_Or_CompleteSound(nullptr);
        s->changeVolume();
        s->changeMusic_Vol();
    });
    // The static pointer must be cleared along with the engine's objects. Otherwise a manager
    // created later could take itself for a duplicate.
    Engine::get().reset();
    EXPECT_EQ(sound(), nullptr);
}
