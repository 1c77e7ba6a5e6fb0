// Two trains and the road car share a layout with a level crossing and switches for ten game minutes
// while the player throws points, changes speeds, reverses and drives the car at random: nothing runs
// into anything, no train comes apart, and the car keeps to the road.
#include "BuilderFixture.h"

#include "builder/RkRoadCarController.h"
#include "engine/physics/Physics.h"
#include "rail/SplineWalker.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

using namespace buildertest;
using Ardent::RailKit::RkRoadCarController;
using Ardent::RailKit::SplineWalker;

namespace {

// A loop of ten by five cells, trains on both long sides running the same way round, a siding off each
// long side behind a switch whose common end faces the trains, and a road crossing the top line.
const std::vector<Part> kRail = {
    {15, "railCurveSE"},   {16, "rail_train@2@E"}, {17, "railLevelCrossingH"}, {18, "railStraightH"},
    {19, "railStraightH"}, {20, "railSwich_3"},    {21, "railStraightH"},      {22, "railStraightH"},
    {23, "railStraightH"}, {24, "railCurveSW"},    {38, "railStraightV"},      {52, "railStraightV"},
    {66, "railStraightV"}, {80, "railCurveNW"},    {79, "railStraightH"},      {78, "railStraightH"},
    {77, "railSwich_1"},   {76, "railStraightH"},  {75, "rail_train@1@W"},     {74, "railStraightH"},
    {73, "railStraightH"}, {72, "railStraightH"},  {71, "railCurveNE"},        {57, "railStraightV"},
    {43, "railStraightV"}, {29, "railStraightV"},  {34, "railStraightV"},      {48, "railEndS"},
    {63, "railStraightV"}, {49, "railEndN"}};
// Cells run fourteen to a row, so 3, 31 and 45 lie in one column. The gap at 17 is filled by the
// level crossing from the rail list, which carries the road on from 3 to 31.
const std::vector<Part> kRoad = {{3, "roadStraightV"},  {31, "road_carV"},     {45, "roadStraightV"},
                                 {59, "roadCurveNE"},   {60, "roadStraightH"}, {61, "roadCrossroads"},
                                 {62, "roadStraightH"}, {47, "roadStraightV"}};

// A vehicle's footprint seen from above, as a rectangle that may be turned: centre, unit forward,
// unit right, and half extents with x across the body and y along it.
struct Body {
    engine::Vec2 c, f, r, half;
};

// Height is dropped: world x and z become the two plane coordinates. The right vector is forward
// turned a quarter clockwise, so forward (0, 1) gives right (1, 0). The centre is the object's own
// position; only the size comes from the box.
Body bodyOf(GameObject* g) {
    auto* box = g->getComponentInChildren<engine::BoxCollider>();
    Vec3 s = box->size() * box->gameObject()->transform().lossyScale() * 0.5f;
    Vec3 f = g->transform().forward();
    engine::Vec2 f2 = glm::normalize(engine::Vec2(f.x, f.z));
    Vec3 p = g->transform().position();
    return Body{{p.x, p.z}, f2, {f2.y, -f2.x}, {s.x, s.z}};
}

// Separating axis test: two rectangles are apart exactly when their shadows are apart on one of
// their four side directions. Bare contact counts as overlap, since only a strictly larger
// distance separates them.
bool overlap(const Body& x, const Body& y) {
    for (engine::Vec2 axis : {x.f, x.r, y.f, y.r}) {
        auto reach = [&](const Body& k) {
            // Half the length of the body's shadow on the axis. With half extents 1 and 4 and an
            // axis at 45 degrees to the body it is 4 * 0.707 + 1 * 0.707, about 3.5.
            return k.half.y * std::abs(glm::dot(k.f, axis)) + k.half.x * std::abs(glm::dot(k.r, axis));
        };
        if (std::abs(glm::dot(y.c - x.c, axis)) > reach(x) + reach(y)) return false;
    }
    return true;
}

class SharedLayout : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        load("createTrackScenePlayMode");
        std::vector<Part> all = kRail;
        all.insert(all.end(), kRoad.begin(), kRoad.end());
        buildAndRun(all);
    }
    // The tarmac by the pieces' shapes: 8 wide about a straight through the cell, a quarter circle about
    // one of its corners, or both straights of the crossroads and of the level crossing's road.
    static bool onTarmac(Vec3 p) {
        // Half of the 8 wide road, plus 0.15 of tolerance.
        const float half = 4.0f + 0.15f;
        for (const Part& part : kRoad) {
            Vec3 c = findAny("base_" + std::to_string(part.cell))->transform().position();
            float dx = p.x - c.x, dz = p.z - c.z;
            // Cells are 40 across, so a point beyond 20 from the centre is left to another piece.
            // A point right on a shared edge is tried against both neighbours.
            if (std::fabs(dx) > 20.0f || std::fabs(dz) > 20.0f) continue;
            const std::string& n = part.name;
            if (n == "roadCurveNE") {
                // The arc has radius 20 about the cell's corner at (+20, +20), so it meets the
                // middles of the north and east edges. The cell's own centre is 28.3 from that
                // corner, 8.3 off the arc, and so is not on the road.
                if (std::fabs(std::hypot(dx - 20.0f, dz - 20.0f) - 20.0f) <= half) return true;
            } else if (n == "roadStraightH") {
                if (std::fabs(dz) <= half) return true;
            } else if (n == "roadCrossroads") {
                if (std::fabs(dz) <= half || std::fabs(dx) <= half) return true;
            } else if (std::fabs(dx) <= half) {
                // The north-south straights and the car's own starting piece end up here.
                return true;
            }
        }
        // Cell 17 belongs to the rail list, so the loop above does not try it. Without this last
        // check a car on the crossing would count as off the road.
        Vec3 c = findAny("base_17")->transform().position(); // the level crossing's road runs north-south
        return std::fabs(p.x - c.x) <= half && std::fabs(p.z - c.z) <= 20.0f;
    }
};

} // namespace

TEST_F(SharedLayout, TenMinutesOfRandomPlayRunNothingIntoAnythingAndSplitNoTrain) {
    std::vector<GameObject*> vehicles;
    std::map<GameObject*, std::vector<GameObject*>> trains; // locomotive -> its wagons, nearest first
    for (const char* name : {"trainLocomotor_16", "trainLocomotor_75"}) {
        GameObject* loco = findAny(name);
        ASSERT_TRUE(loco) << name;
        vehicles.push_back(loco);
        // Indexing alone creates the entry, so a locomotive is tracked even before a wagon is
        // found for it.
        trains[loco];
    }
    engine::Engine::get().forEachRoot([&](GameObject* r) {
        if (auto* w = r->getComponent<SplineWalker>(); w && !w->isLocomotor && r->activeInHierarchy()) {
            vehicles.push_back(r);
            trains[w->theLocomotor.get()].push_back(r);
        }
    });
    GameObject* car = findAny("roadCar(Clone)");
    ASSERT_TRUE(car && car->getComponent<RkRoadCarController>());
    vehicles.push_back(car);
    // Two locomotives, three wagons (two behind one, one behind the other) and the car. A missing
    // wagon would otherwise just leave fewer pairs to check.
    ASSERT_EQ(vehicles.size(), 2u + 3u + 1u);
    // Sorted once, before play begins: the gap check below walks each train from the locomotive
    // backwards and relies on this order.
    for (auto& [loco, wagons] : trains)
        std::sort(wagons.begin(), wagons.end(), [&](GameObject* a, GameObject* b) {
            return glm::length(a->transform().position() - loco->transform().position()) <
                   glm::length(b->transform().position() - loco->transform().position());
        });

    play(std::string("click ") + kCanvas + "ButtonViewStationController\n");
    // The fixed seed gives the same numbers on each run, so a failure can be repeated with the
    // same build.
    std::mt19937 rng(20261224u);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Up is listed three times so that half of the key actions concern it.
    const std::vector<std::string> carKeys = {"Up", "Up", "Up", "Down", "Left", "Right"};
    std::map<std::string, bool> held;
    int throws = 0, reversals = 0;
    double nextAction = 1.0;
    const double start = engine::Engine::get().time();
    float carTravel = 0.0f, trainTravel = 0.0f;
    Vec3 carWas = car->transform().position();
    std::map<GameObject*, Vec3> trainWas;
    for (auto& [loco, wagons] : trains)
        trainWas[loco] = loco->transform().position();
    while (engine::Engine::get().time() - start < 600.0) {
        const double t = engine::Engine::get().time() - start;
        if (t >= nextAction) {
            // The next action comes 0.5 to 2.9 seconds later, 1.7 on average, which makes roughly
            // 350 actions in the ten minutes.
            nextAction = t + 0.5 + pick(25) * 0.1;
            // Of seven equal chances, two throw points, one each goes to speed, camera and
            // reversing, and the last two, 5 and 6, fall to the car's keys.
            const int action = pick(7);
            switch (action) {
            case 0:
            case 1: {
                const int cellIndex = pick(2) == 0 ? 20 : 77;
                auto* sw = [&]() {
                    for (auto& e : controller()->listOfRotateSwitchController)
                        if (e.positionIdx == cellIndex) return e.rkRotateRailSwitchScript.get();
                    // The cast gives both returns the same pointer type, which the lambda's
                    // deduced return type requires.
                    return static_cast<Ardent::RailKit::RkRotateRailSwitch*>(nullptr);
                }();
                auto before = sw->switchState;
                play("click baseStationController/base(" + std::to_string(cellIndex) + ")\n");
                // A click may leave the points as they were, so only a real change of state is
                // counted.
                if (sw->switchState != before) ++throws;
                break;
            }
            case 2:
                // Slower is picked one time in three, which keeps the trains tending toward speed.
                play(std::string("click ") + kCanvas +
                     (pick(3) == 0 ? "TrainSpeedDown\n" : "TrainSpeedUp\n"));
                break;
            case 3:
                play(std::string("click ") + kCanvas + "ButtonChangeCamera\n");
                break;
            case 4: {
                GameObject* loco = controller()->followedLocomotive();
                // Half of the time the train is stopped first, so the reverse button is tried on
                // both standing and moving trains.
                if (loco && pick(2) == 0)
                    loco->getComponent<SplineWalker>()->speed = 0.0f; // Slower to a stop
                play(std::string("click ") + kCanvas + "ButtonReverse\n");
                auto* text = GameObject::find("TextMessageOnGameSettings")->getComponent<engine::Text>();
                if (text->text == RkTrainGameController::kMsgReversed) ++reversals;
                break;
            }
            default: {
                const std::string& k = carKeys[static_cast<size_t>(pick(static_cast<int>(carKeys.size())))];
                // Each pick toggles the key: the first presses it, the next releases it. Keys
                // therefore stay down across other actions, and opposite ones can be held
                // together.
                play("key " + std::string(held[k] ? "up " : "down ") + k + "\n");
                held[k] = !held[k];
                break;
            }
            }
        }
        run(1.0 / 60.0);
        // All 15 pairs of the six vehicles, including coupled neighbours within one train.
        for (size_t i = 0; i < vehicles.size(); ++i)
            for (size_t k = i + 1; k < vehicles.size(); ++k) {
                ASSERT_FALSE(overlap(bodyOf(vehicles[i]), bodyOf(vehicles[k])))
                    << vehicles[i]->name() << " runs into " << vehicles[k]->name() << " at " << t << " s";
            }
        for (auto& [loco, wagons] : trains) {
            GameObject* ahead = loco;
            for (GameObject* w : wagons) {
                // Straight-line distance between the centres of neighbours, not length along the
                // track. Each wagon is measured against the vehicle just ahead of it, so a break
                // shows at the coupling where it happens.
                const float gap = glm::length(w->transform().position() - ahead->transform().position());
                ASSERT_GT(gap, 9.0f) << "at " << t << " s";
                ASSERT_LT(gap, 10.6f) << loco->name() << " comes apart at " << t << " s";
                ahead = w;
            }
        }
        const Vec3 f = car->transform().forward();
        // The heading is in degrees from +z toward +x: forward (0, 1) gives 0 and (1, 0) gives 90.
        for (const Vec3& w :
             RkRoadCarController::wheels(car->transform().position(), glm::degrees(std::atan2(f.x, f.z)))) {
            ASSERT_TRUE(onTarmac(w)) << "the car's wheel at " << w.x << ", " << w.z << " is off the road at "
                                     << t << " s";
        }
        // Summed step by step, so driving back and forth counts in full even if the car ends where
        // it began.
        carTravel += glm::length(car->transform().position() - carWas);
        carWas = car->transform().position();
        for (auto& [loco, was] : trainWas) {
            trainTravel += glm::length(loco->transform().position() - was);
            // The loop variable is a reference, so this updates the stored position for the next
            // step.
            was = loco->transform().position();
        }
    }
    RecordProperty("points_thrown", throws);
    RecordProperty("reversals", reversals);
    RecordProperty("car_travel", static_cast<int>(carTravel));
    RecordProperty("train_travel", static_cast<int>(trainTravel));
    // Vehicles that never moved would pass the checks above as well; these minimums make sure the
    // run really exercised the layout.
    EXPECT_GT(throws, 10) << "points were thrown";
    EXPECT_GT(reversals, 0) << "a train was turned round";
    EXPECT_GT(carTravel, 100.0f) << "the car was driven";
    EXPECT_GT(trainTravel, 1000.0f) << "the trains ran";
}
