/*
 * Checks which clip the splash picks from its flags, and that the next scene opens when the clip
 * ends, cannot be played, is cut short by a touch or was never chosen. Where a test must decide
 * itself when playback ends, it puts a recording backend in place of the engine's; the others let
 * the engine's own playback run on simulated time.
 */
#include "menus/SplashVideo.h"

#include "MenusFixture.h"
#include "engine/input/Input.h"
#include "engine/video/VideoPlayer.h"

using namespace menus_test;
using engine::Engine;

namespace {

// Remembers what it was asked to play and finishes only when told.
class RecordingVideo : public engine::VideoBackend {
  public:
    std::vector<fs::path> played;
    std::function<void()> finished;
    void play(const fs::path& file, std::function<void()> f) override {
        played.push_back(file);
        finished = std::move(f);
    }
    void cancel() override { end(); }
    // A pending callback is what counts as playing, so there is no separate flag to keep in step.
    bool isPlaying() const override { return static_cast<bool>(finished); }
    // Drops the callback without calling it, whereas cancel() runs it as if the clip had ended.
    void abandon() override { finished = nullptr; }
    void end() {
        // The callback is moved out and the member cleared before the call, so a callback that
        // starts another clip does not have its new callback wiped. A second end() does nothing.
        auto f = std::move(finished);
        finished = nullptr;
        if (f) f();
    }
};

class SplashVideoTest : public MenusTest {
  protected:
    RecordingVideo video;
    void useRecorder() { engine::VideoPlayer::setBackend(&video); }
    void TearDown() override {
        // The backend points at a member of this fixture, so it is detached before the engine is
        // reset and before the fixture goes away.
        engine::VideoPlayer::setBackend(nullptr);
        MenusTest::TearDown();
    }
    void splashThenNext(const char* splash) {
        // The order matters: the splash takes index 0 and the scene it must open takes index 1.
        Engine::get().setBuildList({fixture(splash).string(), fixture("Next.json").string()});
        ASSERT_TRUE(Engine::get().loadSceneNow(0));
    }
    std::string scene() { return Engine::get().activeScene().name(); }
};

} // namespace

TEST_F(SplashVideoTest, TheFirstFlagInBrandOrderPicksTheClip) {
    struct Case {
        bool aster, brume, cobalt, drift, ember;
        const char* clip;
    } cases[] = {
        {true, false, false, false, true, "Aster.mp4"},  {false, true, false, true, true, "Brume.mp4"},
        {false, false, true, true, false, "Cobalt.mp4"}, {false, false, false, true, true, "Drift.mp4"},
        {false, false, false, false, true, "Ember.mp4"}, {false, false, false, false, false, ""},
    };
    // Several rows set more than one flag to prove the order: with brume, drift and ember all set,
    // Brume.mp4 must win. With none set the answer is empty.
    for (const Case& c : cases) {
        SplashVideo s;
        s.asterSplash = c.aster;
        s.brumeSplash = c.brume;
        s.cobaltSplash = c.cobalt;
        s.driftSplash = c.drift;
        s.emberSplash = c.ember;
        EXPECT_EQ(s.chosenClip(), c.clip);
    }
}

TEST_F(SplashVideoTest, PlaysAsterOverEmberAndOpensSceneOneWhenTheClipEnds) {
    useRecorder();
    splashThenNext("SplashAsterAndEmber.json");
    frame();
    ASSERT_EQ(video.played.size(), 1u);
    EXPECT_EQ(video.played[0], engine::assetPath("clips/Aster.mp4"));
    runFor(5.0);
    EXPECT_EQ(scene(), "SplashAsterAndEmber") << "the splash waits for the clip";
    video.end();
    frame();
    EXPECT_EQ(scene(), "Next");
}

TEST_F(SplashVideoTest, AMissingClipFileGoesOnToSceneOne) {
    fs::path assets = data / "assets";
    fs::create_directories(assets / "clips");
    // The new root has a clips folder with nothing in it, so the clip cannot be found. The scenes
    // still load because their paths come from the test directory.
    engine::setAssetRoot(assets);
    engine::LogCapture cap;
    splashThenNext("SplashAsterAndEmber.json");
    frame();
    EXPECT_EQ(scene(), "Next");
    EXPECT_EQ(cap.count("Video: cannot play " + (assets / "clips/Aster.mp4").string()), 1);
}

TEST_F(SplashVideoTest, WithNoFlagSceneOneOpensAtOnce) {
    useRecorder();
    splashThenNext("SplashNoFlag.json");
    frame();
    EXPECT_TRUE(video.played.empty());
    EXPECT_EQ(scene(), "Next");
}

TEST_F(SplashVideoTest, HeadlessTheShippedClipRunsItsThreeSecondsThenSceneOne) {
    splashThenNext("SplashAsterAndEmber.json");
    // The two waits bracket the clip's length: at 2.9 s the splash must still be there, at 3.1 s
    // it must be gone.
    runFor(2.9);
    EXPECT_EQ(scene(), "SplashAsterAndEmber");
    runFor(0.2);
    EXPECT_EQ(scene(), "Next");
}

TEST_F(SplashVideoTest, ATouchCutsTheClipShort) {
    splashThenNext("SplashAsterAndEmber.json");
    // Half a second is far short of the three-second clip, so only the touch can explain the
    // change of scene.
    runFor(0.5);
    engine::Input::pushPointer(engine::PointerAction::Down, {400, 300});
    frame();
    frame();
    EXPECT_EQ(scene(), "Next");
}

TEST_F(SplashVideoTest, TheShippedSplashSceneIsBuildIndexZeroAndOpensTheMainMenu) {
    // SetUp left the build list empty, and index 0 then leads to the shipped splash scene.
    ASSERT_TRUE(Engine::get().loadSceneNow(0));
    EXPECT_EQ(scene(), "Splash");
    EXPECT_EQ(Engine::get().activeScene().buildIndex(), 0);
    auto* splash = engine::GameObject::find("Splash")->getComponent<SplashVideo>();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->chosenClip(), "Aster.mp4");
    runFor(3.2);
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_EQ(Engine::get().activeScene().buildIndex(), 1);
}
