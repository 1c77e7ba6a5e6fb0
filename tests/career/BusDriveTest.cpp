// The bus of the bus levels, driven as a player drives it.
#include "career/BusDrive.h"
#include "CareerFixture.h"
#include "career/BusRoute.h"

#include <cmath>

using namespace career_test;

namespace {

class Bus : public CareerTest {
  protected:
    BusDrive* bus() { return gsh()->Bus->getComponent<BusDrive>(); }
    BusRoute* route() {
        return gsh()
            ->totalLevels[static_cast<size_t>(gsh()->selectedLevel_Prefs)]
            ->getComponentInChildren<BusRoute>(true);
    }
    float offRoad() {
        engine::Vec3 c;
        const engine::Vec3 p = gsh()->Bus->transform().position();
        EXPECT_TRUE(route()->nearest(p, c));
        return std::hypot(p.x - c.x, p.z - c.z);
    }
    /// A driver who steers toward the road a little ahead and holds about `cruise`; returns the distance
    /// covered.
    float driveAlong(double seconds, float cruise) {
        BusDrive* b = bus();
        float travelled = 0.0f;
        engine::Vec3 last = gsh()->Bus->transform().position();
        const double until = engine::Engine::get().time() + seconds;
        while (engine::Engine::get().time() < until) {
            const engine::Vec3 p = gsh()->Bus->transform().position();
            const float h = b->heading * 3.14159265f / 180.0f;
            engine::Vec3 target;
            route()->nearest(p + engine::Vec3{std::sin(h), 0, std::cos(h)} * 12.0f, target);
            const engine::Vec3 to = target - p;
            float want = std::atan2(to.x, to.z) * 180.0f / 3.14159265f - b->heading;
            while (want > 180)
                want -= 360;
            while (want < -180)
                want += 360;
            b->setAnalog(b->speed < cruise ? 1.0f : 0.0f, 0.0f, std::clamp(want / 20.0f, -1.0f, 1.0f));
            frame();
            travelled += glm::distance(last, gsh()->Bus->transform().position());
            last = gsh()->Bus->transform().position();
        }
        b->setAnalog(0, 0, 0);
        return travelled;
    }
};

} // namespace

TEST_F(Bus, StandsAtTheStartOfItsRoadOnlyInBusLevels) {
    play(5);
    frame();
    engine::GameObject* spawn = gsh()->totalLevels[5]->transform().child(2);
    const engine::Vec3 p = gsh()->Bus->transform().position();
    EXPECT_NEAR(p.x, spawn->transform().position().x, 1e-3);
    EXPECT_NEAR(p.z, spawn->transform().position().z, 1e-3);
    EXPECT_LT(offRoad(), 0.5f);
    play(3);
    frame();
    EXPECT_FALSE(gsh()->Bus->activeSelf()) << "no bus in a train level";
}

TEST_F(Bus, ThrottlePullsToTheTopSpeedAndTheBrakeStopsThenBacksUp) {
    play(5);
    frame();
    BusDrive* b = bus();
    b->gasDown();
    wait(1.0);
    EXPECT_GT(b->speed, 2.0f);
    b->gasUp();
    driveAlong(40.0, 100.0f); // throttle held all the way, steering along the road
    EXPECT_LE(b->speed, b->topSpeed);
    EXPECT_GT(b->speed, 0.7f * b->topSpeed) << "the pull fades toward the top speed";
    const float coasting = b->speed;
    wait(1.0);
    EXPECT_LT(b->speed, coasting) << "rolling resistance and drag slow it";
    EXPECT_GT(b->speed, coasting - 2.0f);
    b->brakeDown();
    wait(3.0);
    EXPECT_FLOAT_EQ(b->speed, 0.0f) << "the brake stops the bus and does not turn it round";
    b->brakeUp();
    frame();
    b->brakeDown();
    wait(3.0);
    EXPECT_LT(b->speed, 0.0f) << "pressed again at a standstill it backs up";
    EXPECT_GE(b->speed, -b->reverseSpeed);
}

TEST_F(Bus, SteeringLockShrinksWithSpeed) {
    play(5);
    frame();
    BusDrive* b = bus();
    const float speeds[] = {0, 4, 9, 16};
    float last = 1e9f;
    for (float v : speeds) {
        EXPECT_LT(b->lockAt(v), last + 1e-6f);
        last = b->lockAt(v);
    }
    EXPECT_FLOAT_EQ(b->lockAt(b->lockFade), b->maxLock / 2);
    EXPECT_FLOAT_EQ(b->lockAt(-4), b->lockAt(4));
}

TEST_F(Bus, TurnsTowardTheHeldSideAndNeverLeavesTheRoad) {
    for (int level : {2, 5, 9, 12, 14}) {
        SCOPED_TRACE("level " + std::to_string(level));
        play(level);
        frame();
        BusDrive* b = bus();
        const float h0 = b->heading;
        b->gasDown();
        b->steerRightDown();
        float worst = 0.0f;
        for (int i = 0; i < 600; ++i) {
            frame();
            worst = std::max(worst, offRoad());
        }
        EXPECT_GT(b->heading, h0) << "right turns clockwise seen from above";
        b->steerRightUp();
        b->steerLeftDown();
        for (int i = 0; i < 900; ++i) {
            frame();
            worst = std::max(worst, offRoad());
        }
        EXPECT_LE(worst, route()->halfWidth - b->halfWidthOfBus + 1e-3f)
            << "the kerb holds the bus on the road";
        EXPECT_NEAR(gsh()->Bus->transform().position().y, b->rideHeight, 1e-3f)
            << "the wheels stay on the ground";
    }
}

TEST_F(Bus, FollowingTheRoadGoesRoundTheLoop) {
    for (int level : {2, 5, 9, 12, 14}) {
        SCOPED_TRACE("level " + std::to_string(level));
        play(level);
        frame();
        BusRoute* r = route();
        float loop = 0.0f;
        for (size_t i = 0; i < r->points.size(); ++i)
            loop += glm::distance(r->points[i], r->points[(i + 1) % r->points.size()]);
        const float travelled = driveAlong(loop / 9.0f + 20.0f, 10.0f);
        EXPECT_GT(travelled, loop)
            << "driving along the road at about 10 units a second covers the whole loop";
        EXPECT_LT(offRoad(), r->halfWidth);
    }
}
