// The traffic of the bus levels: cars on the oncoming lane that keep to the road, never run into one
// another or the bus, and are a crash for a bus that runs into them.
#include "CareerFixture.h"
#include "career/BusDrive.h"
#include "career/BusRoute.h"
#include "career/TrafficCar.h"
#include "career/TrafficLane.h"

#include <cmath>
#include <vector>

using namespace career_test;

namespace {

constexpr float kLane = 2.3f; // the middle of each lane, either side of the road's centre line
const int kBusLevels[] = {2, 5, 9, 12, 14};

class Traffic : public CareerTest {
  protected:
    BusDrive* bus() { return gsh()->Bus->getComponent<BusDrive>(); }
    engine::GameObject* root() {
        return gsh()->totalLevels[static_cast<size_t>(gsh()->selectedLevel_Prefs)].get();
    }
    BusRoute* road() { return root()->getComponentInChildren<BusRoute>(true); }
    std::vector<TrafficCar*> cars() {
        std::vector<TrafficCar*> out;
        for (TrafficCar* c : root()->getComponentsInChildren<TrafficCar>())
            out.push_back(c);
        return out;
    }
    TrafficLane* lane() { return root()->getComponentInChildren<TrafficLane>(); }
    /// Bumper to bumper along the lane, from car a forward to car b.
    float gap(const TrafficCar* a, const TrafficCar* b) {
        return lane()->wrap(b->metres - a->metres) - a->halfLength - b->halfLength;
    }
    /// Puts the bus `ahead` metres in front of a car, facing it, in the car's own lane.
    void busFacing(const TrafficCar* car, float ahead) {
        const engine::Vec3 p = lane()->pointAt(car->metres + ahead);
        const engine::Vec3 f = lane()->directionAt(car->metres + ahead);
        gsh()->Bus->transform().setPosition({p.x, p.y + bus()->rideHeight, p.z});
        bus()->heading = glm::degrees(std::atan2(-f.x, -f.z));
        gsh()->Bus->transform().setEulerAngles({0.0f, bus()->heading, 0.0f});
    }
};

} // namespace

TEST_F(Traffic, DrivesTheOncomingLaneOfTheRoadAllRoundTheLoop) {
    for (int level : kBusLevels) {
        SCOPED_TRACE("level " + std::to_string(level));
        play(level);
        frame();
        ASSERT_NE(lane(), nullptr);
        ASSERT_GE(cars().size(), 2u);
        // Every other metre of the lane lies in the middle of the left-hand lane of the bus's way, so it runs
        // the other way round; through the bends too.
        float worst = 0.0f;
        int against = 0, samples = 0;
        for (float m = 0.0f; m < lane()->length(); m += 2.0f, ++samples) {
            const engine::Vec3 p = lane()->pointAt(m);
            engine::Vec3 c, along;
            ASSERT_TRUE(road()->nearest(p, c, along));
            worst = std::max(worst, std::fabs(std::hypot(p.x - c.x, p.z - c.z) - kLane));
            const engine::Vec3 f = lane()->directionAt(m);
            const float side = (p.x - c.x) * along.z - (p.z - c.z) * along.x; // > 0: right of the bus's way
            if (side < 0.0f && f.x * along.x + f.z * along.z < 0.0f) ++against;
        }
        EXPECT_LT(worst, 0.3f) << "the lane keeps to the middle of its half of the road";
        EXPECT_GT(against, samples * 95 / 100) << "on the left of the bus's way, driven the other way";

        // The cars drive on it at their own speeds.
        std::vector<float> from;
        for (TrafficCar* c : cars())
            from.push_back(c->metres);
        wait(5.0);
        size_t k = 0;
        for (TrafficCar* c : cars()) {
            const engine::Vec3 p = c->transform().position(), q = lane()->pointAt(c->metres);
            EXPECT_LT(std::hypot(p.x - q.x, p.z - q.z), 1e-3f) << c->gameObject()->name();
            EXPECT_NEAR(lane()->wrap(c->metres - from[k++]), c->speed * 5.0f, c->speed * 0.5f)
                << c->gameObject()->name();
        }
    }
}

TEST_F(Traffic, AFasterCarClosesUpBehindASlowerOneAndKeepsItsDistance) {
    play(14);
    frame();
    std::vector<TrafficCar*> all = cars();
    ASSERT_GE(all.size(), 2u);
    TrafficCar* slow = all[0];
    TrafficCar* fast = all[1];
    slow->speed = 3.0f;
    fast->speed = 12.0f;
    fast->metres = lane()->wrap(slow->metres - 30.0f);
    fast->current = 12.0f;
    float closest = 1e9f;
    for (int i = 0; i < 20 * 60; ++i) {
        frame();
        closest = std::min(closest, gap(fast, slow));
    }
    EXPECT_GT(closest, 0.0f) << "never runs into the car ahead";
    EXPECT_NEAR(gap(fast, slow), fast->keepGap, 1.0f) << "it closes up to its gap";
    EXPECT_NEAR(fast->current, slow->current, 0.2f) << "and follows at the speed of the car ahead";
}

TEST_F(Traffic, ACarStopsShortOfTheBusStandingInItsLaneAndDrivesOnWhenItHasGone) {
    play(9);
    frame();
    TrafficCar* car = cars()[0];
    busFacing(car, 30.0f);
    wait(8.0);
    EXPECT_FLOAT_EQ(car->current, 0.0f) << "it stands";
    const engine::Vec3 b = gsh()->Bus->transform().position(), c = car->transform().position();
    const float apart = std::hypot(b.x - c.x, b.z - c.z) - car->halfLength - 5.0f;
    EXPECT_GT(apart, 0.0f) << "short of the bus";
    EXPECT_FALSE(bus()->crashed);
    // Back in its own lane the bus is no longer in the way.
    const engine::Vec3 f = lane()->directionAt(car->metres + 30.0f);
    gsh()->Bus->transform().setPosition(b + engine::Vec3{-f.z, 0.0f, f.x} * (2.0f * kLane));
    const float before = car->metres;
    wait(3.0);
    EXPECT_GT(lane()->wrap(car->metres - before), 5.0f) << "it drives on";
    EXPECT_FALSE(bus()->crashed);
}

TEST_F(Traffic, ABusThatRunsIntoACarCrashesAndTheLevelFails) {
    play(12);
    click("DialogsCanvas/ObjectiveDialog/Box/ButtonOk");
    frame();
    TrafficCar* car = cars()[0];
    busFacing(car, 45.0f);
    bus()->gasDown();
    wait(6.0);
    EXPECT_TRUE(bus()->crashed) << "driving on the wrong side into a car is a crash";
    EXPECT_FLOAT_EQ(bus()->speed, 0.0f);
    const engine::Vec3 at = gsh()->Bus->transform().position();
    wait(1.0);
    EXPECT_LT(glm::distance(at, gsh()->Bus->transform().position()), 1e-3f) << "the crashed bus stands";
    EXPECT_TRUE(shown("DialogsCanvas/LevelFailDialog"));
    EXPECT_NE(textOf("DialogsCanvas/LevelFailDialog/Box/Body/Reason").find("ran into a car"),
              std::string::npos);
    EXPECT_FALSE(findAny("DialogsCanvas/LevelCompleteDialog")->activeSelf());
}
