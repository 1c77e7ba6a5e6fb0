// The road car of a built layout: driven by the keys and the pedals, kept on the road cells, held in
// front of a level crossing while its barriers are down.
#include "BuilderFixture.h"

#include "builder/RkRoadCarController.h"
#include "rail/RkRailBarriersController.h"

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
    ASSERT_TRUE(runUntil([&] { return car->waitingAtBarrier; }, 5.0));
    EXPECT_LT(carX(), cellWestEdge(32));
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

} // namespace
