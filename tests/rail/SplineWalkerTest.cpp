/*
 * Drives locomotives and wagons over small track layouts and checks what the walkers do there:
 * running loops, turning paths round, taking switches, stopping at stations, end blocks and other
 * trains, closing barriers, and reporting progress. Most tests place blocks, configure staged
 * vehicles, activate them and then step the engine until a walker has entered a named block. They
 * compare the walker's path table index, waypoint, speed and timers with the scene, the recorders
 * and the captured log. Timing checks allow about one frame of 0.02 s, since events can be
 * observed only between frames.
 */
#include "RailTestKit.h"

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UI.h"
#include "rail/RkRailBarriersController.h"
#include "rail/RkTrainSoundController.h"

#include <cmath>
#include <map>
#include <stdexcept>

using namespace railtest;
using engine::Engine;
using SwitchState = RkRotateRailSwitch::SwitchState;

namespace {

// An empty reference becomes a visible placeholder, so a failed comparison prints readable text
// instead of dereferencing null.
std::vector<std::string> names(const pathNodes* p) {
    std::vector<std::string> out;
    for (auto& n : p->nodes)
        out.push_back(n ? n->name() : "<none>");
    return out;
}

// Turning a path round also renames its nodes, so the names look the same before and after.
// Comparing the objects themselves is what reveals the new order.
std::vector<GameObject*> objects(const pathNodes* p) {
    std::vector<GameObject*> out;
    for (auto& n : p->nodes)
        out.push_back(n.get());
    return out;
}

std::vector<std::string> inOrderNames(size_t n) {
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(Ardent::RailKit::nodeName(static_cast<int>(i)));
    return out;
}

// The block a walker has just entered: the root of its last entry node.
std::string enteredBlock(SplineWalker* w) {
    // Before the first block change there may be no entry node. The empty result then equals no
    // block name, so waiting loops simply go on.
    GameObject* n = w->newPathNodeGO.get();
    return n ? n->root()->name() : std::string();
}

// A report has the form name#index, so "trainLocomotor_3#7" gives 7. Without a '#', the search
// result plus one wraps to 0 and stoi throws on the leading letters.
int blockIndexOf(const std::string& report) {
    return std::stoi(report.substr(report.find('#') + 1));
}

// The text of this exception depends on the standard library, so it is produced by a real failing
// access rather than written out. An index inside the size gives an empty string.
std::string rangeErrorText(size_t size, size_t index) {
    try {
        (void)std::vector<char>(size).at(index);
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return {};
}

// Height is left out, so only the spacing along the ground counts.
float horizontalDistance(GameObject* a, GameObject* b) {
    Vec3 d = a->transform().position() - b->transform().position();
    return std::sqrt(d.x * d.x + d.z * d.z);
}

// The background source is created when the sound controller starts, so this is null until the
// first frame after activation.
engine::AudioSource* background(GameObject* loco) {
    return loco->getComponent<Ardent::RailKit::RkTrainSoundController>()->_audioBackground.get();
}
engine::AudioSource* extraSound(GameObject* loco) {
    return loco->getComponent<Ardent::RailKit::RkTrainSoundController>()->_audioExtraSound.get();
}

} // namespace

// ---------------------------------------------------------------- running a loop

class TrainWalker : public RailScene {};

// Runs a locomotive and three wagons twice round a closed ring of 24 blocks, which tests block
// changes at many headings. It checks three things: that each vehicle stays on the track, that the
// wagons keep their spacing, and that the blocks are reported in ring order.
TEST_F(TrainWalker, LocomotiveWithWagonsRunsALoopOfPlainBlocksInLine) {
    constexpr int kBlocks = 24;
    auto blocks = ring(kBlocks);
    auto* gc = gameController();
    GameObject* loco = locomotiveOn(blocks[3], "trainLocomotor_3", [](SplineWalker& w) {
        w.speed = 10;
        w.m_updateStationPanel = true;
    });
    GameObject* w1 = wagon(loco, nodePosition(blocks[2], 3), nodePosition(blocks[2], 4));
    GameObject* w2 = wagon(loco, nodePosition(blocks[2], 1), nodePosition(blocks[2], 2));
    GameObject* w3 = wagon(loco, nodePosition(blocks[1], 3), nodePosition(blocks[1], 4), true);
    engine::LogCapture log;
    // The wagons have been claimed by the time this returns, so the list can be checked before any
    // frame runs.
    activate({w1, w2, w3, loco});

    SplineWalker* lw = walker(loco);
    ASSERT_EQ(lw->allLocomotorVagonsList.size(), 3u);
    EXPECT_EQ(lw->allLocomotorVagonsList[0].get(), w1);
    EXPECT_EQ(lw->allLocomotorVagonsList[2].get(), w3);
    EXPECT_TRUE(lw->locomotorHasVagons);
    EXPECT_TRUE(walker(w3)->locomotorHasVagons);
    EXPECT_EQ(lw->tmpPN.get(), pathIn(blocks[3])) << "the downward ray finds the block under the locomotive";
    EXPECT_TRUE(log.contains("hit : railBlock_3"));
    EXPECT_TRUE(log.contains("tmpPN ---- >> : rail : 5"));

    // On a regular polygon the middle of a side is nearest to the centre and a corner is farthest.
    // With 24 sides of 10 units this gives about 37.98 and 38.31, so with the margin of 0.2 a
    // vehicle must stay between roughly 37.78 and 38.51.
    const float apothem = 10.0f / (2.0f * std::tan(3.14159265f / kBlocks));
    const float circumradius = 10.0f / (2.0f * std::sin(3.14159265f / kBlocks));
    std::vector<GameObject*> train{loco, w1, w2, w3};
    // 2700 steps of 0.02 s make 54 s, or about 540 units at speed 10. Two laps take 480, so the
    // rest absorbs the start and any lost distance.
    for (int i = 0; i < 2700; ++i) { // two laps of 240 units at (a little under) 10 units per second
        Engine::get().frame(kStep);
        if (i < 150) continue; // wagons first make straight for the locomotive's first node
        for (GameObject* v : train) {
            Vec3 p = v->transform().position();
            float r = std::sqrt(p.x * p.x + p.z * p.z);
            ASSERT_GT(r, apothem - 0.2f) << v->name() << " left the ring at step " << i;
            ASSERT_LT(r, circumradius + 0.2f) << v->name() << " left the ring at step " << i;
        }
        // Each vehicle is compared with the one directly ahead of it, so a single slipping wagon
        // is named instead of being hidden in the length of the whole train.
        for (size_t k = 1; k < train.size(); ++k) {
            float gap = horizontalDistance(train[k - 1], train[k]);
            ASSERT_GT(gap, 4.0f) << "wagon " << k << " at step " << i;
            ASSERT_LT(gap, 5.2f) << "wagon " << k << " at step " << i;
        }
    }

    // The locomotive reports every block of the ring in order, twice round.
    std::vector<int> visited;
    for (const std::string& r : gc->reports) {
        ASSERT_EQ(r.substr(0, r.find('#')), "trainLocomotor_3");
        int b = blockIndexOf(r);
        // A block is reported at several of its nodes, so equal neighbours are merged to leave one
        // entry per block passed.
        if (visited.empty() || visited.back() != b) visited.push_back(b);
    }
    ASSERT_GE(visited.size(), static_cast<size_t>(2 * kBlocks));
    // The first block is not fixed, just the succession: each entry is one higher than the last,
    // and 23 wraps to 0.
    for (size_t k = 1; k < visited.size(); ++k)
        ASSERT_EQ(visited[k], (visited[k - 1] + 1) % kBlocks) << k;
    EXPECT_FALSE(log.contains("Exception"));
    EXPECT_FALSE(log.contains("_M_range_check"));
}

TEST_F(TrainWalker, LocomotiveOverGroundWithoutTrackKeepsTheFirstPathOfTheTable) {
    // The ground's top face lies at -3 + 0.5 = -2.5, so the downward ray hits something that has
    // no path. The one real block stands 40 units to the side, so the path table is not empty.
    GameObject* ground = GameObject::create("ground");
    ground->transform().setPosition({0, -3, 0});
    ground->addComponent<engine::BoxCollider>()->setSize({200, 1, 200});
    block("PlainBlock", "railBlock_0", {40, 0, 5});
    engine::LogCapture log;
    GameObject* loco = locomotive("trainLocomotor_0", {0, 0, 0}, {0, 0, 1});
    activate({loco});
    EXPECT_EQ(log.count("hit : ground"), 2);
    EXPECT_FALSE(log.contains("tmpPN")) << "nothing to report when the block under it holds no path";
    // Without a path below, the walker keeps its defaults: table entry 0 and waypoint 1.
    EXPECT_FALSE(walker(loco)->tmpPN);
    EXPECT_EQ(walker(loco)->currentPathNode, 0);
    EXPECT_EQ(walker(loco)->currentWayPoint, 1);
    EXPECT_FALSE(log.contains("Exception"));
}

// ---------------------------------------------------------------- reversal

struct ReversalCase {
    const char* what;
    const char* entered; // kind of the second block
    float yaw;           // of the second block
    // Lists the paths whose node order is checked. The first one must be the path the train takes,
    // because the test compares the walker's path index with it.
    std::vector<const char*> paths;
    bool reversed;
};
// GoogleTest prints parameters through this overload, so a failure shows the description instead
// of raw bytes.
void PrintTo(const ReversalCase& c, std::ostream* os) {
    *os << c.what;
}

class BlockReversal : public RailScene, public ::testing::WithParamInterface<ReversalCase> {};

// A path is walked from node (0) upward, so a train arriving at the last node needs the order
// reversed. For the switch both branches must turn together, although the train runs over just one
// of them.
TEST_P(BlockReversal, EnteringAtTheLastNodeTurnsThePathsRound) {
    const ReversalCase& c = GetParam();
    GameObject* first = block("PlainBlock", "railBlock_0", {0, 0, 5});
    // A switch laid backwards meets the first block with the free end of its straight branch.
    GameObject* second = block(c.entered, "railBlock_1", {0, 0, 15}, c.yaw);
    block("PlainBlock", "railBlock_2", {0, 0, 25});
    // The order is saved before any vehicle is active, because entering the block changes the
    // paths in place.
    std::map<std::string, std::vector<GameObject*>> before;
    for (const char* p : c.paths)
        before[p] = objects(pathIn(second, p));

    GameObject* loco = locomotiveOn(first, "trainLocomotor_0");
    activate({loco});
    ASSERT_TRUE(runUntil([&] { return enteredBlock(walker(loco)) == "railBlock_1"; }, 10)) << c.what;

    for (const char* p : c.paths) {
        pathNodes* path = pathIn(second, p);
        std::vector<GameObject*> expected = before[p];
        if (c.reversed) std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(objects(path), expected) << c.what << ": " << p;
        // The nodes are renamed along with the reversal, so entry i is called node (i) in either
        // case.
        EXPECT_EQ(names(path), inOrderNames(path->nodes.size())) << c.what << ": " << p;
    }
    EXPECT_EQ(walker(loco)->newPathNodeGO->name(), "node (0)") << c.what;
    // Node (0) lies where the walker stands; the rest of the step takes it on toward node (1).
    EXPECT_EQ(walker(loco)->currentWayPoint, 1);
    EXPECT_EQ(walker(loco)->currentPathNode, pathIn(second, c.paths[0])->idx);
    // The train goes on through the block and into the next one.
    EXPECT_TRUE(runUntil([&] { return enteredBlock(walker(loco)) == "railBlock_2"; }, 10)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    TrainWalker, BlockReversal,
    ::testing::Values(ReversalCase{"plain block entered at node (0)", "PlainBlock", 0, {"rail"}, false},
                      ReversalCase{"plain block entered at its last node", "PlainBlock", 180, {"rail"}, true},
                      ReversalCase{"switch entered at its straight free end",
                                   "SwitchBlock",
                                   180,
                                   {"straightRail", "turnRail"},
                                   true}));

// The reversal changes the block itself and not one walker's view of it. A follower must therefore
// find the path already running its way; turning it a second time would send the wagon backward.
TEST_F(TrainWalker, ASecondTrainDoesNotTurnAReversedPathBack) {
    GameObject* first = block("PlainBlock", "railBlock_0", {0, 0, 5});
    GameObject* second = block("PlainBlock", "railBlock_1", {0, 0, 15}, 180);
    block("PlainBlock", "railBlock_2", {0, 0, 25});
    block("PlainBlock", "railBlock_3", {0, 0, 35});
    block("PlainBlock", "railBlock_4", {0, 0, 45});
    std::vector<GameObject*> before = objects(pathIn(second));
    GameObject* loco = locomotiveOn(first, "trainLocomotor_0", [](SplineWalker& w) { w.speed = 8; });
    // A wagon behind it enters the same block after the locomotive turned it round.
    GameObject* w =
        wagon(loco, first->transform().position() - Vec3(0, 0, 7.5f), nodePosition(first, 0), true);
    activate({w, loco});
    // Waiting for the wagon rather than the locomotive matters here, since a second reversal could
    // happen only when the wagon enters.
    ASSERT_TRUE(runUntil([&] { return enteredBlock(walker(w)) == "railBlock_1"; }, 10));
    std::reverse(before.begin(), before.end());
    EXPECT_EQ(objects(pathIn(second)), before) << "reversed once, by the locomotive";
    EXPECT_EQ(walker(w)->newPathNodeGO->name(), "node (0)");
}

TEST_F(TrainWalker, KeepsItsHeadingWhenTheNextPathStartsWhereItStands) {
    // Blocks laid along +x: the entry node of each next path lies on the node just reached, which gives
    // no direction to turn to.
    std::vector<GameObject*> blocks;
    for (int i = 0; i < 6; ++i)
        blocks.push_back(block("PlainBlock", "railBlock_" + std::to_string(i),
                               {5.0f + 10.0f * static_cast<float>(i), 0, 0}, 90));
    GameObject* loco = locomotiveOn(blocks[0], "trainLocomotor_0", [](SplineWalker& w) { w.speed = 20; });
    activate({loco});
    // Holds the smallest cosine between the heading and +x seen in any frame, so a swing lasting a
    // single frame is still caught. The limit of 0.99999 allows about a quarter of a degree.
    float worst = 1.0f;
    int changes = 0;
    std::string last;
    // 120 frames are 2.4 s, or about 48 units at speed 20. That crosses several block joints and
    // still ends on the 60 units of track.
    for (int i = 0; i < 120; ++i) {
        Engine::get().frame(kStep);
        worst = std::min(worst, glm::dot(loco->transform().forward(), Vec3(1, 0, 0)));
        if (enteredBlock(walker(loco)) != last) {
            last = enteredBlock(walker(loco));
            ++changes;
        }
    }
    EXPECT_GE(changes, 3);
    EXPECT_GT(worst, 0.99999f) << "the locomotive swung off its heading at a block change";
}

// ---------------------------------------------------------------- switches

enum class End { Common, StraightFree, TurnFree };

// One way into a switch and its expected outcome. At the common end the points choose the path, so
// they stay as they are and no message is sent. At a free end the path is given by the track, so
// the points are set to match it and a message is sent.
struct SwitchCase {
    const char* what;
    End end;
    SwitchState pointsBefore;
    const char* taken;
    SwitchState pointsAfter;
    bool messageSent;
};
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.what;
}

// Lays a layout for each end of the switch and keeps the approach block, so that the test can
// place its locomotive there.
class SwitchEntry : public RailScene, public ::testing::WithParamInterface<SwitchCase> {
  protected:
    // The approach block (railBlock_1) leads into the switch (railBlock_2) at the chosen end.
    GameObject* build(End end) {
        GameObject* sw = nullptr;
        GameObject* approach = nullptr;
        switch (end) {
        case End::Common:
            // Both exits need track beyond them, as either path may be taken. The turn branch ends
            // 4 units to the side, which is where railBlock_4 begins.
            approach = block("PlainBlock", "railBlock_1", {0, 0, 5});
            sw = block("SwitchBlock", "railBlock_2", {0, 0, 15});
            block("PlainBlock", "railBlock_3", {0, 0, 25});
            block("PlainBlock", "railBlock_4", {4, 0, 25});
            block("PlainBlock", "railBlock_5", {0, 0, 35});
            break;
        case End::StraightFree:
            approach = block("PlainBlock", "railBlock_1", {0, 0, 5});
            sw = block("SwitchBlock", "railBlock_2", {0, 0, 15}, 180);
            block("PlainBlock", "railBlock_3", {0, 0, 25});
            break;
        case End::TurnFree:
            // Turned by 180 degrees, the free end of the turn branch moves from x = 4 to x = -4
            // and faces the approach, so the approach block is shifted by the same amount.
            approach = block("PlainBlock", "railBlock_1", {-4, 0, 5});
            sw = block("SwitchBlock", "railBlock_2", {0, 0, 15}, 180);
            block("PlainBlock", "railBlock_3", {0, 0, 25});
            break;
        }
        approach_ = approach;
        return sw;
    }
    GameObject* approach_ = nullptr;
};

// Tells moved points from untouched ones by the animation time: the state is left to age first, so
// a replay shows up as a time near zero even if the state name does not change.
TEST_P(SwitchEntry, SetsOrFollowsThePoints) {
    const SwitchCase& c = GetParam();
    GameObject* swBlock = build(c.end);
    auto* sw = swBlock->getComponentInChildren<RkRotateRailSwitch>();
    auto* gc = gameController();
    GameObject* loco =
        locomotiveOn(approach_, "trainLocomotor_1", [](SplineWalker& w) { w.m_updateStationPanel = true; });
    activate({loco});
    // Throwing the points this way sends no message to the controller, so the message counts below
    // concern the train alone.
    if (c.pointsBefore == SwitchState::GoTurn) sw->goTurnSwitch();
    run(1.0); // the points' animation settles in its state
    auto* animator = sw->getComponent<engine::Animator>();
    const std::string stateBefore = animator->currentStateName();
    // This sets the baseline for the checks after entry. A time above 0.4 then means untouched
    // points, and one below 0.1 means the animation was started again.
    ASSERT_GT(animator->stateTime(), 0.4f);

    ASSERT_TRUE(runUntil([&] { return enteredBlock(walker(loco)) == "railBlock_2"; }, 10)) << c.what;
    EXPECT_EQ(walker(loco)->currentPathNode, pathIn(swBlock, c.taken)->idx) << c.what;
    EXPECT_EQ(sw->switchState, c.pointsAfter) << c.what;
    auto* image = sw->controlCanvas->gameObject()->getComponentInChildren<engine::Image>();
    if (c.messageSent) {
        ASSERT_EQ(gc->switchMessages.size(), 1u) << c.what;
        EXPECT_EQ(gc->switchMessages[0].switchState, c.pointsAfter);
        EXPECT_EQ(gc->switchMessages[0].senderGameObject.get(), swBlock);
        EXPECT_EQ(image->sprite, c.pointsAfter == SwitchState::GoTurn ? sw->imageGoTurn : sw->imageGoAhead);
        // The animator takes up the requested state during a frame, so its name and time are read
        // after one more step.
        Engine::get().frame(kStep);
        // Forced settings replay the animation even when the points already stood that way.
        EXPECT_EQ(animator->currentStateName(), c.pointsAfter == SwitchState::GoTurn ? "Turn" : "Straight");
        EXPECT_LT(animator->stateTime(), 0.1f) << c.what;
    } else {
        EXPECT_TRUE(gc->switchMessages.empty()) << c.what;
        Engine::get().frame(kStep);
        EXPECT_EQ(animator->currentStateName(), stateBefore) << c.what;
        EXPECT_GT(animator->stateTime(), 0.4f) << "followed points are not moved: " << c.what;
    }
    EXPECT_TRUE(runUntil(
        [&] {
            // Leaving is recognised by an entry into some other railBlock. The prefix check keeps
            // an empty name from counting as having left.
            return enteredBlock(walker(loco)).rfind("railBlock_", 0) == 0 &&
                   enteredBlock(walker(loco)) != "railBlock_2";
        },
        10))
        << "the train leaves the switch: " << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    TrainWalker, SwitchEntry,
    ::testing::Values(SwitchCase{"common end, points straight", End::Common, SwitchState::GoAhead,
                                 "straightRail", SwitchState::GoAhead, false},
                      SwitchCase{"common end, points turned", End::Common, SwitchState::GoTurn, "turnRail",
                                 SwitchState::GoTurn, false},
                      SwitchCase{"straight free end, points turned", End::StraightFree, SwitchState::GoTurn,
                                 "straightRail", SwitchState::GoAhead, true},
                      SwitchCase{"turn free end, points straight", End::TurnFree, SwitchState::GoAhead,
                                 "turnRail", SwitchState::GoTurn, true},
                      SwitchCase{"turn free end, points already turned", End::TurnFree, SwitchState::GoTurn,
                                 "turnRail", SwitchState::GoTurn, true}));

// The points are thrown while the locomotive is already in the switch and its wagon is not. Each
// walker must choose its path when it enters, so the two end up on different branches.
TEST_F(TrainWalker, WagonFollowsPointsThrownBehindItsLocomotive) {
    block("PlainBlock", "railBlock_0", {0, 0, -5});
    GameObject* approach = block("PlainBlock", "railBlock_1", {0, 0, 5});
    GameObject* swBlock = block("SwitchBlock", "railBlock_2", {0, 0, 15});
    block("PlainBlock", "railBlock_3", {0, 0, 25});
    block("PlainBlock", "railBlock_4", {4, 0, 25});
    block("PlainBlock", "railBlock_5", {0, 0, 35});
    block("PlainBlock", "railBlock_6", {0, 0, 45});
    auto* sw = swBlock->getComponentInChildren<RkRotateRailSwitch>();
    auto* gc = gameController();
    GameObject* loco =
        locomotiveOn(approach, "trainLocomotor_1", [](SplineWalker& w) { w.m_updateStationPanel = true; });
    GameObject* w = wagon(loco, nodePosition(approach, 1) - Vec3(0, 0, 5), nodePosition(approach, 0), true);
    activate({w, loco});

    ASSERT_TRUE(runUntil([&] { return enteredBlock(walker(loco)) == "railBlock_2"; }, 10));
    // The path indices are read from the components, as a walker stores its path as a position in
    // the shared table.
    const int straight = pathIn(swBlock, "straightRail")->idx, turn = pathIn(swBlock, "turnRail")->idx;
    EXPECT_EQ(walker(loco)->currentPathNode, straight);
    GameObject* button =
        sw->controlCanvas->gameObject()->getComponentInChildren<engine::Button>()->gameObject();
    sw->goyRailSwitchButton(button);
    ASSERT_EQ(sw->switchState, SwitchState::GoTurn);

    ASSERT_TRUE(runUntil([&] { return enteredBlock(walker(w)) == "railBlock_2"; }, 10));
    EXPECT_EQ(walker(w)->currentPathNode, turn) << "the wagon reads the points as they stand when it arrives";
    EXPECT_EQ(walker(loco)->currentPathNode, straight);
    // A throw by the button sends no message, and neither does a train that follows the points
    // from the common end.
    EXPECT_TRUE(gc->switchMessages.empty());
    EXPECT_TRUE(runUntil([&] { return enteredBlock(walker(w)) == "railBlock_4"; }, 10))
        << "down the turn branch";
}

// ---------------------------------------------------------------- station and end blocks

TEST_F(TrainWalker, StationStopBrakesStandsAndAcceleratesBackToTheEntrySpeed) {
    // Two plain blocks come before the station, so the train reaches it through a normal block
    // change at its own speed of 4. The blocks behind it give room for the run after the restart.
    auto blocks = line({"PlainBlock", "PlainBlock", "StationBlock", "PlainBlock", "PlainBlock", "PlainBlock",
                        "PlainBlock", "PlainBlock", "PlainBlock"});
    GameObject* loco = locomotiveOn(blocks[0], "trainLocomotor_0",
                                    [](SplineWalker& w) { w.trainTimeToStopAtStation = 2.5f; });
    activate({loco});
    SplineWalker* lw = walker(loco);
    ASSERT_FLOAT_EQ(lw->speed, 4.0f);
    ASSERT_TRUE(runUntil([&] { return enteredBlock(lw) == "railBlock_2"; }, 20));
    EXPECT_EQ(lw->speed, 10.0f) << "a station stop first raises the speed to 10";
    EXPECT_EQ(background(loco)->oneShotCount(), 1) << "the horn, on the running-sound source";
    EXPECT_GE(extraSound(loco)->oneShotCount(), 1) << "the braking sound";

    // Expected profile: down by 0.15 every 0.1 s below 0, held, up by 0.2 every 0.1 s to the entry speed.
    std::vector<float> expected;
    // The steps repeat the same float subtraction, so the speeds can be compared exactly. From 10,
    // 66 steps of 0.15 leave about 0.1 and the 67th would go below zero, so it is clamped to 0.
    for (float v = 10.0f;;) {
        v -= 0.15f;
        if (v < 0.0f) {
            expected.push_back(0.0f);
            break;
        }
        expected.push_back(v);
    }
    const size_t brakeTicks = expected.size();
    // The last step is clamped to 4, so rounding in the repeated additions cannot leave the final
    // speed slightly off.
    for (float v = 0.0f;;) {
        v += 0.2f;
        if (v >= 4.0f) {
            expected.push_back(4.0f);
            break;
        }
        expected.push_back(v);
    }
    EXPECT_EQ(brakeTicks, 67u);

    std::vector<float> seen;
    std::vector<double> at;
    double entered = Engine::get().time();
    float last = lw->speed;
    bool doorsAtStop = false;
    // Stopping takes about 6.7 s, standing 2.5 s and speeding up about 2 s, so 30 s is a generous
    // limit that ends the loop if the speed stops changing.
    while (seen.size() < expected.size() && Engine::get().time() < entered + 30) {
        Engine::get().frame(kStep);
        // Speed changes come 0.1 s apart and a frame lasts 0.02 s, so each change is seen by
        // itself and none is merged with the next.
        if (lw->speed != last) {
            last = lw->speed;
            seen.push_back(last);
            at.push_back(Engine::get().time());
            if (last == 0.0f) doorsAtStop = extraSound(loco)->oneShotCount() >= 1;
        }
    }
    ASSERT_EQ(seen, expected);
    // The tolerance is one frame plus a little for rounding, since a change is noticed at the end
    // of the frame it happened in.
    EXPECT_NEAR(at[0] - entered, 0.1, 0.021);
    for (size_t i = 1; i < brakeTicks; ++i)
        EXPECT_NEAR(at[i] - at[i - 1], 0.1, 0.021) << i;
    // Entry brakeTicks - 1 is the moment the speed reached 0 and entry brakeTicks is the first
    // step of the restart, so their distance is the standing time.
    EXPECT_NEAR(at[brakeTicks] - at[brakeTicks - 1], 2.5, 0.021) << "stands trainTimeToStopAtStation seconds";
    for (size_t i = brakeTicks + 1; i < at.size(); ++i)
        EXPECT_NEAR(at[i] - at[i - 1], 0.1, 0.021) << i;
    EXPECT_TRUE(doorsAtStop);
    EXPECT_TRUE(background(loco)->isPlaying()) << "the running sound resumes";
    EXPECT_LT(background(loco)->time(), 0.05f) << "from its start";
    EXPECT_FALSE(lw->IsInvoking(SplineWalker::kTimerRestartFromStation));
    Vec3 p = loco->transform().position();
    // At the restored speed of 4, one second must cover about 4 units, which shows that the train
    // really moves and does not just carry the right speed value.
    run(1.0);
    EXPECT_NEAR(glm::length(loco->transform().position() - p), 4.0f, 0.2f) << "runs on at 4";
}

// An end block sets its own starting speed of 10, so braking takes five seconds however fast the
// train arrived. The wagons have to stop with their locomotive.
TEST_F(TrainWalker, EndBlockBrakesFromTenInFiveSecondsAndTheTrainStaysAtRest) {
    auto blocks = line({"PlainBlock", "PlainBlock", "PlainBlock", "EndBlock"});
    GameObject* loco = locomotiveOn(blocks[1], "trainLocomotor_1");
    GameObject* w1 = wagon(loco, nodePosition(blocks[0], 3), nodePosition(blocks[0], 4));
    GameObject* w2 = wagon(loco, nodePosition(blocks[0], 1), nodePosition(blocks[0], 2), true);
    activate({w1, w2, loco});
    SplineWalker* lw = walker(loco);
    ASSERT_TRUE(runUntil([&] { return enteredBlock(lw) == "railBlock_3"; }, 20));
    EXPECT_EQ(lw->speed, 10.0f) << "always from 10, whatever the arrival speed (4 here)";
    const double entered = Engine::get().time();
    ASSERT_TRUE(runUntil([&] { return lw->speed == 0.0f; }, 10));
    EXPECT_NEAR(Engine::get().time() - entered, 5.0, 0.03);
    EXPECT_FALSE(lw->IsInvoking(SplineWalker::kTimerStopTrainOnBlockBarrier));

    std::vector<Vec3> rest;
    for (GameObject* v : {loco, w1, w2})
        rest.push_back(v->transform().position());
    run(3.0);
    // The index relies on both loops listing the vehicles in the same order. The positions are
    // compared exactly, so even slow creeping fails.
    int i = 0;
    for (GameObject* v : {loco, w1, w2}) {
        EXPECT_EQ(v->transform().position(), rest[static_cast<size_t>(i++)]) << v->name();
        EXPECT_EQ(walker(v)->speed, 0.0f) << v->name();
    }
    EXPECT_GT(glm::length(nodePosition(blocks[3], 8) - loco->transform().position()), 5.0f)
        << "halted inside the end block";
}

// A station stop whose timers are still running when the train meets an end block right behind it.
struct StationThenEndCase {
    const char* what;
    const char* timerAtEndBlock; // the station timer running as the train enters the end block
    float controlSpeed;          // set by a control just after the station was entered; 0: none
};
void PrintTo(const StationThenEndCase& c, std::ostream* os) {
    *os << c.what;
}

class StationThenEndBlock : public RailScene, public ::testing::WithParamInterface<StationThenEndCase> {};

// Two speed controls overlap here: a station timer is still running when the end block begins its
// own braking. The end block has to win and cancel the station timers, or the train would speed up
// again or restart after it has halted.
TEST_P(StationThenEndBlock, TheEndBlockBrakesTheTrainToRestBeforeItsBufferStop) {
    const StationThenEndCase& c = GetParam();
    auto blocks = line({"PlainBlock", "PlainBlock", "StationBlock", "EndBlock"});
    GameObject* loco = locomotiveOn(blocks[0], "trainLocomotor_0", [](SplineWalker& w) {
        w.speed = 20.0f; // the restart takes 10 s back to 20: the end block comes long before that
        w.trainTimeToStopAtStation = 0.5f;
    });
    activate({loco});
    SplineWalker* lw = walker(loco);
    ASSERT_TRUE(runUntil([&] { return enteredBlock(lw) == "railBlock_2"; }, 20));
    // Set after the station entry, this replaces the speed of 10 given there. Station braking
    // takes off 1.5 a second, so at 25 the train crosses the 40-unit block in under two seconds
    // with the braking timer still running.
    if (c.controlSpeed > 0) lw->speed = c.controlSpeed;
    bool timerRan = false;
    ASSERT_TRUE(runUntil(
        [&] {
            if (enteredBlock(lw) == "railBlock_3") return true;
            // The value is refreshed on each check until the end block is entered, so it keeps the
            // timer's state from just before the entry, which may cancel it.
            timerRan = lw->IsInvoking(c.timerAtEndBlock);
            return false;
        },
        30))
        << c.what;
    // If the timer was not running, the overlap never happened and the checks below would pass
    // without testing anything.
    ASSERT_TRUE(timerRan) << c.what << ": the layout must bring the train to the end block with "
                          << c.timerAtEndBlock << " running";
    EXPECT_EQ(lw->speed, 10.0f) << c.what;

    const double entered = Engine::get().time();
    ASSERT_TRUE(runUntil([&] { return lw->speed == 0.0f; }, 6.0)) << c.what << ": still at " << lw->speed;
    EXPECT_NEAR(Engine::get().time() - entered, 5.0, 0.03) << c.what << ": from 10 in five seconds";
    // A timer left pending could set the speed again later, so all three must be idle once the
    // train has stopped.
    for (const char* timer : {SplineWalker::kTimerStationController, SplineWalker::kTimerRestartFromStation,
                              SplineWalker::kTimerStopTrainOnBlockBarrier})
        EXPECT_FALSE(lw->IsInvoking(timer)) << c.what << ": " << timer;

    const Vec3 rest = loco->transform().position();
    run(12.0); // longer than the station's stand and restart would take
    EXPECT_EQ(loco->transform().position(), rest) << c.what;
    EXPECT_EQ(lw->speed, 0.0f) << c.what;
    EXPECT_EQ(enteredBlock(lw), "railBlock_3") << c.what;
    EXPECT_GT(glm::length(nodePosition(blocks[3], 8) - rest), 5.0f) << c.what << ": short of the buffer stop";
}

INSTANTIATE_TEST_SUITE_P(
    TrainWalker, StationThenEndBlock,
    ::testing::Values(StationThenEndCase{"the restart from the station still accelerating",
                                         SplineWalker::kTimerRestartFromStation, 0.0f},
                      StationThenEndCase{"the station stop still braking, its speed raised by a control",
                                         SplineWalker::kTimerStationController, 25.0f}));

// ---------------------------------------------------------------- look-ahead

TEST_F(TrainWalker, LocomotiveHaltsBehindAnotherTrainAndGoesOnWhenItMoves) {
    // The two locomotives start five blocks, or 50 units, apart. At speed 10 the follower still
    // has a clear line after half a second and comes within reach of the train ahead during the
    // next five.
    std::vector<std::string> kinds(20, "PlainBlock");
    auto blocks = line(kinds);
    GameObject* ahead = locomotiveOn(blocks[6], "trainLocomotor_6", [](SplineWalker& w) { w.speed = 0; });
    GameObject* behind = locomotiveOn(blocks[1], "trainLocomotor_1", [](SplineWalker& w) { w.speed = 10; });
    activate({ahead, behind});
    SplineWalker* bw = walker(behind);
    run(0.5);
    EXPECT_TRUE(background(behind)->isPlaying()) << "running above speed 5 with a clear line";

    run(5.0);
    EXPECT_FALSE(bw->canMove);
    EXPECT_FALSE(background(behind)->isPlaying()) << "the running sound stops behind a train";
    const Vec3 halted = behind->transform().position();
    // The look-ahead reaches 30 units and a frame covers 0.2, so the follower must halt just
    // inside that distance, between 29 and 30 units from the other train's rear.
    const float gap =
        ahead->transform().position().z - 2.0f - halted.z; // to the rear of the other train's body
    EXPECT_LT(gap, 30.0f);
    EXPECT_GT(gap, 29.0f);
    run(1.0);
    EXPECT_EQ(behind->transform().position(), halted);

    walker(ahead)->speed = 10;
    // No call tells the follower to resume. Its own look-ahead has to find the line clear and set
    // canMove again.
    ASSERT_TRUE(runUntil([&] { return bw->canMove; }, 5));
    run(1.0);
    EXPECT_GT(behind->transform().position().z, halted.z + 5.0f);
    EXPECT_TRUE(background(behind)->isPlaying());
}

TEST_F(TrainWalker, OnlyTrainsAheadStopALocomotive) {
    std::vector<std::string> kinds(8, "PlainBlock");
    auto blocks = line(kinds);
    // A post on the line ahead is hit by the look-ahead but is no train.
    GameObject* post = GameObject::create("signalPost");
    // The box is 1 unit deep, so its front face lies at 40 - 0.5 = 39.5, which is the value used
    // for the distance below.
    post->transform().setPosition({0, 0, 40});
    post->addComponent<engine::BoxCollider>()->setSize({1, 3, 1});
    GameObject* loco = locomotiveOn(blocks[0], "trainLocomotor_0", [](SplineWalker& w) { w.speed = 6; });
    activate({loco});
    SplineWalker* lw = walker(loco);
    run(0.2);
    ASSERT_TRUE(lw->canMove);
    run(2.5);
    Vec3 p = loco->transform().position();
    ASSERT_LT(39.5f - p.z, 30.0f) << "the post is in reach";
    run(0.5);
    EXPECT_TRUE(lw->canMove) << "a hit on another object does not stop the locomotive";
    // Half a second at speed 6 is 3 units, so a gain above 2.5 shows that the locomotive kept its
    // pace with the post in reach.
    EXPECT_GT(loco->transform().position().z, p.z + 2.5f);

    ASSERT_TRUE(runUntil([&] { return loco->transform().position().z > 45.0f; }, 5));
    lw->canMove = false; // with a clear line the next look-ahead lets it go on
    p = loco->transform().position();
    Engine::get().frame(kStep);
    EXPECT_GT(loco->transform().position().z, p.z);

    // The look-ahead restores canMove but does not touch the speed, so a speed of zero holds the
    // train even on a clear line.
    lw->speed = 0; // this stops it
    p = loco->transform().position();
    run(0.5);
    EXPECT_EQ(loco->transform().position(), p);
}

// ---------------------------------------------------------------- barriers

struct BarrierCase {
    const char* what;
    int wagons;
    // Seconds from the locomotive's entry into the crossing until the barriers rise: five if it
    // has wagons and three if it runs alone.
    double hold;
};
void PrintTo(const BarrierCase& c, std::ostream* os) {
    *os << c.what;
}

class BarrierHold : public RailScene, public ::testing::WithParamInterface<BarrierCase> {};

TEST_P(BarrierHold, BarriersStayDownWhileTheTrainPasses) {
    const BarrierCase& c = GetParam();
    auto blocks = line({"PlainBlock", "PlainBlock", "LevelCrossingBlock", "PlainBlock", "PlainBlock",
                        "PlainBlock", "PlainBlock", "PlainBlock", "PlainBlock", "PlainBlock"});
    GameObject* loco = locomotiveOn(blocks[1], "trainLocomotor_1");
    std::vector<GameObject*> vehicles;
    // Wagon 0 stands at node (3) facing node (4), and wagon 1 at node (1) facing node (2). A third
    // one would ask for node (-1) and throw, so this layout takes at most two wagons.
    for (int i = 0; i < c.wagons; ++i)
        vehicles.push_back(wagon(loco, nodePosition(blocks[0], 3 - 2 * i), nodePosition(blocks[0], 4 - 2 * i),
                                 i + 1 == c.wagons));
    vehicles.push_back(loco);
    activate(vehicles);
    auto* barriers = blocks[2]->getComponent<Ardent::RailKit::RkRailBarriersController>();
    ASSERT_EQ(barriers->barrierState, Ardent::RailKit::RkRailBarriersController::BarrierState::isUp);

    ASSERT_TRUE(runUntil([&] { return enteredBlock(walker(loco)) == "railBlock_2"; }, 20)) << c.what;
    const double entered = Engine::get().time();
    EXPECT_EQ(barriers->barrierState, Ardent::RailKit::RkRailBarriersController::BarrierState::isDown);
    EXPECT_GE(extraSound(loco)->oneShotCount(), 1) << "the horn";
    // The two waits bracket the raise. For a hold of 5 s the barriers must still be down at 4.9 s
    // and be up at 5.1 s.
    run(c.hold - 0.1);
    EXPECT_EQ(barriers->barrierState, Ardent::RailKit::RkRailBarriersController::BarrierState::isDown)
        << c.what;
    run(0.2);
    EXPECT_EQ(barriers->barrierState, Ardent::RailKit::RkRailBarriersController::BarrierState::isUp)
        << c.what;
    for (const char* b : {"barrier_1", "barrier_2"}) {
        auto* rec = blocks[2]->transform().find(b)->getComponent<BarrierRecorder>();
        ASSERT_EQ(rec->downs.size(), 1u) << b;
        ASSERT_EQ(rec->ups.size(), 1u) << b;
        EXPECT_NEAR(rec->downs[0] - entered, 0.0, 0.021) << b;
        EXPECT_NEAR(rec->ups[0] - entered, c.hold, 0.021) << c.what << " " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(TrainWalker, BarrierHold,
                         ::testing::Values(BarrierCase{"a train with wagons", 2, 5.0},
                                           BarrierCase{"a locomotive alone", 0, 3.0}));

// Each entry into the crossing schedules a raise of its own, so two trains close together leave
// two raises pending. The first one lifts the barriers and the second must find them up and add no
// further event.
TEST_F(TrainWalker, TwoLocomotivesInsideTheHoldTimeRaiseTheBarriersOnce) {
    std::vector<std::string> kinds(30, "PlainBlock");
    kinds[8] = "LevelCrossingBlock";
    auto blocks = line(kinds);
    GameObject* first = locomotiveOn(blocks[6], "trainLocomotor_6", [](SplineWalker& w) { w.speed = 20; });
    std::vector<GameObject*> vehicles;
    for (int i = 0; i < 3; ++i) {
        Vec3 at = nodePosition(blocks[6], 1) - Vec3(0, 0, 5.0f * static_cast<float>(i + 1));
        vehicles.push_back(wagon(first, at, at + Vec3(0, 0, 1), i == 2));
    }
    // 35 units behind the last wagon: just out of the second locomotive's look-ahead.
    Vec3 secondAt = nodePosition(blocks[6], 1) - Vec3(0, 0, 50);
    // At speed 20 the 50 units between the locomotives take about 2.5 s, so the second enters the
    // crossing well within the five seconds of the first.
    GameObject* second = locomotive("trainLocomotor_1", secondAt, secondAt + Vec3(0, 0, 1),
                                    [](SplineWalker& w) { w.speed = 20; });
    vehicles.push_back(first);
    vehicles.push_back(second);
    activate(vehicles);
    // Wagons anywhere in the scene count: the second locomotive holds the barriers as long too.
    EXPECT_TRUE(walker(second)->locomotorHasVagons);
    auto* barriers = blocks[8]->getComponent<Ardent::RailKit::RkRailBarriersController>();
    auto* rec = blocks[8]->transform().find("barrier_1")->getComponent<BarrierRecorder>();

    ASSERT_TRUE(runUntil([&] { return enteredBlock(walker(first)) == "railBlock_8"; }, 10));
    const double t1 = Engine::get().time();
    ASSERT_TRUE(runUntil([&] { return enteredBlock(walker(second)) == "railBlock_8"; }, 10));
    const double t2 = Engine::get().time();
    ASSERT_LT(t2 - t1, 5.0) << "inside the hold time";
    EXPECT_EQ(rec->downs.size(), 3u) << "closed one block ahead of the first, then each entry lowers again";
    // This stops between the two raises, just after the first is due at t1 + 5 and before the
    // second at t2 + 5.
    run(t1 + 5.05 - Engine::get().time());
    EXPECT_EQ(barriers->barrierState, Ardent::RailKit::RkRailBarriersController::BarrierState::isUp)
        << "the earlier raise lifts them";
    run(t2 + 5.1 - Engine::get().time());
    EXPECT_EQ(rec->ups.size(), 1u) << "the later raise finds them up";
    EXPECT_EQ(barriers->barrierState, Ardent::RailKit::RkRailBarriersController::BarrierState::isUp);
}

// ---------------------------------------------------------------- progress reports

TEST_F(TrainWalker, ProgressReportsNameTheLocomotiveAndTheBlockButNotTheLastNodeOfAPath) {
    // The block numbers 5, 17, 23 and 24 are not consecutive, so a report built from the order of
    // the blocks instead of their names would not match.
    GameObject* start = block("PlainBlock", "railBlock_5", {0, 0, 5});
    block("PlainBlock", "railBlock_17", {0, 0, 15});
    block("PlainBlock", "railBlock_23", {0, 0, 25});
    block("PlainBlock", "railBlock_24", {0, 0, 35});
    auto* gc = gameController();
    GameObject* loco =
        locomotiveOn(start, "trainLocomotor_5", [](SplineWalker& w) { w.m_updateStationPanel = true; });
    // A locomotive that does not report, on a line of its own.
    GameObject* otherLine = block("PlainBlock", "railBlock_40", {50, 0, 5});
    for (int i = 1; i < 4; ++i)
        block("PlainBlock", "railBlock_" + std::to_string(40 + i), {50, 0, 5 + 10.0f * i});
    GameObject* quiet = locomotiveOn(otherLine, "trainLocomotor_40");
    GameObject* w = wagon(loco, nodePosition(start, 1) - Vec3(0, 0, 5), nodePosition(start, 0), true);
    activate({w, loco, quiet});
    ASSERT_TRUE(runUntil([&] { return gc->reports.size() >= 7; }, 20));
    EXPECT_GT(walker(quiet)->currentWayPoint + walker(quiet)->currentPathNode, 2)
        << "the other locomotive ran too";
    // Starting at node (1), the train reports block 5 at nodes (2) and (3), then block 17 at nodes
    // (0) to (3). Node (4) is left out each time, which gives two and then four reports before
    // block 23 begins. An entry from the quiet locomotive would also break this sequence.
    const std::vector<std::string> expected{
        "trainLocomotor_5#5",  "trainLocomotor_5#5",  "trainLocomotor_5#17", "trainLocomotor_5#17",
        "trainLocomotor_5#17", "trainLocomotor_5#17", "trainLocomotor_5#23"};
    EXPECT_EQ(std::vector<std::string>(gc->reports.begin(), gc->reports.begin() + 7), expected);
}

TEST_F(TrainWalker, ReportingWithoutASceneControllerIsNoError) {
    // Here gameController() is deliberately not called, so the walker's reports find no tagged
    // object to go to.
    auto blocks = line({"PlainBlock", "PlainBlock", "PlainBlock"});
    GameObject* loco =
        locomotiveOn(blocks[0], "trainLocomotor_0", [](SplineWalker& w) { w.m_updateStationPanel = true; });
    engine::LogCapture log;
    activate({loco});
    ASSERT_TRUE(runUntil([&] { return enteredBlock(walker(loco)) == "railBlock_2"; }, 10));
    // Movement errors are logged as a text followed by " : " and the path index, so this looks for
    // any such line for path 0.
    EXPECT_FALSE(log.contains(" : 0"));
    EXPECT_FALSE(log.contains("Exception"));
}

// ---------------------------------------------------------------- guarded movement

struct ErrorCase {
    const char* what;
    std::function<void(SplineWalker&)> breakIt;
    // Called after breakIt, so it can use the walker's current state, such as the size of its path
    // table.
    std::function<std::string(SplineWalker&)> expectedText;
    std::vector<std::string> blockNames;
    bool halts; // the error comes back at every step, so the train stands
};
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.what;
}

class GuardedMovement : public RailScene, public ::testing::WithParamInterface<ErrorCase> {};

// Breaks a running walker in a chosen way and checks that the error is caught, logged with the
// path index and ends the step, instead of escaping from the frame.
TEST_P(GuardedMovement, AnErrorIsLoggedWithThePathIndexAndStopsTheStep) {
    const ErrorCase& c = GetParam();
    std::vector<GameObject*> blocks;
    for (size_t i = 0; i < c.blockNames.size(); ++i)
        blocks.push_back(block("PlainBlock", c.blockNames[i], {0, 0, 5 + 10 * static_cast<float>(i)}));
    gameController();
    GameObject* loco = locomotiveOn(blocks[0], "trainLocomotor_0");
    activate({loco});
    SplineWalker* lw = walker(loco);
    run(0.1);
    // The capture begins once the train is running, so messages from activation do not count.
    engine::LogCapture log;
    c.breakIt(*lw);
    // Built after breakIt because the suffix is the walker's current index: in the first case the
    // line ends in " : 99".
    const std::string expected = c.expectedText(*lw) + " : " + std::to_string(lw->currentPathNode);
    ASSERT_TRUE(runUntil([&] { return log.count(expected) > 0; }, 2)) << c.what << "\nexpected: " << expected;
    EXPECT_EQ(log.count(expected), 1);
    EXPECT_NE(std::find(log.lines().begin(), log.lines().end(), expected), log.lines().end())
        << "one line of its own";
    EXPECT_FALSE(lw->canMove) << c.what;
    // An error that comes from reporting a block need not recur at each step, so the standstill is
    // checked only for a broken index.
    if (!c.halts) return;
    const Vec3 p = loco->transform().position();
    run(0.2);
    // The first error plus ten more steps in 0.2 s at 0.02 s each give 11.
    EXPECT_EQ(log.count(expected), 11) << "retried at every physics step";
    EXPECT_EQ(loco->transform().position(), p) << c.what;
}

// The expected texts follow from the failing access. Index 50 is looked up in a path of 5 nodes,
// and a block name without an underscore gives a single part, so asking for part 1 fails with size
// 1.
INSTANTIATE_TEST_SUITE_P(TrainWalker, GuardedMovement,
                         ::testing::Values(ErrorCase{"index outside the path table",
                                                     [](SplineWalker& w) { w.currentPathNode = 99; },
                                                     [](SplineWalker& w) {
                                                         return rangeErrorText(w._pathNodes.size(), 99);
                                                     },
                                                     {"railBlock_0", "railBlock_1"},
                                                     true},
                                           ErrorCase{"index outside the path",
                                                     [](SplineWalker& w) { w.currentWayPoint = 50; },
                                                     [](SplineWalker&) { return rangeErrorText(5, 50); },
                                                     {"railBlock_0", "railBlock_1"},
                                                     true},
                                           ErrorCase{"block name without an underscore",
                                                     [](SplineWalker& w) { w.m_updateStationPanel = true; },
                                                     [](SplineWalker&) { return rangeErrorText(1, 1); },
                                                     {"blockA", "blockB"},
                                                     false}));

// ---------------------------------------------------------------- the level a train drives in

TEST_F(TrainWalker, LevelLocomotiveStartsOnTheLevelPathAndReportsItsSpeed) {
    // The level's start path takes the place of the downward ray for finding the first path. The
    // locomotive stands on block 0 and faces away from block 1, so the level path has to be turned
    // round to match its heading.
    auto blocks = line({"PlainBlock", "PlainBlock", "PlainBlock"});
    GameObject* level = GameObject::create("Level_Controller");
    auto* rec = level->addComponent<LevelRecorder>();
    // The level registers itself as soon as the component is added, which has to happen before the
    // locomotive is activated and looks for it.
    ASSERT_EQ(RailLevel::active.get(), rec);
    rec->startPath = pathIn(blocks[1]);
    // Placed on the first block and not looking along the level path: it takes that path, turned round.
    std::vector<GameObject*> before = objects(pathIn(blocks[1]));
    GameObject* loco = locomotive("trainLocomotor", nodePosition(blocks[0], 2), nodePosition(blocks[0], 1),
                                  [](SplineWalker& w) {
                                      w.use_Raycast = false;
                                      w.speed = 6;
                                  });
    activate({loco});
    SplineWalker* lw = walker(loco);
    EXPECT_EQ(lw->tmpPN.get(), pathIn(blocks[1]));
    EXPECT_EQ(lw->currentPathNode, pathIn(blocks[1])->idx);
    EXPECT_EQ(lw->currentWayPoint, 2);
    std::reverse(before.begin(), before.end());
    EXPECT_EQ(objects(pathIn(blocks[1])), before);
    Engine::get().frame(kStep);
    EXPECT_EQ(lw->_gsh.get(), rec);
    ASSERT_FALSE(rec->speeds.empty());
    EXPECT_FLOAT_EQ(rec->speeds.back(), 6.0f) << "the player's walker shows its speed every step";
    lw->speed = 7.5f;
    // Counting before and after a single frame shows that the speed is reported once per step, not
    // only when it changes.
    const size_t reported = rec->speeds.size();
    Engine::get().frame(kStep);
    EXPECT_EQ(rec->speeds.size(), reported + 1);
    EXPECT_FLOAT_EQ(rec->speeds.back(), 7.5f);

    // Destruction is given a frame to complete before the level is checked. The further frame then
    // runs the walker with no level, where it must drop its own reference.
    engine::destroy(level);
    Engine::get().frame(kStep);
    EXPECT_FALSE(RailLevel::active) << "no level once it is gone";
    Engine::get().frame(kStep); // and the walker runs on without it
    EXPECT_FALSE(lw->_gsh);
}

TEST_F(TrainWalker, TrainAtTheEndOfALoneBlockLogsThatNoBlockFollowsAndStands) {
    GameObject* only = block("PlainBlock", "railBlock_0", {0, 0, 5});
    GameObject* loco = locomotiveOn(only, "trainLocomotor_0", [](SplineWalker& w) { w.speed = 8; });
    engine::LogCapture log;
    activate({loco});
    // The message names the last node by its full object path, followed by the path index, which
    // is 0 because the scene has a single path.
    const std::string expected = "no node of another block near 'railBlock_0/rail/node (4)' : 0";
    ASSERT_TRUE(runUntil([&] { return log.contains(expected); }, 5));
    EXPECT_EQ(log.count(expected), 1);
    const Vec3 p = loco->transform().position();
    // The position must equal that of the last node exactly, so the train neither stops short nor
    // runs past the end of the track.
    EXPECT_EQ(p, nodePosition(only, 4));
    run(0.5);
    EXPECT_EQ(loco->transform().position(), p) << "it stands at the end of the block";
    EXPECT_FALSE(log.contains("Exception"));
}
