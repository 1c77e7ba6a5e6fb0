// The mileage meter on a locomotive.
#include "career/CalculateMileage.h"
#include "CareerFixture.h"

using namespace career_test;

namespace {
class Mileage : public CareerTest {};
} // namespace

TEST_F(Mileage, DistanceTimesAPointZeroFiveShowsWhileDrivingAndStandingStillAddsNothing) {
    play(3);
    frame();
    auto* meter = gsh()->player->getComponent<CalculateMileage>();
    ASSERT_NE(meter, nullptr);
    wait(1.0);
    EXPECT_FLOAT_EQ(meter->mileageCalculated, 0.0f) << "a locomotive at rest";
    // 3000 units in steps of 10: 150.
    engine::Transform& t = gsh()->player->transform();
    walker()->useRkPath = false; // hold the walker off, the test moves the locomotive
    const engine::Vec3 start = t.position();
    for (int i = 1; i <= 300; ++i) {
        t.setPosition(start + engine::Vec3{10.0f * static_cast<float>(i), 0, 0});
        // Each call adds the distance covered since the one before, here 10 units times 0.05, or
        // 0.5 a step. No frame runs in between, so the count comes from these calls alone.
        meter->FixedUpdate();
    }
    EXPECT_NEAR(meter->mileageCalculated, 150.0f, 1e-3f);
    EXPECT_EQ(textOf("GameplayCanvas/gp_3/Readouts/TextMileage"), "150");
    // With no move since the last call nothing is added, so the meter counts steps and not the
    // distance from the start.
    meter->FixedUpdate();
    EXPECT_NEAR(meter->mileageCalculated, 150.0f, 1e-3f);
}

TEST_F(Mileage, DrivingTheLoopCountsWhatTheLocomotiveCovers) {
    play(3);
    boardAndClose();
    hud()->setSliderValue(1.0f);
    auto* meter = gsh()->player->getComponent<CalculateMileage>();
    // Taken after boarding, so the difference below covers the 30 seconds of driving only.
    const float before = meter->mileageCalculated;
    wait(30.0);
    // At 0.05 a unit, 5 on the meter stands for 100 units of track.
    EXPECT_GT(meter->mileageCalculated - before, 5.0f);
    EXPECT_EQ(textOf("GameplayCanvas/gp_3/Readouts/TextMileage"),
              std::to_string(static_cast<long>(std::lround(meter->mileageCalculated))));
}
