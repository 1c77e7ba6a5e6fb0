/*
 * Drives clips through the clip player in frames of 1/60 s and checks pose, events and play state
 * after a counted number of frames. The fixture resets the engine and the resource cache, then
 * builds a scenery object whose player stays disabled until the test enables it. One test leaves
 * the player out and applies a clip built from JSON straight to an object. The expected numbers
 * lean on the fixture data: the cutscene clip moves x from 0 to 10 in 120 frames, and the blink
 * clip loops every 0.5 s.
 */
#include "engine/anim/Animation.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Takes colours through a declared "color" field and records the events of the clip player.
class ClipPlayerProbe : public Component {
  public:
    Color color;
    int doorEnabled = 0;
    std::vector<float> pulses;
    void doorEnabler() { ++doorEnabled; }
    void pulse(float f) { pulses.push_back(f); }
    // The strings are the names by which clip data reaches this component, so they must go on
    // matching the fixtures even if a member is renamed.
    static void declare(TypeBuilder<ClipPlayerProbe>& t) {
        t.field("color", &ClipPlayerProbe::color);
        t.handler("doorEnabler", &ClipPlayerProbe::doorEnabler).handler("pulse", &ClipPlayerProbe::pulse);
    }
};
SY_COMPONENT(ClipPlayerProbe);

// A component whose colour goes through a registered setter rather than a field.
class TintedPanel : public Component {
  public:
    Color color;
    std::vector<Color> viaSetter;
    static void declare(TypeBuilder<TintedPanel>& t) { t.field("color", &TintedPanel::color); }
};
SY_COMPONENT(TintedPanel);

class AnimationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::get().reset();
        Resources::clearCache();
        Resources::addRoot(SWITCHYARD_TEST_DIR "/engine/fixtures");
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            Engine::get().frame(1.0 / 60.0);
    }
    // The scenery's clip player, disabled in the scene until the loading screen closes.
    std::pair<GameObject*, Animation*> scenery(const char* clip = "anim/cutscene") {
        GameObject* go = GameObject::create("scenery");
        go->addComponent<ClipPlayerProbe>();
        auto* a = go->addComponent<Animation>();
        a->setEnabled(false);
        a->clip = Resources::load<AnimationClip>(clip);
        // A function that returns a value can not use ASSERT, so a missing clip is noted here and
        // the test goes on.
        EXPECT_TRUE(a->clip);
        return {go, a};
    }
};

} // namespace

TEST_F(AnimationTest, PlaysOnlyWhileEnabledAndFromTheStartEachTime) {
    auto [go, a] = scenery();
    frames(30);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(go->transform().localPosition().x, 0.0f);
    a->setEnabled(true);
    // Enabling starts play at once, before a frame has run.
    EXPECT_TRUE(a->isPlaying());
    frames(60);
    EXPECT_NEAR(go->transform().localPosition().x, 5.0f, 1e-3f);
    a->setEnabled(false); // holds where it is
    frames(30);
    EXPECT_NEAR(go->transform().localPosition().x, 5.0f, 1e-3f);
    a->setEnabled(true);
    // One frame of 120 puts x at 10 / 120, about 0.083; going on from the held pose would give
    // about 5.083.
    frames(1);
    EXPECT_NEAR(go->transform().localPosition().x, 10.0f / 120.0f, 1e-3f); // started over
}

TEST_F(AnimationTest, ClipThatDoesNotLoopStopsAtItsEndCallsItsEventOnceAndHoldsThePose) {
    auto [go, a] = scenery();
    auto* probe = go->getComponent<ClipPlayerProbe>();
    a->setEnabled(true);
    // The clip lasts 2 s, so frame 119 is the last one before its end, and frame 120 both calls
    // the event and stops the player.
    frames(119);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(probe->doorEnabled, 0);
    frames(1);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(probe->doorEnabled, 1);
    frames(120);
    EXPECT_EQ(probe->doorEnabled, 1);
    EXPECT_NEAR(go->transform().localPosition().x, 10.0f, 1e-4f);
}

TEST_F(AnimationTest, ColourTrackReachesTheDeclaredColorField) {
    auto [go, a] = scenery();
    a->setEnabled(true);
    frames(60);
    Color c = go->getComponent<ClipPlayerProbe>()->color;
    EXPECT_NEAR(c.r, 0.5f, 1e-3f);
    EXPECT_NEAR(c.g, 0.5f, 1e-3f);
    EXPECT_NEAR(c.b, 0.5f, 1e-3f);
    EXPECT_NEAR(c.a, 1.0f, 1e-6f);
}

TEST_F(AnimationTest, RegisteredColourSetterTakesPrecedenceOverTheField) {
    registerColorSetter("TintedPanel", [](Component* c, const Color& col) {
        static_cast<TintedPanel*>(c)->viaSetter.push_back(col);
    });
    auto clip = AnimationClip::fromJson(Json::parse(R"({"length": 1, "tracks": [
        {"property": "color", "component": "TintedPanel", "keys": [[0, "#ff0000"], [1, "#0000ff"]]}]})"),
                                        "tint");
    GameObject* go = GameObject::create("panel");
    auto* probe = go->addComponent<ClipPlayerProbe>(); // first with a colour, but not the one named
    auto* panel = go->addComponent<TintedPanel>();
    // Time 0.5 is halfway from #ff0000 to #0000ff, which gives red 0.5 and blue 0.5.
    clip->apply(go, 0.5f);
    ASSERT_EQ(panel->viaSetter.size(), 1u);
    EXPECT_NEAR(panel->viaSetter[0].r, 0.5f, 1e-3f);
    EXPECT_NEAR(panel->viaSetter[0].b, 0.5f, 1e-3f);
    // Both fields must keep the default colour: the panel's because the setter replaces the write,
    // the probe's because the track names another component.
    EXPECT_EQ(panel->color, Color{});
    EXPECT_EQ(probe->color, Color{});
}

TEST_F(AnimationTest, LoopingClipKeepsPlayingAndCallsItsEventEveryRound) {
    auto [go, a] = scenery("anim/blink");
    auto* probe = go->getComponent<ClipPlayerProbe>();
    a->setEnabled(true);
    frames(150); // 2.5 s: five rounds of 0.5 s, event at 0.25 in each
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(probe->pulses, std::vector<float>(5, 1.5f));
    frames(15); // a quarter round on: the peak of the pulse
    EXPECT_NEAR(go->transform().localScale().x, 2.0f, 1e-3f);
}

TEST_F(AnimationTest, StopHoldsThePoseAndPlayStartsOver) {
    auto [go, a] = scenery();
    a->setEnabled(true);
    frames(60);
    a->Stop();
    EXPECT_FALSE(a->isPlaying());
    frames(60);
    EXPECT_NEAR(go->transform().localPosition().x, 5.0f, 1e-3f);
    a->Play();
    // Starting over, 60 frames lead to x 5 again; going on from 5 would have reached 10 and
    // stopped the player.
    frames(60);
    EXPECT_NEAR(go->transform().localPosition().x, 5.0f, 1e-3f);
    EXPECT_TRUE(a->isPlaying());
}

TEST_F(AnimationTest, TimeScaleOfOneTenMillionthHoldsTheClip) {
    auto [go, a] = scenery();
    Time::setTimeScale(1e-7f);
    a->setEnabled(true);
    // 10 s at this scale are 1e-6 s of clip time, so x moves by about 5e-6, far below the limit.
    Engine::get().runFor(10.0);
    EXPECT_LT(go->transform().localPosition().x, 1e-4f);
    EXPECT_TRUE(a->isPlaying());
}

TEST_F(AnimationTest, PlayerWithoutAutomaticPlayWaitsForPlay) {
    auto [go, a] = scenery();
    // Set before enabling, since enabling is what would start play.
    a->playAutomatically = false;
    a->setEnabled(true);
    frames(30);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(go->transform().localPosition().x, 0.0f);
    a->Play();
    // Only the frames after Play count: 30 of 120 give 2.5, while counting the 30 waiting frames
    // as well would give 5.
    frames(30);
    EXPECT_NEAR(go->transform().localPosition().x, 2.5f, 1e-3f);
}
