// The barrier and points animations of the pieces: whatever order the triggers come in, the
// animation settles where the last one says and leaves no trigger waiting to fire later.
#include "ContentKit.h"

#include "engine/anim/Animation.h"
#include "engine/render/Render.h"
#include "rail/RkRailBarriersController.h"
#include "rail/RkRotateRailSwitch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace contenttest {
namespace {

using Ardent::RailKit::RkRailBarriersController;
using Ardent::RailKit::RkRotateRailSwitch;

// Simulated seconds per step, so 50 steps make one second of play however fast the machine runs
// the test.
constexpr double kStep = 0.02;

/// @brief A trigger, then some seconds of play.
struct Beat {
    // Handed to SetTrigger as it stands. In every sequence here the last beat waits 0.0, because
    // play adds its own settling time after the last trigger.
    const char* trigger;
    double wait;
};
// One row of a test: the label shown when it fails, the triggers in order, and the state the
// animator must end in.
struct Sequence {
    const char* what;
    std::vector<Beat> beats;
    // Besides going to isInState, this text is compared with "Down" or "Turn" to choose which pose
    // to expect. A state of another name would be held to the raised or straight pose.
    const char* settlesIn;
};

// Each test starts from a reset engine with an empty resource cache and resets the engine again
// when it ends, so placed objects and elapsed time do not carry over.
class PieceAnimations : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Engine::get().reset();
        engine::Resources::clearCache();
    }
    void TearDown() override { engine::Engine::get().reset(); }

    // Puts a copy of the piece at the origin, unrotated. A piece that does not load is recorded as
    // a failure and comes back as null, so the caller still has to stop before using it.
    static GameObject* place(const std::string& piece) {
        GameObject* t = engine::Resources::loadTemplate(std::string(kPieceFolder) + "/" + piece);
        EXPECT_NE(t, nullptr) << piece;
        return t ? engine::instantiate(t, Vec3(0.0f), engine::Quat(1, 0, 0, 0)) : nullptr;
    }
    // Sets each trigger and lets its wait pass before the next, so a wait shorter than a swing
    // makes the next trigger arrive in mid-movement.
    static void play(engine::Animator* a, const Sequence& s) {
        for (const Beat& b : s.beats) {
            a->SetTrigger(b.trigger);
            engine::Engine::get().runFor(b.wait, kStep);
        }
        engine::Engine::get().runFor(3.0, kStep); // long enough for any swing to finish
    }
    // Signed angle in degrees of a local rotation about one axis (-180..180).
    static float angle(GameObject* g, int axis) {
        // Angles above 180 are folded to the negative side: 290 becomes -70, which lets a raised
        // arm be tested as "less than -60". Axes 0, 1 and 2 are x, y and z.
        float a = g->transform().localEulerAngles()[axis];
        return a > 180.0f ? a - 360.0f : a;
    }
};

// Each row runs on a newly placed crossing after a reset, so it starts with the arms up whatever
// the row before it did.
TEST_F(PieceAnimations, BarrierArmsSettleUpOrDownAsTheLastTriggerSays) {
    // The short 0.5 s waits send the opposite trigger before the swing is over; the 2.0 s waits
    // let the arm come down first. Rows that repeat a trigger ask for a state the arm already has.
    const Sequence sequences[] = {
        {"lowered", {{"goDown", 0.0}}, "Down"},
        {"raised at once while lowering", {{"goDown", 0.5}, {"goUp", 0.0}}, "Up"},
        {"lowered twice", {{"goDown", 2.0}, {"goDown", 0.0}}, "Down"},
        {"raised while up", {{"goUp", 0.0}}, "Up"},
        {"lowered, raised, lowered while raising", {{"goDown", 2.0}, {"goUp", 0.5}, {"goDown", 0.0}}, "Down"},
        {"lowered then raised", {{"goDown", 2.0}, {"goUp", 0.0}}, "Up"},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.what);
        engine::Engine::get().reset();
        GameObject* block = place("railLevelCrossingH");
        ASSERT_NE(block, nullptr);
        auto* bc = block->getComponent<RkRailBarriersController>();
        ASSERT_TRUE(bc && bc->barrierAnim_1);
        engine::Engine::get().frame(kStep);
        // Only the first of the two barriers is followed here; the next test looks at both.
        engine::Animator* a = bc->barrierAnim_1.get();
        GameObject* arm = a->gameObject()->transform().find("arm");
        ASSERT_NE(arm, nullptr);
        EXPECT_TRUE(a->isInState("Up")) << "the road is open until a train comes";
        EXPECT_LT(angle(arm, 2), -60.0f);
        play(a, s);
        EXPECT_TRUE(a->isInState(s.settlesIn)) << a->currentStateName();
        // Matters most in rows such as "lowered twice", where the last trigger asks for no change
        // of state and could stay set.
        EXPECT_FALSE(a->isTriggerSet(RkRailBarriersController::kTriggerGoDown));
        EXPECT_FALSE(a->isTriggerSet(RkRailBarriersController::kTriggerGoUp));
        // The arm's angle is checked as well as the state, since the state's name alone does not
        // show that the clip moved the arm.
        if (std::string(s.settlesIn) == "Down") {
            EXPECT_NEAR(angle(arm, 2), 0.0f, 0.5f) << "the arm lies across the road";
        } else {
            EXPECT_LT(angle(arm, 2), -60.0f) << "the arm stands up";
        }
    }
}

// Only the lowering is asked for. The controller has to raise both arms by itself, with no second
// call from the test.
TEST_F(PieceAnimations, BarriersComeDownForATrainAndGoUpAgain) {
    GameObject* block = place("railLevelCrossingV");
    ASSERT_NE(block, nullptr);
    auto* bc = block->getComponent<RkRailBarriersController>();
    ASSERT_NE(bc, nullptr);
    engine::Engine::get().frame(kStep);
    bc->animateBarrier(false);
    // Two seconds are enough to swing down and still short of the 3 s after which the arms are
    // raised.
    engine::Engine::get().runFor(2.0, kStep);
    EXPECT_TRUE(bc->barrierAnim_1->isInState("Down"));
    EXPECT_TRUE(bc->barrierAnim_2->isInState("Down"));
    // This brings the total to 5 s, half a second more than the 3 s wait and the 1.5 s swing need
    // together.
    engine::Engine::get().runFor(3.0, kStep); // raised after 3 s, swung up in 1.5 s
    EXPECT_TRUE(bc->barrierAnim_1->isInState("Up"));
    EXPECT_TRUE(bc->barrierAnim_2->isInState("Up"));
}

TEST_F(PieceAnimations, PointsSettleStraightOrTurnedAndTheirLampShowsWhich) {
    const Sequence sequences[] = {
        {"turned", {{"goTurn", 0.0}}, "Turn"},
        {"turned and straightened at once", {{"goTurn", 0.2}, {"goStraight", 0.0}}, "Straight"},
        {"straightened while straight", {{"goStraight", 0.0}}, "Straight"},
        {"turned twice", {{"goTurn", 1.0}, {"goTurn", 0.0}}, "Turn"},
        {"turned, straightened, turned", {{"goTurn", 1.0}, {"goStraight", 1.0}, {"goTurn", 0.0}}, "Turn"},
    };
    // Every sequence runs on every switch type, which makes 4 x 5 = 20 separate placements, each
    // after its own reset.
    for (int type = 0; type < 4; ++type)
        for (const Sequence& s : sequences) {
            SCOPED_TRACE(std::string(s.what) + " on railSwich_" + std::to_string(type));
            engine::Engine::get().reset();
            GameObject* block = place("railSwich_" + std::to_string(type));
            ASSERT_NE(block, nullptr);
            // The component is looked up through the block's children, and the names below are
            // paths from the object that carries it, not from the block.
            auto* sw = block->getComponentInChildren<RkRotateRailSwitch>();
            ASSERT_NE(sw, nullptr);
            engine::Engine::get().frame(kStep);
            auto* a = sw->gameObject()->getComponent<engine::Animator>();
            GameObject* blades = sw->gameObject()->transform().find("bladesFrame/blades");
            GameObject* lampStraight = sw->gameObject()->transform().find("stand/lampStraight");
            GameObject* lampTurn = sw->gameObject()->transform().find("stand/lampTurn");
            GameObject* lever = sw->gameObject()->transform().find("stand/lever");
            // Stops here if any part was renamed or moved, before the pointers are used.
            ASSERT_TRUE(a && blades && lampStraight && lampTurn && lever);
            EXPECT_TRUE(a->isInState("Straight"));
            play(a, s);
            const bool turned = std::string(s.settlesIn) == "Turn";
            EXPECT_TRUE(a->isInState(s.settlesIn)) << a->currentStateName();
            EXPECT_FALSE(a->isTriggerSet(RkRotateRailSwitch::kTriggerGoTurn));
            EXPECT_FALSE(a->isTriggerSet(RkRotateRailSwitch::kTriggerGoStraight));
            // The two lamps are compared with opposite values, so both lit or both dark fails for
            // either setting.
            EXPECT_EQ(lampTurn->activeSelf(), turned);
            EXPECT_EQ(lampStraight->activeSelf(), !turned);
            // The blades lean towards the branch the points are set for: the turn is always to the right.
            // and the stand's lever lies over to the side it was thrown to.
            if (turned) {
                // The blades turn about y and the lever about x. The lever must be past 20 degrees
                // to one side or the other, so one left upright at 0 fails in both branches.
                EXPECT_GT(angle(blades, 1), 1.0f);
                EXPECT_GT(angle(lever, 0), 20.0f);
            } else {
                EXPECT_NEAR(angle(blades, 1), 0.0f, 0.01f);
                EXPECT_LT(angle(lever, 0), -20.0f);
            }
        }
}

// Here the setting comes from the switch's own field and not from a trigger, and state, lamps and
// blades must all follow it.
TEST_F(PieceAnimations, PointsLaidSetForTheBranchShowTheBranchFromTheStart) {
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE("railSwich_" + std::to_string(type));
        engine::Engine::get().reset();
        GameObject* block = place("railSwich_" + std::to_string(type));
        ASSERT_NE(block, nullptr);
        auto* sw = block->getComponentInChildren<RkRotateRailSwitch>();
        ASSERT_NE(sw, nullptr);
        // Written after placing but before any time runs, so the switch already has this value
        // when play begins. Running a frame first would start it straight, as the test above
        // shows.
        sw->switchState = RkRotateRailSwitch::SwitchState::GoTurn;
        engine::Engine::get().runFor(1.0, kStep);
        auto* a = sw->gameObject()->getComponent<engine::Animator>();
        GameObject* blades = sw->gameObject()->transform().find("bladesFrame/blades");
        GameObject* lampTurn = sw->gameObject()->transform().find("stand/lampTurn");
        GameObject* lampStraight = sw->gameObject()->transform().find("stand/lampStraight");
        ASSERT_TRUE(a && blades && lampTurn && lampStraight);
        EXPECT_TRUE(a->isInState("Turn")) << a->currentStateName();
        EXPECT_TRUE(lampTurn->activeSelf());
        EXPECT_FALSE(lampStraight->activeSelf());
        EXPECT_GT(angle(blades, 1), 1.0f);
        // Thrown back, it goes straight as any other switch does.
        a->SetTrigger("goStraight");
        // The same 3 s that play allows for a swing to finish.
        engine::Engine::get().runFor(3.0, kStep);
        EXPECT_TRUE(a->isInState("Straight")) << a->currentStateName();
        EXPECT_NEAR(angle(blades, 1), 0.0f, 0.01f);
    }
}

} // namespace
} // namespace contenttest
