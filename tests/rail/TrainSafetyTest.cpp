// Trains on a shared layout: they stop behind each other along the line, keep together over points and
// crossings, and are heard from the start.
#include "RailTestKit.h"

#include "engine/audio/Audio.h"
#include "engine/ui/UI.h"
#include "rail/RkRailBarriersController.h"
#include "rail/RkTrainSoundController.h"

#include <algorithm>

using namespace railtest;
using Ardent::RailKit::RkRailBarriersController;
using Ardent::RailKit::RkTrainSoundController;
using engine::Engine;
using BarrierState = RkRailBarriersController::BarrierState;

namespace {

class TrainSafety : public RailScene {
  protected:
    // Two wagons set down 5 and 10 behind the locomotive's first node on a straight line, then the whole
    // train started; returns the wagons, the last one last.
    std::vector<GameObject*> twoWagonsBehind(GameObject* loco, GameObject* block) {
        std::vector<GameObject*> wagons;
        for (int i = 0; i < 2; ++i) {
            Vec3 at = nodePosition(block, 1) - Vec3(0, 0, 5.0f * static_cast<float>(i + 1));
            wagons.push_back(wagon(loco, at, at + Vec3(0, 0, 1), i == 1));
        }
        std::vector<GameObject*> vehicles = wagons;
        vehicles.push_back(loco);
        activate(vehicles);
        return wagons;
    }
};

std::string blockOf(GameObject* vehicle) {
    SplineWalker* w = vehicle->getComponent<SplineWalker>();
    pathNodes* p = w->_pathNodes.at(static_cast<size_t>(w->currentPathNode)).get();
    return p ? p->gameObject()->root()->name() : "";
}

float flatDistance(GameObject* a, GameObject* b) {
    Vec3 d = a->transform().position() - b->transform().position();
    d.y = 0;
    return glm::length(d);
}

} // namespace

TEST_F(TrainSafety, FastTrainBehindASlowOneOnACurveStopsBehindIt) {
    // Twelve blocks round a ring of radius 19: the train ahead is round the bend, off any straight line
    // from the locomotive behind.
    auto blocks = ring(12);
    GameObject* slow = locomotiveOn(blocks[0], "trainLocomotor_0", [](SplineWalker& w) { w.speed = 2; });
    GameObject* slowWagon = wagon(slow, nodePosition(blocks[11], 1), nodePosition(blocks[11], 2), true);
    GameObject* fast = locomotiveOn(blocks[6], "trainLocomotor_6", [](SplineWalker& w) { w.speed = 20; });
    activate({slowWagon, slow, fast});
    SplineWalker* fw = walker(fast);

    float closest = 1e9f;
    bool halted = false;
    for (int i = 0; i < static_cast<int>(20.0 / kStep); ++i) {
        Engine::get().frame(kStep);
        closest = std::min({closest, flatDistance(fast, slow), flatDistance(fast, slowWagon)});
        halted = halted || !fw->canMove;
    }
    EXPECT_TRUE(halted) << "the fast train caught up and waited";
    // Bodies are 4 long: closer than that they overlap; the look-ahead keeps them far apart.
    EXPECT_GT(closest, 20.0f);
    EXPECT_TRUE(walker(slow)->canMove) << "the train ahead never sees the one behind it";
}

TEST_F(TrainSafety, LookAheadFollowsThePointsAsTheyStand) {
    // The locomotive heads for the common end of a switch; a train stands on the branch the points are
    // not set for, then they are thrown towards it.
    block("PlainBlock", "railBlock_0", {0, 0, -5});
    GameObject* approach = block("PlainBlock", "railBlock_1", {0, 0, 5});
    GameObject* swBlock = block("SwitchBlock", "railBlock_2", {0, 0, 15});
    block("PlainBlock", "railBlock_3", {0, 0, 25});
    GameObject* branch = block("PlainBlock", "railBlock_4", {4, 0, 25});
    block("PlainBlock", "railBlock_5", {0, 0, 35});
    block("PlainBlock", "railBlock_6", {4, 0, 35});
    GameObject* standing = locomotiveOn(branch, "trainLocomotor_4", [](SplineWalker& w) { w.speed = 0; });
    GameObject* loco = locomotiveOn(approach, "trainLocomotor_1", [](SplineWalker& w) { w.speed = 0; });
    activate({standing, loco});
    run(0.1);
    auto* sw = swBlock->getComponentInChildren<RkRotateRailSwitch>();
    ASSERT_EQ(sw->switchState, RkRotateRailSwitch::SwitchState::GoAhead);
    EXPECT_FALSE(walker(loco)->vehicleAhead()) << "straight on: the branch is not on its way";
    GameObject* button =
        sw->controlCanvas->gameObject()->getComponentInChildren<engine::Button>()->gameObject();
    sw->goyRailSwitchButton(button);
    EXPECT_TRUE(walker(loco)->vehicleAhead()) << "set for the branch: the train there is ahead";
}

TEST_F(TrainSafety, PointsStayLockedFromTheLocomotiveUntilTheLastWagonHasLeft) {
    block("PlainBlock", "railBlock_0", {0, 0, -15});
    block("PlainBlock", "railBlock_1", {0, 0, -5});
    GameObject* approach = block("PlainBlock", "railBlock_2", {0, 0, 5});
    GameObject* swBlock = block("SwitchBlock", "railBlock_3", {0, 0, 15});
    for (int i = 0; i < 4; ++i)
        block("PlainBlock", "railBlock_" + std::to_string(4 + i), {0, 0, 25.0f + 10 * i});
    block("PlainBlock", "railBlock_9", {4, 0, 25});
    GameObject* loco = locomotiveOn(approach, "trainLocomotor_2", [](SplineWalker& w) { w.speed = 3; });
    std::vector<GameObject*> vehicles;
    for (int i = 0; i < 2; ++i) {
        Vec3 at = nodePosition(approach, 1) - Vec3(0, 0, 6.0f * static_cast<float>(i + 1));
        vehicles.push_back(wagon(loco, at, at + Vec3(0, 0, 1), i == 1));
    }
    vehicles.push_back(loco);
    activate(vehicles);
    GameObject* last = vehicles[1];

    EXPECT_FALSE(SplineWalker::isBlockUnderTrain(swBlock));
    ASSERT_TRUE(runUntil([&] { return blockOf(loco) == "railBlock_3"; }, 10));
    bool spanned = false; // the locomotive beyond the points, the last wagon not yet on them
    while (blockOf(last) != "railBlock_4") {
        ASSERT_TRUE(SplineWalker::isBlockUnderTrain(swBlock))
            << "locomotive on " << blockOf(loco) << ", last wagon on " << blockOf(last);
        spanned = spanned || (blockOf(loco) == "railBlock_4" && blockOf(last) == "railBlock_2");
        ASSERT_LT(Engine::get().time(), 60.0);
        Engine::get().frame(kStep);
    }
    EXPECT_TRUE(spanned);
    EXPECT_FALSE(SplineWalker::isBlockUnderTrain(swBlock)) << "the whole train has left the points";
    EXPECT_TRUE(SplineWalker::isBlockUnderTrain(GameObject::find("railBlock_4")));
}

TEST_F(TrainSafety, BarriersStayDownUntilTheLastWagonOfASlowTrainHasCleared) {
    auto blocks = line({"PlainBlock", "PlainBlock", "LevelCrossingBlock", "PlainBlock", "PlainBlock",
                        "PlainBlock", "PlainBlock", "PlainBlock"});
    GameObject* loco = locomotiveOn(blocks[1], "trainLocomotor_1", [](SplineWalker& w) { w.speed = 1; });
    GameObject* last = twoWagonsBehind(loco, blocks[1]).back();
    auto* barriers = blocks[2]->getComponent<RkRailBarriersController>();

    ASSERT_TRUE(runUntil([&] { return blockOf(loco) == "railBlock_2"; }, 20));
    const double lowered = Engine::get().time();
    ASSERT_TRUE(runUntil(
        [&] {
            if (blockOf(last) == "railBlock_3") return true;
            EXPECT_EQ(barriers->barrierState, BarrierState::isDown)
                << "at " << Engine::get().time() - lowered << " s, last wagon on " << blockOf(last);
            return false;
        },
        60));
    EXPECT_GT(Engine::get().time() - lowered, RkRailBarriersController::kHoldWithWagons)
        << "the slow train takes longer than the usual hold";
    EXPECT_TRUE(runUntil([&] { return barriers->barrierState == BarrierState::isUp; },
                         RkRailBarriersController::kRecheck + 2 * kStep))
        << "up as soon as the crossing is clear";
}

// A train of a locomotive and two wagons on block 1 at speed 5, heading for the level crossing on block 3.
class CrossingAhead : public TrainSafety {
  protected:
    std::vector<GameObject*> blocks;
    GameObject* loco = nullptr;
    RkRailBarriersController* barriers = nullptr;
    void SetUp() override {
        TrainSafety::SetUp();
        blocks = line({"PlainBlock", "PlainBlock", "PlainBlock", "LevelCrossingBlock", "PlainBlock",
                       "PlainBlock", "PlainBlock", "PlainBlock"});
        loco = locomotiveOn(blocks[1], "trainLocomotor_1", [](SplineWalker& w) { w.speed = 5; });
        twoWagonsBehind(loco, blocks[1]);
        barriers = blocks[3]->getComponent<RkRailBarriersController>();
    }
};

TEST_F(CrossingAhead, BarriersAreDownBeforeTheTrainReachesTheCrossing) {
    auto* rec = blocks[3]->transform().find("barrier_1")->getComponent<BarrierRecorder>();
    ASSERT_EQ(barriers->barrierState, BarrierState::isUp);
    ASSERT_TRUE(runUntil([&] { return blockOf(loco) == "railBlock_2"; }, 20));
    EXPECT_EQ(barriers->barrierState, BarrierState::isDown)
        << "closed as the train heads into the block before";
    ASSERT_TRUE(runUntil([&] { return blockOf(loco) == "railBlock_3"; }, 20));
    ASSERT_FALSE(rec->downs.empty());
    // The arm's swing takes a second here: it must be over before the locomotive is on the crossing.
    EXPECT_GE(Engine::get().time() - rec->downs.front(), 1.0) << "lowered only as the train got there";
}

TEST_F(CrossingAhead, ATrainHaltedBeforeTheCrossingKeepsItClosedUntilItHasGoneOver) {
    ASSERT_TRUE(runUntil([&] { return blockOf(loco) == "railBlock_2"; }, 20));
    walker(loco)->speed = 0;
    run(RkRailBarriersController::kHoldWithWagons + 1.0);
    EXPECT_EQ(barriers->barrierState, BarrierState::isDown)
        << "past the hold, the train still waiting before it";
    walker(loco)->speed = 5;
    ASSERT_TRUE(runUntil([&] { return barriers->barrierState == BarrierState::isUp; }, 30));
    EXPECT_EQ(blockOf(loco), "railBlock_5") << "up once the train has gone over and its last wagon cleared";
}

TEST_F(TrainSafety, RunningSoundStartsAtSpawnWhateverTheComponentOrder) {
    block("PlainBlock", "railBlock_0", {0, 0, 5});
    block("PlainBlock", "railBlock_1", {0, 0, 15});
    block("PlainBlock", "railBlock_2", {0, 0, 25});
    // The walker listed before the sound component starts first and asks for a sound not made yet.
    GameObject* loco = GameObject::create("trainLocomotor_0");
    loco->setActive(false);
    loco->transform().setPosition(nodePosition(GameObject::find("railBlock_0"), 1));
    auto* w = loco->addComponent<SplineWalker>();
    w->isLocomotor = true;
    w->use_Raycast = true;
    loco->addComponent<engine::AudioSource>();
    auto* sound = loco->addComponent<RkTrainSoundController>();
    loco->setActive(true);
    ASSERT_EQ(w->speed, 4.0f) << "the default speed, below the first step of the speed buttons";
    run(1.0);
    ASSERT_TRUE(sound->_audioBackground);
    EXPECT_TRUE(sound->_audioBackground->isPlaying());

    // Stopped by a train ahead and released again, it is heard again at the same speed.
    sound->setBackgroundSound(false);
    run(0.1);
    EXPECT_TRUE(sound->_audioBackground->isPlaying());
}

TEST_F(TrainSafety, WagonsKeepTheirDistancesRoundARing) {
    auto blocks = ring(12);
    GameObject* loco = locomotiveOn(blocks[0], "trainLocomotor_0", [](SplineWalker& w) { w.speed = 13; });
    std::vector<GameObject*> train{loco};
    for (int i = 0; i < 2; ++i) {
        GameObject* b = blocks[static_cast<size_t>(11 - i)];
        train.push_back(wagon(loco, nodePosition(b, 1), nodePosition(b, 2), i == 1));
    }
    activate({train[1], train[2], train[0]});
    // Wagons set down on blocks behind head for the locomotive's node first; from there on they follow
    // the line.
    run(3.0);
    std::vector<float> start;
    for (size_t i = 1; i < train.size(); ++i)
        start.push_back(flatDistance(train[i - 1], train[i]));
    float worst = 0.0f;
    for (int i = 0; i < static_cast<int>(30.0 / kStep); ++i) {
        Engine::get().frame(kStep);
        for (size_t k = 1; k < train.size(); ++k)
            worst = std::max(worst, std::abs(flatDistance(train[k - 1], train[k]) - start[k - 1]));
    }
    // Round a polygon the straight distance between two vehicles 10 apart shrinks by up to 0.34 with a
    // corner between them; travel lost at the nodes would add up to whole units over 30 s.
    EXPECT_LT(worst, 0.4f);
}

TEST_F(TrainSafety, AStandingTrainReversesAndRunsBackWithItsWagonsBehind) {
    auto blocks = line({"PlainBlock", "PlainBlock", "PlainBlock", "PlainBlock", "EndBlock"});
    GameObject* loco = locomotiveOn(blocks[2], "trainLocomotor_2", [](SplineWalker& w) { w.speed = 6; });
    Vec3 at = nodePosition(blocks[2], 1) - Vec3(0, 0, 5);
    GameObject* wg = wagon(loco, at, at + Vec3(0, 0, 1), true);
    activate({wg, loco});
    SplineWalker* lw = walker(loco);
    EXPECT_FALSE(lw->reverseTrain()) << "not while it runs";
    ASSERT_TRUE(runUntil([&] { return blockOf(loco) == "railBlock_4" && lw->speed == 0.0f; }, 30));
    run(0.5);
    const Vec3 stoppedAt = loco->transform().position();
    const Vec3 wagonAt = wg->transform().position();
    ASSERT_TRUE(lw->reverseTrain());
    EXPECT_LT(glm::length(loco->transform().position() - wagonAt), 0.01f)
        << "the locomotive leads at the other end";
    EXPECT_LT(glm::length(wg->transform().position() - stoppedAt), 0.01f);
    lw->speed = 5;
    ASSERT_TRUE(runUntil([&] { return blockOf(loco) == "railBlock_1"; }, 20)) << "back the way it came";
    EXPECT_LT(loco->transform().position().z, wg->transform().position().z) << "the locomotive ahead";
    EXPECT_LT(glm::dot(loco->transform().forward(), Vec3(0, 0, -1)), 1.01f);
    EXPECT_GT(glm::dot(loco->transform().forward(), Vec3(0, 0, -1)), 0.99f) << "facing the way it runs";
}
