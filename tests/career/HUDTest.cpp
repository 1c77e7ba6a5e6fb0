// The driving controls: the speed tick, braking and the horn.
#include "CareerFixture.h"

#include <vector>

using namespace career_test;

namespace {
// Plays short stretches of a level and reads the controls back after ticks of the HUD's speed
// routine. Slider and brake calls only set wishes and factors; a later tick moves the fraction
// slidingVal2 towards them, and the walker's speed follows as that fraction of the top speed.
// Tests therefore advance frame by frame until the tick counter changes, and in the driving tests
// board the train first.
class DrivingControls : public CareerTest {};
} // namespace

TEST_F(DrivingControls, TickWaitsShortenInSinglePrecisionAndSettleAtPointNineFive) {
    play(3);
    // The waits a float counter gives: 2, 1.95, ... 1.0000010 (still above 1), then 0.95 for ever.
    std::vector<float> waits;
    float d = 2.0f;
    // In exact arithmetic twenty steps of 0.05 would land on 1 and stop there. Float rounding
    // leaves entry 20 just above 1, so one more step is taken and entry 21 onwards stays near
    // 0.95.
    for (int i = 0; i < 24; ++i) {
        waits.push_back(d);
        if (d > 1.0f) d -= 0.05f;
    }
    ASSERT_GT(waits[20], 1.0f);
    ASSERT_NEAR(waits[21], 0.95f, 1e-5f);
    ASSERT_EQ(waits[23], waits[21]);

    // Each tick comes its wait after the one before (a routine resumes on the first frame past its wait).
    const double dt = 1.0 / 60.0;
    auto nextTick = [&] {
        const int n = hud()->ticks();
        // The cap of 600 frames, 10 s at 60 per second, ends the loop if no tick comes, so a
        // stalled routine fails a check instead of hanging.
        for (int i = 0; i < 600 && hud()->ticks() == n; ++i)
            frame();
        return engine::Engine::get().time();
    };
    double last = nextTick();
    EXPECT_NEAR(last, 4.0, 2.5 * dt) << "the first tick: 2 s to find the locomotive, then a 2 s wait";
    // Starts at 1 because waits[0], the 2 s wait, is already inside the first tick's 4 s.
    for (size_t i = 1; i < waits.size(); ++i) {
        const double at = nextTick();
        EXPECT_GE(at - last, waits[i] - 1e-4) << "tick " << i + 1;
        EXPECT_LT(at - last, waits[i] + dt + 1e-4) << "tick " << i + 1;
        last = at;
    }
    EXPECT_EQ(hud()->delayTimeForSpeed, waits.back()) << "exactly the single-precision value";
}

TEST_F(DrivingControls, ThrottleRaisesTheSpeedOneStepPerTickAndCoastsDownWhenReleased) {
    play(3); // locomotive 0: step 0.1, top speed 10
    boardAndClose();
    auto nextTick = [&] {
        const int n = hud()->ticks();
        for (int i = 0; i < 600 && hud()->ticks() == n; ++i)
            frame();
    };
    nextTick();
    EXPECT_TRUE(hud()->applyBrakesDown) << "slider at 0 and no speed: the tick sets the brake";
    EXPECT_FLOAT_EQ(walker()->speed, 0.0f);
    hud()->setSliderValue(0.25f);
    nextTick();
    EXPECT_FALSE(hud()->applyBrakesDown);
    EXPECT_FLOAT_EQ(hud()->slidingVal2, 0.1f);
    EXPECT_FLOAT_EQ(walker()->speed, 1.0f);
    // From 0.1 these two ticks give 0.2 and 0.3: at 0.2 the fraction is still under the slider's
    // 0.25, so a whole step is added.
    nextTick();
    nextTick();
    EXPECT_FLOAT_EQ(hud()->slidingVal2, 0.3f) << "it may pass the slider by one step";
    nextTick();
    EXPECT_FLOAT_EQ(hud()->slidingVal2, 0.3f - 0.1f * 10 * 0.02f) << "and settles back by the coasting step";
    hud()->setSliderValue(0.0f);
    const float before = hud()->slidingVal2;
    nextTick();
    EXPECT_FLOAT_EQ(hud()->slidingVal2, before - 0.02f) << "released without the brake it coasts down slowly";
    EXPECT_FALSE(hud()->applyBrakesDown);
}

TEST_F(DrivingControls, BrakingFromASmallFractionStopsTheTrainAndHoldsIt) {
    play(3);
    boardAndClose();
    auto nextTick = [&] {
        const int n = hud()->ticks();
        for (int i = 0; i < 600 && hud()->ticks() == n; ++i)
            frame();
    };
    nextTick();
    // Set by hand after the first tick, as a matching pair: 0.01 of the top speed 10 is 0.1. The
    // speed must be above 0 before the presses, since a press at rest leaves the braking step
    // alone.
    hud()->slidingVal2 = 0.01f;
    walker()->speed = 0.1f;
    hud()->applyBrakes_Down();
    EXPECT_FLOAT_EQ(hud()->slidingIncreaingDecresingFactorForBreak, 0.15f)
        << "a press while moving brakes harder";
    hud()->applyBrakes_Down();
    EXPECT_FLOAT_EQ(hud()->slidingIncreaingDecresingFactorForBreak, 0.2f);
    nextTick();
    EXPECT_FLOAT_EQ(hud()->slidingVal2, 0.01f - 0.2f) << "the fraction falls below 0";
    wait(0.05); // the next physics step clamps the negative speed
    EXPECT_FLOAT_EQ(walker()->speed, 0.0f);
    nextTick();
    EXPECT_FLOAT_EQ(hud()->slidingVal2, 0.01f - 0.2f) << "the tick leaves a fraction at or below 0 alone";
    EXPECT_TRUE(hud()->applyBrakesDown);
    wait(0.05);
    EXPECT_FLOAT_EQ(walker()->speed, 0.0f);
    hud()->applyBrakes_Up();
    EXPECT_FLOAT_EQ(hud()->slidingIncreaingDecresingFactorForBreak, gsh()->breakingFactor);
    EXPECT_FALSE(hud()->applyBrakesDown);
}

TEST_F(DrivingControls, BrakePressedAtRestDoesNotRaiseTheBrakingStep) {
    play(4, 3);
    boardAndClose();
    EXPECT_FLOAT_EQ(walker()->speed, 0.0f);
    // Opened while the train stands still, so the press has a throttle to close but no motion to
    // brake.
    hud()->setSliderValue(0.6f);
    hud()->applyBrakes_Down();
    EXPECT_FLOAT_EQ(hud()->sliderValue(), 0.0f) << "the brake closes the throttle";
    EXPECT_FLOAT_EQ(hud()->slidingIncreaingDecresingFactorForBreak, 0.05f);
}

TEST_F(DrivingControls, InABusLevelTheTickChangesNoSpeed) {
    play(12);
    wait(8.0);
    EXPECT_GT(hud()->ticks(), 1);
    EXPECT_EQ(gsh()->player.get(), nullptr) << "no locomotive in a bus level";
    EXPECT_FALSE(gsh()->trainStarted);
}
