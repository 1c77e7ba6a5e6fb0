// The level events played in the real levels of the gameplay scene, through their real track pieces:
// junctions, the other trains and their signals, tunnel markers, road crossings, delayed props, node skips
// and stopped trains.
#include "CareerFixture.h"
#include "career/CrossingCarsHold.h"
#include "career/HideHealthbarAtpause.h"
#include "career/Signal_Identifier.h"
#include "career/TurningSlider_Access.h"
#include "career/UnderGroundDetection.h"
#include "engine/anim/WaypointMover.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "rail/RkRailBarriersController.h"
#include "rail/pathNodes.h"

#include <cmath>

using namespace career_test;
using Ardent::RailKit::SplineWalker;
using engine::GameObject;
using engine::Vec3;

namespace {

float flatDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

class LevelEvents : public CareerTest {
  protected:
    GameObject* loco() { return gsh()->player.get(); }
    Vec3 at(const std::string& path) {
        GameObject* g = findAny(path);
        EXPECT_NE(g, nullptr) << path;
        return g ? g->transform().position() : Vec3{0.0f};
    }
    /// Drives (at full throttle, fighting where the gun comes out) until the locomotive is within `reach` of
    /// a point (at most `limit` seconds).
    void driveUntilNear(Vec3 p, float reach, double limit = 90) {
        hud()->setSliderValue(1.0f);
        engine::Engine& e = engine::Engine::get();
        const double end = e.time() + limit;
        while (flatDistance(loco()->transform().position(), p) > reach && e.time() < end)
            driveFrame(); // through a gun level's targets on the way
        ASSERT_LE(flatDistance(loco()->transform().position(), p), reach) << "the train never got there";
    }
    /// Puts the locomotive, its walker stopped, into a trigger volume and lets physics see it.
    void placeLocomotiveAt(Vec3 p) {
        walker()->setEnabled(false);
        loco()->transform().setPosition(p);
        wait(0.1);
    }
    SplineWalker* walkerOf(const std::string& path) {
        GameObject* g = findAny(path);
        return g ? g->getComponent<SplineWalker>() : nullptr;
    }
};

} // namespace

TEST_F(LevelEvents, AJunctionTakesTheTrainOnlyWhenTheSteeringMatchesItsTag) {
    struct Case {
        int level;
        float steering;
        bool taken; // onto the trigger's path; otherwise the points send the train to the dead end
    };
    // Level 3's fork is served by "Straight", level 6's by "Turn Left", level 4's by "Turn Right"; each
    // level's points lie toward the other branch.
    const Case cases[] = {
        {3, 0.5f, true},  {3, 0.5001f, false}, {3, 0.4999f, false}, {6, 0.1f, true},
        {6, 0.9f, false}, {6, 0.5f, false},    {4, 0.9f, true},     {4, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", steering " + std::to_string(c.steering));
        play(c.level);
        boardAndClose();
        const std::string junction = "Level_" + std::to_string(c.level) + "/Events/Junction_0";
        auto* trigger = findAny(junction)->getComponent<TurningSlider_Access>();
        ASSERT_NE(trigger, nullptr);
        driveUntilNear(at(junction), 25.0f);
        hud()->setSteeringValue(c.steering);
        Ardent::RailKit::pathNodes* before = walker()->tmpPN.get();
        wait(5);
        EXPECT_EQ(walker()->tmpPN.get() == trigger->newPath.get(), c.taken);
        if (!c.taken) {
            EXPECT_EQ(walker()->tmpPN.get(), before) << "a steering that does not match changes nothing";
        }
        hud()->setSteeringValue(0.5f);
        wait(12);
        // The dead end is the buffer-stop block at the end of the branch.
        float toDeadEnd = 1e9f;
        for (GameObject* b : engine::GameObject::findGameObjectsWithTag("railBlock"))
            for (GameObject* p : b->transform().children())
                if (auto* path = p->getComponent<Ardent::RailKit::pathNodes>(); path && path->isRailEndBlock)
                    toDeadEnd = std::min(
                        toDeadEnd, flatDistance(b->transform().position(), loco()->transform().position()));
        // The buffer stop stands a cell (40 units) from the route where the branch is one cell long.
        if (c.taken)
            EXPECT_GT(toDeadEnd, 32.0f);
        else
            EXPECT_LT(toDeadEnd, 25.0f) << "the train should have run into the dead end";
    }
}

TEST_F(LevelEvents, TheOtherTrainStartsThreeSecondsAfterReleaseAndGainsAFifthASecondUntilRemoved) {
    play(3);
    GameObject* group = findAny("Level_3/Events/OtherTrain_0");
    ASSERT_NE(group, nullptr);
    ASSERT_FALSE(group->activeSelf()) << "the signal trigger releases it";
    SplineWalker* npc = walkerOf("Level_3/Events/OtherTrain_0/Cars/Locomotive");
    SplineWalker* last = walkerOf("Level_3/Events/OtherTrain_0/Cars/Wagon2");
    ASSERT_NE(npc, nullptr);
    ASSERT_NE(last, nullptr);
    GameObject* setsOff = group->transform().child(1);
    group->setActive(true);
    wait(2.95);
    EXPECT_FALSE(npc->enabled());
    EXPECT_FALSE(setsOff->activeSelf());
    wait(0.1); // 3.05 s
    EXPECT_TRUE(npc->enabled());
    EXPECT_TRUE(last->enabled());
    EXPECT_TRUE(setsOff->activeSelf());
    EXPECT_FLOAT_EQ(npc->speed, 0.0f);
    wait(0.9); // 3.95 s
    EXPECT_FLOAT_EQ(npc->speed, 0.0f);
    wait(0.1); // 4.05 s
    EXPECT_NEAR(npc->speed, 0.2f, 1e-4f);
    EXPECT_FALSE(setsOff->activeSelf()) << "shown for one second as it sets off";
    wait(2.0); // 6.05 s
    EXPECT_NEAR(npc->speed, 0.6f, 1e-4f);
    const Vec3 startedAt = npc->transform().position();
    // It runs its line until the deactivator takes its cars away, still gaining speed.
    engine::Engine& e = engine::Engine::get();
    double removedAt = -1;
    float speedThen = 0;
    const double t0 = e.time() - 6.05;
    while (e.time() < t0 + 90 && removedAt < 0) {
        frame();
        if (!npc->gameObject()->activeSelf()) {
            removedAt = e.time() - t0;
            speedThen = npc->speed;
        }
    }
    ASSERT_GT(removedAt, 0) << "the other train never reached its deactivator";
    EXPECT_GT(flatDistance(npc->transform().position(), startedAt), 60.0f);
    EXPECT_NEAR(speedThen, 0.2f * std::floor(removedAt - 3.0 + 1e-6), 0.21f) << "no upper limit";
    wait(8);
    EXPECT_FALSE(last->gameObject()->activeSelf()) << "every car is removed, the last one too";
}

TEST_F(LevelEvents, TheSecondSignalTriggerClearsTheSignalOnlyForTheLastWagon) {
    play(3);
    GameObject* signal = findAny("Level_3/Events/Signal_0");
    GameObject* stop = signal->transform().child(0);
    GameObject* go = signal->transform().child(1);
    signal->getComponent<Signal_Identifier>()->changeSignal_Light(1);
    ASSERT_TRUE(stop->activeSelf());
    ASSERT_FALSE(go->activeSelf());
    const Vec3 clear = at("Level_3/Events/SignalClear_0");
    GameObject* group = findAny("Level_3/Events/OtherTrain_0");
    std::vector<GameObject*> cars;
    for (GameObject* c : group->transform().child(0)->transform().children())
        cars.push_back(c);
    ASSERT_EQ(cars.size(), 3u);
    group->setActive(true);
    engine::Engine& e = engine::Engine::get();
    const double end = e.time() + 90;
    // The frame at which each car's body first reaches into the volume (half a car plus half the volume).
    const float reach = 9.6f / 2 + 3.0f / 2 + 0.2f;
    std::vector<int> entered(cars.size(), -1);
    int cleared = -1;
    for (int f = 0; e.time() < end && cleared < 0; ++f) {
        frame();
        for (size_t i = 0; i < cars.size(); ++i)
            if (entered[i] < 0 && flatDistance(cars[i]->transform().position(), clear) < reach)
                entered[i] = f;
        if (go->activeSelf()) cleared = f;
    }
    ASSERT_GE(cleared, 0) << "the last wagon never cleared the signal";
    EXPECT_FALSE(stop->activeSelf());
    ASSERT_GE(entered[0], 0);
    ASSERT_GE(entered[1], 0);
    EXPECT_LT(entered[1], cleared - 10)
        << "the locomotive and the first wagon went through without clearing it";
    ASSERT_GE(entered[2], 0);
    EXPECT_GE(cleared, entered[2]);
    EXPECT_LE(cleared, entered[2] + 3) << "the signal cleared as the last wagon entered";
    // The player's locomotive in the same volume changes nothing there: that trigger has no forSignals.
    signal->getComponent<Signal_Identifier>()->changeSignal_Light(1);
    placeLocomotiveAt(clear);
    EXPECT_TRUE(stop->activeSelf());
}

TEST_F(LevelEvents, TunnelMarkersTurnAllFourMaterialsGreyGoingInAndWhiteComingOut) {
    play(3); // a cave level: its own pair, and the scene's tunnel pair left as the scene has it
    auto* way_in = findAny("Level_3/Events/caveEntrance")->getComponent<UnderGroundDetection>();
    auto* way_out = findAny("Level_3/Events/caveEnding")->getComponent<UnderGroundDetection>();
    ASSERT_FALSE(way_in->isGoingUnderGround);
    ASSERT_TRUE(way_out->isGoingUnderGround);
    auto colours = [&] {
        std::vector<engine::Color> out;
        for (auto* m :
             {&way_in->mountainTunnel, &way_in->subwayTunnel1, &way_in->subwayTunnel2, &way_in->cityTunnel})
            out.push_back((*m)->color);
        return out;
    };
    const engine::Color grey{0.5f, 0.5f, 0.5f, 1.0f}, white{1, 1, 1, 1};
    for (const engine::Color& c : colours())
        EXPECT_EQ(c, white);
    placeLocomotiveAt(way_in->transform().position());
    for (const engine::Color& c : colours())
        EXPECT_EQ(c, grey);
    placeLocomotiveAt(way_out->transform().position());
    for (const engine::Color& c : colours())
        EXPECT_EQ(c, white);
    // The scene's tunnel-pair marker, not set in a cave level, is false and greys the walls as well.
    GameObject* other = findAny("caveStartingSideEntrance_Tunnel");
    ASSERT_FALSE(other->getComponent<UnderGroundDetection>()->isGoingUnderGround);
    placeLocomotiveAt(other->transform().position());
    for (const engine::Color& c : colours())
        EXPECT_EQ(c, grey);
}

TEST_F(LevelEvents, CrossingsDelayedPropsSkipsAndStoppedTrainsActOnThePlayer) {
    play(3);
    // Delayed prop: sets off twenty seconds after the level came up.
    auto* prop = findAny("Level_3/Events/Prop_0_truck")->getComponent<engine::WaypointMover>();
    ASSERT_NE(prop, nullptr);
    wait(19.9);
    EXPECT_FALSE(prop->enabled());
    wait(0.2);
    EXPECT_TRUE(prop->enabled());

    // Road crossing: the waiting cars drive off once the player arrives, once.
    GameObject* cars = findAny("Level_3/Events/WaitingCars_0");
    std::vector<engine::WaypointMover*> movers;
    for (GameObject* c : cars->transform().children())
        movers.push_back(c->getComponent<engine::WaypointMover>());
    ASSERT_EQ(movers.size(), 2u);
    for (auto* m : movers)
        EXPECT_FALSE(m->enabled());
    const Vec3 carStart = cars->transform().child(0)->transform().position();
    placeLocomotiveAt(at("Level_3/Events/CrossingTrigger_0"));
    for (auto* m : movers)
        EXPECT_TRUE(m->enabled());
    wait(2);
    EXPECT_GT(flatDistance(cars->transform().child(0)->transform().position(), carStart), 8.0f);

    // Node skip: half a second after the first entry the walker makes for the node after its target.
    GameObject* skip = findAny("Level_3/Events/NodeSkip_0");
    walker()->currentWayPoint = 2;
    placeLocomotiveAt(skip->transform().position());
    EXPECT_FALSE(skip->getComponent<engine::BoxCollider>()->enabled());
    EXPECT_EQ(walker()->currentWayPoint, 2);
    wait(0.45);
    EXPECT_EQ(walker()->currentWayPoint, 3);
    placeLocomotiveAt(at("Level_3/Events/CrossingTrigger_0"));
    placeLocomotiveAt(skip->transform().position());
    wait(0.6);
    EXPECT_EQ(walker()->currentWayPoint, 3) << "a node skip works once";

    // A stopped train: the player running into the other locomotive's volume stands both trains.
    GameObject* group = findAny("Level_3/Events/OtherTrain_0");
    group->setActive(true);
    wait(5);
    SplineWalker* npc = walkerOf("Level_3/Events/OtherTrain_0/Cars/Locomotive");
    ASSERT_GT(npc->speed, 0.0f);
    walker()->speed = 3.0f;
    for (auto& w : walker()->allLocomotorVagonsList)
        w->getComponent<SplineWalker>()->speed = 3.0f;
    placeLocomotiveAt(npc->transform().position());
    EXPECT_FLOAT_EQ(walker()->speed, 0.0f);
    for (auto& w : walker()->allLocomotorVagonsList)
        EXPECT_FLOAT_EQ(w->getComponent<SplineWalker>()->speed, 0.0f);
    EXPECT_LT(npc->speed, 0.21f) << "stood, then gaining again from nothing";
}

TEST_F(LevelEvents, TheWaitingCarsStopAtTheLoweredArmsAndGoOverOnceTheyAreUp) {
    play(3);
    GameObject* cars = findAny("Level_3/Events/WaitingCars_0");
    auto* hold = cars->getComponent<CrossingCarsHold>();
    ASSERT_NE(hold, nullptr);
    Ardent::RailKit::RkRailBarriersController* barriers = hold->barriers.get();
    ASSERT_NE(barriers, nullptr);
    const Vec3 centre = barriers->transform().position();
    GameObject* first = cars->transform().child(0);
    GameObject* second = cars->transform().child(1);
    // Distance from the crossing's middle along the way the cars drive (negative: not there yet).
    auto along = [&](GameObject* car) {
        auto pts = car->getComponent<engine::WaypointMover>()->points();
        Vec3 way = pts.back()->transform().position() - pts.front()->transform().position();
        way.y = 0;
        Vec3 at = car->transform().position() - centre;
        at.y = 0;
        return glm::dot(at, glm::normalize(way));
    };
    // The barriers come down for a train one block away; the train reaching the trigger sends the cars.
    barriers->closeAhead(true);
    placeLocomotiveAt(at("Level_3/Events/CrossingTrigger_0"));
    wait(4);
    EXPECT_NEAR(along(first), -hold->stopLine, 1.0f) << "the first car waits at the arms";
    EXPECT_NEAR(along(second), -hold->stopLine - hold->gap, 1.0f) << "the second one behind it";
    ASSERT_EQ(barriers->barrierState, Ardent::RailKit::RkRailBarriersController::BarrierState::isDown);
    // Up after the hold (nothing on the crossing); the cars go once the arms have risen, and cross.
    wait(1.0);
    ASSERT_EQ(barriers->barrierState, Ardent::RailKit::RkRailBarriersController::BarrierState::isUp);
    wait(CrossingCarsHold::kArmsUp - 1.0);
    EXPECT_NEAR(along(first), -hold->stopLine, 1.0f) << "still waiting while the arms rise";
    wait(4);
    EXPECT_GT(along(first), 8.0f) << "over the road";
    EXPECT_GT(along(second), along(first) - hold->gap - 1.0f) << "close behind";
}

TEST_F(LevelEvents, RunningIntoAnOtherTrainThatStandsNobodyIsACrash) {
    // Level 11's timber train has no volume that stands the player: any of its cars is solid.
    play(11);
    boardAndClose();
    GameObject* group = findAny("Level_11/Events/OtherTrain_0");
    group->setActive(true);
    wait(5);
    // A wagon rather than the locomotive: the wagons are solid too.
    SplineWalker* loco11 = walkerOf("Level_11/Events/OtherTrain_0/Cars/Locomotive");
    ASSERT_TRUE(loco11 && !loco11->allLocomotorVagonsList.empty());
    SplineWalker* npc = loco11->allLocomotorVagonsList.back()->getComponent<SplineWalker>();
    ASSERT_GT(npc->speed, 0.0f);
    EXPECT_FALSE(gsh()->level_fail->activeSelf());
    placeLocomotiveAt(npc->transform().position());
    wait(2.5);
    EXPECT_TRUE(gsh()->level_fail->activeSelf()) << "the crash ends the run";
}

TEST_F(LevelEvents, TheHealthBarGoesOnceThePauseDialogIsUp) {
    play(1);
    GameObject* pause = gsh()->pause_dailoug.get();
    GameObject* bar = GameObject::create("HealthBar");
    bar->addComponent<HideHealthbarAtpause>()->Pause = pause;
    frame();
    EXPECT_TRUE(bar->activeSelf());
    gsh()->pause_game_play();
    frame();
    EXPECT_FALSE(bar->activeSelf());
    gsh()->resume_game_play();
    frame();
    EXPECT_FALSE(bar->activeSelf()) << "nothing shows it again";
}
