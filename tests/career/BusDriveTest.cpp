// The bus of the bus levels, driven as a player drives it.
#include "career/BusDrive.h"
#include "CareerFixture.h"
#include "career/BusRoute.h"
#include "career/WrongPath_FailEvent_Handler.h"

#include <cmath>

using namespace career_test;

namespace {

// The middle of each lane, either side of the road's centre line.
constexpr float kLane = 2.3f;

class Bus : public CareerTest {
  protected:
    /// A bus level with its road alone: no traffic to meet and no bus stop's barrier to halt for.
    void playRoadAlone(int level) {
        play(level);
        frame();
        for (engine::GameObject* o :
             engine::GameObject::findGameObjectsWithTag(WrongPath_FailEvent_Handler::kTagCrash))
            o->setActive(false);
    }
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
            engine::Vec3 target, along;
            route()->nearest(p + engine::Vec3{std::sin(h), 0, std::cos(h)} * 12.0f, target, along);
            target += engine::Vec3{along.z, 0.0f, -along.x} * kLane; // keeps to the right-hand lane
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
    EXPECT_NEAR(offRoad(), kLane, 0.05f) << "in the middle of its lane";
    engine::Vec3 c, along;
    route()->nearest(p, c, along);
    EXPECT_GT((p.x - c.x) * along.z - (p.z - c.z) * along.x, 0.0f) << "the right-hand lane";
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
        float worst = 0.0f, most = h0;
        for (int i = 0; i < 600; ++i) {
            frame();
            worst = std::max(worst, offRoad());
            most = std::max(most, b->heading);
        }
        // Measured at its most: the kerb and the road's own bends turn it afterwards.
        EXPECT_GT(most, h0 + 5.0f) << "right turns clockwise seen from above";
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
        playRoadAlone(level);
        BusRoute* r = route();
        float loop = 0.0f;
        for (size_t i = 0; i < r->points.size(); ++i)
            loop += glm::distance(r->points[i], r->points[(i + 1) % r->points.size()]);
        const float travelled = driveAlong(loop / 11.0f + 20.0f, 12.0f);
        EXPECT_GT(travelled, loop)
            << "driving along the road at about 12 units a second covers the whole loop";
        EXPECT_LT(offRoad(), r->halfWidth);
    }
}

// A driver who holds the key through a bend, pressing it a little before the bend starts and letting go
// once the bus has turned a quarter round, at a walking pace and up to the top speed: the bus keeps its
// own lane all the way, neither cutting into the oncoming lane nor running wide.
TEST_F(Bus, AKeyHeldThroughABendKeepsTheLaneAtEverySpeed) {
    for (int level : {2, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        playRoadAlone(level);
        BusDrive* b = bus();
        BusRoute* r = route();
        std::vector<engine::Vec3> w;
        for (const engine::Vec3& q : r->points)
            w.push_back(r->transform().transformPoint(q));
        auto dirAt = [&](size_t i) { return glm::normalize(w[(i + 1) % w.size()] - w[i]); };
        auto turnAt = [&](size_t i) {
            const engine::Vec3 a = dirAt((i + w.size() - 1) % w.size()), c = dirAt(i);
            return glm::degrees(std::remainder(std::atan2(c.x, c.z) - std::atan2(a.x, a.z), 6.2831853f));
        };
        // The first left bend and the first right bend after a straight, where their arcs begin.
        int entry[2] = {-1, -1}; // left, right
        for (size_t i = 2; i < w.size(); ++i)
            if (std::fabs(turnAt(i - 1)) < 1.0f && std::fabs(turnAt(i)) > 3.0f && entry[turnAt(i) > 0] < 0)
                entry[turnAt(i) > 0] = static_cast<int>(i);
        ASSERT_GE(entry[0], 0) << "a left bend";
        ASSERT_GE(entry[1], 0) << "a right bend";
        for (int right = 0; right < 2; ++right)
            for (float v : {3.0f, 7.0f, 12.0f, 16.0f}) {
                SCOPED_TRACE(std::string(right ? "right" : "left") + " bend at " + std::to_string(v));
                const size_t s = static_cast<size_t>(entry[right]);
                const engine::Vec3 along = dirAt(s - 1), side{along.z, 0.0f, -along.x};
                engine::Vec3 p = w[s] - along * 25.0f + side * kLane;
                p.y = gsh()->Bus->transform().position().y;
                gsh()->Bus->transform().setPosition(p);
                b->heading = glm::degrees(std::atan2(along.x, along.z));
                b->speed = v;
                b->lock = 0.0f;
                const float h0 = b->heading;
                bool holding = false, done = false;
                float worst = 0.0f;
                for (int i = 0; i < 60 * 40 && !done; ++i) {
                    const engine::Vec3 at = gsh()->Bus->transform().position();
                    if (!holding && glm::dot(at - w[s], along) > -3.0f) {
                        holding = true;
                        right ? b->steerRightDown() : b->steerLeftDown();
                    }
                    if (holding && std::fabs(std::remainder(b->heading - h0, 360.0f)) >= 88.0f) {
                        b->steerRightUp();
                        b->steerLeftUp();
                        done = true;
                    }
                    b->setAnalog(b->speed < v ? 1.0f : 0.0f, 0.0f, 0.0f);
                    frame();
                    engine::Vec3 c, a;
                    r->nearest(gsh()->Bus->transform().position(), c, a);
                    const engine::Vec3 off = gsh()->Bus->transform().position() - c;
                    worst = std::max(worst, std::fabs(off.x * a.z - off.z * a.x - kLane));
                }
                EXPECT_TRUE(done) << "the bus turned the quarter round";
                EXPECT_LT(worst, 1.0f) << "out of its lane by " << worst;
            }
        b->setAnalog(0, 0, 0);
    }
}

TEST_F(Bus, RunsAlongTheKerbFreelyButPushingIntoItScrubsSpeed) {
    // On level 9's long first straight, three seconds of full throttle from 8 units a second: in the
    // middle of the lane, along the kerb, and steered into the kerb.
    struct Case {
        float offset;  // from the road's centre line, to the right
        float towards; // degrees of heading toward the kerb, held
        bool scrubbed;
    };
    const Case cases[] = {{kLane, 0.0f, false}, {3.3f, 0.0f, false}, {3.3f, 20.0f, true}};
    float free = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset) + ", " + std::to_string(c.towards) + " degrees in");
        play(9);
        frame();
        BusDrive* b = bus();
        engine::GameObject* spawn = gsh()->totalLevels[9]->transform().child(2);
        engine::Vec3 p = gsh()->Bus->transform().position();
        engine::Vec3 centre, along;
        route()->nearest(p, centre, along);
        p = centre + engine::Vec3{along.z, 0.0f, -along.x} * c.offset;
        p.y = gsh()->Bus->transform().position().y;
        gsh()->Bus->transform().setPosition(p + along * 20.0f);
        b->speed = 8.0f;
        b->gasDown();
        for (int i = 0; i < 180; ++i) {
            b->heading = spawn->transform().eulerAngles().y + c.towards;
            frame();
        }
        if (!c.scrubbed) {
            if (free == 0.0f) free = b->speed;
            EXPECT_NEAR(b->speed, free, 0.05f * free) << "running along the kerb costs no speed";
        } else {
            EXPECT_TRUE(b->onKerb);
            EXPECT_LT(b->speed, 0.5f * free) << "pushing into it does";
        }
    }
}

TEST_F(Bus, ABusThatRunsThroughItsStopCrashesIntoTheBarrier) {
    play(2);
    click("DialogsCanvas/ObjectiveDialog/Box/ButtonOk");
    frame();
    engine::GameObject* marker = findAny("Level_2/StationStops/stop0/Marker");
    ASSERT_NE(marker, nullptr);
    // In its lane a little before the stop, at speed, and on without braking.
    BusDrive* b = bus();
    engine::Vec3 centre, along;
    route()->nearest(marker->transform().position(), centre, along);
    engine::Vec3 p = centre - along * 40.0f + engine::Vec3{along.z, 0.0f, -along.x} * kLane;
    p.y = gsh()->Bus->transform().position().y;
    gsh()->Bus->transform().setPosition(p);
    b->heading = glm::degrees(std::atan2(along.x, along.z));
    b->speed = 10.0f;
    b->gasDown();
    wait(12.0);
    EXPECT_FALSE(shown("GameplayCanvas/ButtonOtherDoor")) << "at speed the stop does not hold it";
    EXPECT_TRUE(b->crashed) << "the barrier beyond the stop is a crash";
    EXPECT_TRUE(shown("DialogsCanvas/LevelFailDialog"));
    EXPECT_NE(textOf("DialogsCanvas/LevelFailDialog/Box/Body/Reason").find("barrier"), std::string::npos);
}
