// The road car of a built layout: driven by the keys and the pedals, kept on the road cells, held in
// front of a level crossing while its barriers are down.
#include "BuilderFixture.h"

#include "builder/RkRoadCarController.h"
#include "rail/RkRailBarriersController.h"

#include <algorithm>
#include <cmath>

using namespace buildertest;
using Ardent::RailKit::RkRailBarriersController;
using Ardent::RailKit::RkRoadCarController;

namespace {

// A road from west to east along row 2: the car in cell 30, a level crossing in cell 32, the road
// ending with cell 33.
const std::vector<Part> kRoad = {
    {30, "road_carH"}, {31, "roadStraightH"}, {32, "railLevelCrossingV"}, {33, "roadStraightH"}};

class RoadCar : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        load("createTrackScenePlayMode");
        buildAndRun(kRoad);
        GameObject* c = findAny("roadCar(Clone)");
        ASSERT_TRUE(c);
        car = c->getComponent<RkRoadCarController>();
        if (!car) car = c->addComponent<RkRoadCarController>();
    }
    float carX() const { return car->transform().position().x; }
    static float cellWestEdge(int i) {
        return findAny("base_" + std::to_string(i))->transform().position().x - 20.0f;
    }
    static float cellEastEdge(int i) {
        return findAny("base_" + std::to_string(i))->transform().position().x + 20.0f;
    }
    RkRoadCarController* car = nullptr;
};

TEST_F(RoadCar, ThePedalsShowWhileTheCarIsOnTheLayout) {
    EXPECT_TRUE(GameObject::find("PanelCarPedals"));
}

TEST_F(RoadCar, TheUpKeyDrivesItEastUntilTheRoadEnds) {
    const float start = carX();
    play("key down Up\nwait 1\n");
    EXPECT_GT(carX(), start + 2.0f);
    EXPECT_GT(car->speed, 0.0f);
    ASSERT_TRUE(runUntil([&] { return car->speed == 0.0f && carX() > cellWestEdge(33); }, 30.0));
    EXPECT_LT(carX(), cellEastEdge(33)) << "it stops on the last road cell";
    const float stopped = carX();
    run(1.0);
    EXPECT_NEAR(carX(), stopped, 0.2f) << "it stays at the end of the road";
}

TEST_F(RoadCar, ItWaitsInFrontOfALoweredBarrierAndGoesOnOnceItIsUp) {
    auto* barriers = findAny("railBlock_32")->getComponent<RkRailBarriersController>();
    ASSERT_TRUE(barriers);
    play("key down Up\n");
    ASSERT_TRUE(runUntil([&] { return carX() > cellWestEdge(31) + 5.0f; }, 10.0));
    barriers->animateBarrier(false); // down for 3 s, as for a locomotive without wagons
    ASSERT_TRUE(runUntil([&] { return car->waitingAtBarrier && car->speed == 0.0f; }, 5.0));
    // It stands on the crossing's road, its front wheels short of the lowered arms 5 units from the rails.
    const float rails = cellWestEdge(32) + 20.0f;
    EXPECT_GT(carX(), cellWestEdge(32));
    EXPECT_LT(carX() + 1.35f, rails - 5.0f);
    EXPECT_EQ(barriers->barrierState, RkRailBarriersController::BarrierState::isDown);
    ASSERT_TRUE(runUntil([&] { return carX() > cellWestEdge(33); }, 10.0));
    EXPECT_EQ(barriers->barrierState, RkRailBarriersController::BarrierState::isUp);
}

TEST_F(RoadCar, TheBrakePedalStopsItAndThenBacksItUpSlowly) {
    play("key down Up\nwait 1.5\nkey up Up\n");
    const float before = carX();
    play("press GameController/CanvasBuilder/PanelCarPedals/ButtonCarBrake\n");
    ASSERT_TRUE(runUntil([&] { return car->speed < 0.0f; }, 5.0));
    EXPECT_GE(car->speed, -car->maxReverseSpeed);
    run(1.0);
    EXPECT_LT(carX(), before + 10.0f);
    play("release GameController/CanvasBuilder/PanelCarPedals/ButtonCarBrake\n");
    EXPECT_FALSE(car->brakePedal);
}

// A road that turns south and then east again: two quarter circles of radius 20 about cell corners.
const std::vector<Part> kCurves = {{30, "road_carH"},     {31, "roadStraightH"}, {32, "roadCurveSW"},
                                   {46, "roadStraightV"}, {60, "roadCurveNE"},   {61, "roadStraightH"},
                                   {62, "roadStraightH"}};

class RoadCarOnCurves : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        load("createTrackScenePlayMode");
        buildAndRun(kCurves);
        GameObject* c = findAny("roadCar(Clone)");
        ASSERT_TRUE(c);
        car = c->getComponent<RkRoadCarController>();
        ASSERT_TRUE(car);
    }
    // Measured from the pieces' shapes, not from the boxes the car reads: the tarmac is 8 wide about
    // the road's centre line, a straight through the cell or a quarter circle about one of its corners.
    static bool onTarmac(Vec3 p) {
        for (const Part& part : kCurves) {
            Vec3 c = findAny("base_" + std::to_string(part.cell))->transform().position();
            float dx = p.x - c.x, dz = p.z - c.z;
            if (std::fabs(dx) > 20.0f || std::fabs(dz) > 20.0f) continue;
            const std::string& n = part.name;
            const float half = 4.0f + 0.15f; // chords of the curves bulge by less than that
            if (n.find("Curve") != std::string::npos) {
                float cx =
                    n.find('E') != std::string::npos && n.find("Curve") + 5 <= n.rfind('E') ? 20.0f : -20.0f;
                float cz = n.find("CurveN") != std::string::npos ? 20.0f : -20.0f;
                if (std::fabs(std::hypot(dx - cx, dz - cz) - 20.0f) <= half) return true;
            } else if (n.back() == 'H') {
                if (std::fabs(dz) <= half) return true;
            } else if (std::fabs(dx) <= half) {
                return true;
            }
        }
        return false;
    }
    RkRoadCarController* car = nullptr;
};

} // namespace

TEST_F(RoadCarOnCurves, HeldThrottleTakesItRoundTheCurvesOnTheTarmac) {
    play("key down Up\n");
    auto drive = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            run(kFrame);
            const Vec3 f = car->transform().forward();
            for (const Vec3& w :
                 RkRoadCarController::wheels(car->transform().position(), glm::degrees(std::atan2(f.x, f.z))))
                ASSERT_TRUE(onTarmac(w)) << "a wheel off the road at " << w.x << ", " << w.z;
        }
    };
    drive(10.0);
    // Round the first curve, heading south, still rolling: the kerb turned it, it did not stop it.
    EXPECT_LT(car->transform().position().z, findAny("base_46")->transform().position().z + 20.0f);
    EXPECT_LT(car->transform().forward().z, -0.9f);
    EXPECT_GT(car->speed, 5.0f);
    drive(10.0);
    // And round the second one, heading east again.
    EXPECT_GT(car->transform().position().x, findAny("base_60")->transform().position().x + 10.0f);
    EXPECT_GT(car->transform().forward().x, 0.9f);
}
