/*
 * Runs Tween through real engine frames and checks where objects stand, when callbacks fire and
 * what cancels a move. The fixture resets the engine before each test, and frames() advances it by
 * sixtieths of a second, so frame counts translate directly into tween time. The last test calls
 * the easing function on its own, without any frames.
 */
#include "engine/Engine.h"
#include "engine/anim/Tween.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
class AnimTweenTest : public ::testing::Test {
  protected:
    void SetUp() override { Engine::get().reset(); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            Engine::get().frame(1.0 / 60.0);
    }
};
} // namespace

TEST_F(AnimTweenTest, MoveReachesItsTargetExactlyAtTheEndAndThenCallsBack) {
    GameObject* cam = GameObject::create("menuCamera");
    cam->transform().setPosition({1, 2, 3});
    const Vec3 target{-7.3f, 4.1f, 19.9f};
    int done = 0;
    Tween::moveTo(cam, target, 2.0f, Ease::InOutSine, [&] { ++done; });
    // Two seconds are 120 frames, so after 119 the move is one frame short. The next one must land
    // on the target, fire the callback and end the tween.
    frames(119);
    EXPECT_NE(cam->transform().position(), target);
    EXPECT_TRUE(Tween::isTweening(cam));
    EXPECT_EQ(done, 0);
    frames(1);
    EXPECT_EQ(cam->transform().position(), target); // exactly, not nearly
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Tween::isTweening(cam));
    // Runs on past the end to show that the callback does not fire a second time.
    frames(30);
    EXPECT_EQ(done, 1);
}

TEST_F(AnimTweenTest, LinearMoveIsHalfWayAtHalfTime) {
    GameObject* go = GameObject::create("box");
    Tween::moveTo(go, {10, 0, -4}, 1.0f);
    // 30 frames are half of the one second: x goes from 0 to 5 of 10, z from 0 to -2 of -4.
    frames(30);
    EXPECT_NEAR(go->transform().position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(go->transform().position().z, -2.0f, 1e-4f);
}

TEST_F(AnimTweenTest, ALaterMoveOfTheSameObjectCancelsTheEarlierOne) {
    GameObject* cam = GameObject::create("menuCamera");
    GameObject* other = GameObject::create("other");
    int first = 0, second = 0, third = 0;
    Tween::moveTo(cam, {10, 0, 0}, 2.0f, Ease::Linear, [&] { ++first; });
    Tween::moveTo(other, {0, 5, 0}, 1.0f, Ease::Linear, [&] { ++third; });
    frames(60);
    // After 60 of its 120 frames the first move stands at x = 5. The new one runs from (5,0,0) to
    // (0,0,10) in 60 frames, so 30 frames later x is 2.5 and z is 5.
    Tween::moveTo(cam, {0, 0, 10}, 1.0f, Ease::Linear, [&] { ++second; }); // from where it stands
    frames(30);
    EXPECT_NEAR(cam->transform().position().x, 2.5f, 1e-3f);
    EXPECT_NEAR(cam->transform().position().z, 5.0f, 1e-3f);
    // This brings the total to 150 frames, past the 120 at which the first move would have ended,
    // so its callback would have shown by now.
    frames(60);
    EXPECT_EQ(cam->transform().position(), Vec3(0, 0, 10));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 1); // another object's tween is left alone
    EXPECT_EQ(other->transform().position(), Vec3(0, 5, 0));
}

TEST_F(AnimTweenTest, MoveFollowsScaledTime) {
    GameObject* go = GameObject::create("box");
    // Five seconds at this scale are 5e-7 s of tween time, about 5e-6 units of the 10, well under
    // the limit checked.
    Time::setTimeScale(1e-7f);
    Tween::moveTo(go, {10, 0, 0}, 1.0f);
    Engine::get().runFor(5.0);
    EXPECT_LT(go->transform().position().x, 1e-4f);
    Time::setTimeScale(0.5f);
    // Two seconds at half speed make up the full second the move needs.
    Engine::get().runFor(2.0);
    EXPECT_EQ(go->transform().position(), Vec3(10, 0, 0));
}

TEST_F(AnimTweenTest, ZeroSecondsMovesAtOnceAndCallsBack) {
    GameObject* go = GameObject::create("box");
    int done = 0;
    Tween::moveTo(go, {3, 3, 3}, 0.0f, Ease::Linear, [&] { ++done; });
    // No frame has run yet, so both the position and the callback must be settled inside moveTo
    // itself.
    EXPECT_EQ(go->transform().position(), Vec3(3, 3, 3));
    EXPECT_EQ(done, 1);
}

TEST_F(AnimTweenTest, MoveOfAChildSetsItsWorldPosition) {
    GameObject* parent = GameObject::create("rig");
    parent->transform().setPosition({100, 0, 0});
    GameObject* cam = GameObject::create("cam", parent);
    Tween::moveTo(cam, {0, 0, 0}, 0.5f);
    frames(30);
    EXPECT_EQ(cam->transform().position(), Vec3(0, 0, 0));
    // The target is a world position: with the parent at x = 100, world 0 is local -100.
    EXPECT_EQ(cam->transform().localPosition(), Vec3(-100, 0, 0));
}

TEST_F(AnimTweenTest, DestroyedObjectDropsItsTweenWithoutCallingBack) {
    GameObject* go = GameObject::create("box");
    int done = 0;
    Tween::moveTo(go, {1, 0, 0}, 1.0f, Ease::Linear, [&] { ++done; });
    destroy(go);
    // 90 frames outlast the 60 the move would have taken, so a tween still alive would have called
    // back.
    frames(90);
    EXPECT_EQ(done, 0);
}

TEST_F(AnimTweenTest, CallbackCanStartTheNextMove) {
    GameObject* go = GameObject::create("box");
    // The callback starts a tween on the very object whose tween is just ending. Finishing the old
    // one must not remove the new one, which isTweening() checks at frame 30, when the first half
    // second is over.
    Tween::moveTo(go, {1, 0, 0}, 0.5f, Ease::Linear, [go] { Tween::moveTo(go, {1, 1, 0}, 0.5f); });
    frames(30);
    EXPECT_TRUE(Tween::isTweening(go));
    frames(30);
    EXPECT_EQ(go->transform().position(), Vec3(1, 1, 0));
}

TEST_F(AnimTweenTest, EasesRunFromZeroToOneThroughTheirMidpoint) {
    struct Case {
        Ease ease;
        float mid;
    };
    // The midpoints follow from the curves at t = 0.5: InQuad 0.5² = 0.25, OutQuad 1 - 0.5² =
    // 0.75, OutCubic 1 - 0.5³ = 0.875. The InOut curves are symmetric and pass through 0.5.
    const Case cases[] = {{Ease::Linear, 0.5f},    {Ease::InQuad, 0.25f},   {Ease::OutQuad, 0.75f},
                          {Ease::InOutQuad, 0.5f}, {Ease::InOutSine, 0.5f}, {Ease::OutCubic, 0.875f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_FLOAT_EQ(Tween::ease(c.ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(Tween::ease(c.ease, 1.0f), 1.0f);
        EXPECT_NEAR(Tween::ease(c.ease, 0.5f), c.mid, 1e-6f);
        // Sampled in steps of 0.05, a curve may stand still but must not run backwards.
        float last = 0;
        for (int i = 1; i <= 20; ++i) {
            float v = Tween::ease(c.ease, static_cast<float>(i) / 20.0f);
            EXPECT_GE(v, last);
            last = v;
        }
    }
}
