// Every level root of the gameplay scene as compiled from the level files: the roles of its children, the
// start path under the spawn point, the tags of its triggers, its paths and how they join, and an end zone
// the train can reach along them.
#include "CareerFixture.h"
#include "career/BusRoute.h"
#include "career/Person_MovementHandler.h"
#include "career/TurningSlider_Access.h"
#include "engine/anim/Animation.h"
#include "engine/physics/Physics.h"
#include "rail/bNode.h"
#include "rail/pathNodes.h"

#include <cmath>
#include <map>
#include <set>

using namespace career_test;
using Ardent::RailKit::pathNodes;
using engine::GameObject;
using engine::Vec3;

namespace {

const std::set<int> kTrainLevels = {1, 3, 4, 6, 7, 8, 10, 11, 13, 15};

// The tags some trigger of a level reacts to or is looked up by.
const std::set<std::string> kTriggerTags = {"",
                                            "Untagged",
                                            TurningSlider_Access::kTagTurnRight,
                                            TurningSlider_Access::kTagTurnLeft,
                                            TurningSlider_Access::kTagStraight,
                                            "LevelComplete_Call",
                                            "Train_Stop",
                                            "Train_Collided_TriggerFail",
                                            "Trigger Dialogue"};

float flat(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

void collect(GameObject* g, const std::function<void(GameObject*)>& f) {
    f(g);
    for (GameObject* k : g->transform().children())
        collect(k, f);
}

// A path as its data holds it (the level is not active, so nothing has gathered the nodes yet).
struct Path {
    pathNodes* p = nullptr;
    GameObject* block = nullptr;
    std::vector<GameObject*> nodes; // node (0) ... node (n-1)
    Vec3 front() const { return nodes.front()->transform().position(); }
    Vec3 back() const { return nodes.back()->transform().position(); }
};

GameObject* blockOf(GameObject* g) {
    for (GameObject* a = g; a; a = a->transform().parent() ? a->transform().parent()->gameObject() : nullptr)
        if (a->compareTag("railBlock")) return a;
    return nullptr;
}

// The locomotives' and the bus's bodies are 10 long (their colliders in the level generator).
constexpr float kShortestBody = 10.0f;

class LevelInvariants : public CareerTest {};

} // namespace

TEST_F(LevelInvariants, EveryLevelRootKeepsItsRolesPathsTriggersAndAReachableEnd) {
    // A level number that names no root: the scene comes up with every level as the files made it.
    ProgressKeys::Selected_level.set(99);
    ASSERT_TRUE(engine::Engine::get().loadSceneNow("Level1"));
    for (int n = 1; n <= 15; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const bool train = kTrainLevels.count(n) > 0;
        GameObject* root = findAny("Level_" + std::to_string(n));
        ASSERT_NE(root, nullptr);
        ASSERT_FALSE(root->activeSelf());
        ASSERT_GE(root->transform().childCount(), 4);
        GameObject* station = root->transform().child(0);
        GameObject* scenery = root->transform().child(1);
        GameObject* spawn = root->transform().child(2);
        GameObject* start = root->transform().child(3);

        // Child roles.
        if (train) {
            ASSERT_GE(station->transform().childCount(), 1);
            EXPECT_NE(station->transform().child(0)->getComponent<Person_MovementHandler>(), nullptr);
            ASSERT_GE(scenery->transform().childCount(), 1);
            EXPECT_NE(scenery->transform().child(0)->getComponent<engine::Animation>(), nullptr);
        }
        EXPECT_TRUE(start->compareTag("railBlock")) << "child 3 is the start block";
        collect(root, [&](GameObject* g) {
            for (auto& c : g->components())
                if (auto* col = dynamic_cast<engine::Collider*>(c.get()); col && col->isTrigger()) {
                    EXPECT_TRUE(kTriggerTags.count(g->tag()))
                        << g->path() << " has the unknown tag " << g->tag();
                }
        });
        if (!train) {
            // A bus drives its road loop; the end zone lies on the road.
            auto* road = start->getComponentInChildren<BusRoute>(true);
            ASSERT_NE(road, nullptr);
            ASSERT_GE(road->points.size(), 8u);
            collect(root, [&](GameObject* g) {
                if (!g->compareTag("LevelComplete_Call")) return;
                float best = 1e9f;
                for (const Vec3& p : road->points)
                    best = std::min(best, flat(start->transform().position() + p, g->transform().position()));
                EXPECT_LT(best, 12.0f) << g->path() << " lies off the road";
            });
            continue;
        }

        // Paths as the data holds them.
        std::vector<Path> paths;
        collect(root, [&](GameObject* g) {
            auto* p = g->getComponent<pathNodes>();
            if (!p) return;
            Path path{p, blockOf(g), {}};
            EXPECT_NE(path.block, nullptr) << g->path() << " lies in no rail block";
            bool inComponent = false;
            for (GameObject* a = g; a && !inComponent;
                 a = a->transform().parent() ? a->transform().parent()->gameObject() : nullptr)
                inComponent = a->compareTag("railComponent");
            EXPECT_TRUE(inComponent) << g->path() << " lies in no railComponent object";
            int bNodes = 0;
            collect(g, [&](GameObject* k) { bNodes += k->getComponent<Ardent::RailKit::bNode>() ? 1 : 0; });
            for (int i = 0; i < bNodes; ++i) {
                GameObject* k = g->transform().find("node (" + std::to_string(i) + ")");
                EXPECT_TRUE(k && k->transform().parent() == &g->transform() &&
                            k->getComponent<Ardent::RailKit::bNode>())
                    << g->path() << " lacks node (" << i << ")";
                if (k) path.nodes.push_back(k);
            }
            ASSERT_GE(path.nodes.size(), 3u) << g->path();
            paths.push_back(path);
        });
        ASSERT_FALSE(paths.empty());

        // Joins: path ends that meet, and no node of a third block nearer than the one they meet.
        std::map<size_t, std::vector<size_t>> joined;
        auto endsOf = [](const Path& p) { return std::vector<Vec3>{p.front(), p.back()}; };
        std::vector<std::pair<size_t, Vec3>> freeEnds;
        for (size_t a = 0; a < paths.size(); ++a)
            for (const Vec3& e : endsOf(paths[a])) {
                float best = 1e9f;
                GameObject* bestBlock = nullptr;
                for (size_t b = 0; b < paths.size(); ++b) {
                    if (paths[b].block == paths[a].block) continue;
                    for (GameObject* k : paths[b].nodes) {
                        const float d = glm::length(k->transform().position() - e);
                        if (d < best) best = d, bestBlock = paths[b].block;
                    }
                }
                bool any = false;
                for (size_t b = 0; b < paths.size(); ++b)
                    if (paths[b].block != paths[a].block)
                        for (const Vec3& f : endsOf(paths[b]))
                            if (glm::length(f - e) < 0.05f) {
                                joined[a].push_back(b);
                                any = true;
                                EXPECT_EQ(paths[b].block, bestBlock) << "a third block's node lies nearer";
                            }
                if (!any) freeEnds.emplace_back(a, e);
            }
        // Switch paths begin together at the common end.
        std::map<GameObject*, std::vector<size_t>> byBlock;
        for (size_t a = 0; a < paths.size(); ++a)
            byBlock[paths[a].block].push_back(a);
        for (auto& [block, list] : byBlock)
            if (list.size() == 2 && paths[list[0]].p->isRailSwitchBlock) {
                EXPECT_LT(glm::length(paths[list[0]].front() - paths[list[1]].front()), 0.05f)
                    << block->name() << ": the two paths of a switch share their node (0)";
            }

        // What the player's train can reach from its start path, and what another train can from its own.
        auto reach = [&](pathNodes* from) {
            std::set<size_t> seen;
            std::vector<size_t> todo;
            for (size_t a = 0; a < paths.size(); ++a)
                if (paths[a].p == from) todo.push_back(a);
            while (!todo.empty()) {
                size_t a = todo.back();
                todo.pop_back();
                if (!seen.insert(a).second) continue;
                for (size_t b : joined[a])
                    todo.push_back(b);
                for (size_t b : byBlock[paths[a].block])
                    if (paths[b].p->isRailSwitchBlock) todo.push_back(b);
            }
            return seen;
        };
        pathNodes* startPath = start->getComponentInChildren<pathNodes>(true);
        ASSERT_NE(startPath, nullptr);
        std::set<size_t> route = reach(startPath);
        std::set<size_t> others;
        collect(root, [&](GameObject* g) {
            auto* w = g->getComponent<Ardent::RailKit::SplineWalker>();
            if (w && w->isLocomotor && w->tmpPN)
                for (size_t a : reach(w->tmpPN.get()))
                    others.insert(a);
        });
        for (size_t a = 0; a < paths.size(); ++a)
            EXPECT_TRUE(route.count(a) || others.count(a))
                << paths[a].p->gameObject()->path() << " is cut off";
        for (auto& [a, e] : freeEnds)
            if (route.count(a)) {
                EXPECT_TRUE(paths[a].p->isRailEndBlock)
                    << paths[a].p->gameObject()->path() << " ends where the player's train can run off it";
            }

        // The start path under the spawn point, looking along it.
        {
            const Path* sp = nullptr;
            for (const Path& p : paths)
                if (p.p == startPath) sp = &p;
            ASSERT_NE(sp, nullptr);
            EXPECT_LT(flat(sp->front(), spawn->transform().position()), 0.05f);
            Vec3 toNode2 = sp->nodes[2]->transform().position() - spawn->transform().position();
            toNode2.y = 0;
            EXPECT_GT(glm::dot(glm::normalize(toNode2), spawn->transform().forward()), 0.999f);
        }

        // Junctions serve one of the three directions and lead onto a path the train can reach.
        collect(root, [&](GameObject* g) {
            if (auto* j = g->getComponent<TurningSlider_Access>()) {
                EXPECT_TRUE(TurningSlider_Access::steersThisWay(g->tag(), 1.0f) ||
                            TurningSlider_Access::steersThisWay(g->tag(), 0.0f) ||
                            TurningSlider_Access::steersThisWay(g->tag(), 0.5f))
                    << g->path() << " serves no direction";
                bool ours = false;
                for (size_t a : route)
                    ours = ours || paths[a].p == j->newPath.get();
                EXPECT_TRUE(ours) << g->path() << " leads to a path the train cannot reach";
            }
        });

        // Each junction's sign stands well before its trigger, faces the train coming and, on that face,
        // points the way the junction wants the steering held: a sign read from behind or mirrored sends a
        // player into the dead end.
        std::map<std::string, GameObject*> named;
        collect(root, [&](GameObject* g) { named[g->name()] = g; });
        for (int k = 0; named.count("Junction_" + std::to_string(k)); ++k) {
            GameObject* trigger = named["Junction_" + std::to_string(k)];
            GameObject* sign = named["JunctionSign_" + std::to_string(k)];
            ASSERT_NE(sign, nullptr) << trigger->path() << " has no sign";
            GameObject* board = sign->transform().find("board");
            GameObject* arrow = sign->transform().find("arrow");
            ASSERT_TRUE(board && arrow) << sign->path();
            // The sign may stand in the bend before the points, so it faces the train there, not quite
            // along the points; what the driver sees of it is given by its own face.
            const Vec3 ahead = trigger->transform().forward();
            const Vec3 face = sign->transform().forward();
            const Vec3 driversRight = -sign->transform().right();
            const Vec3 toTrigger = trigger->transform().position() - sign->transform().position();
            EXPECT_GT(glm::dot(toTrigger, ahead), 40.0f) << sign->path() << " stands too near its points";
            EXPECT_LT(glm::dot(face, ahead), -0.3f) << sign->path() << " faces away from the train";
            EXPECT_GT(glm::dot(arrow->transform().position() - board->transform().position(), face), 0.0f)
                << sign->path() << ": the arrow is on the far side of the board";
            const Vec3 points = arrow->transform().up();
            const std::string& way = trigger->tag();
            if (way == TurningSlider_Access::kTagStraight)
                EXPECT_GT(points.y, 0.99f) << sign->path() << " should point straight on";
            else
                EXPECT_GT(glm::dot(points,
                                   way == TurningSlider_Access::kTagTurnRight ? driversRight : -driversRight),
                          0.99f)
                    << sign->path() << " should point the way of " << way;
        }

        // A pick-up stop's blocker stands nearer the band's far end than the shortest vehicle is long: a
        // train at rest short of the blocker still stands on the band, never in a gap with no doors to open
        // and no way on but into the blocker.
        collect(root, [&](GameObject* g) {
            if (!g->compareTag("Train_Stop")) return;
            GameObject* blocker = g->transform().parent()->find("Blocker");
            if (!blocker) return;
            const Vec3 farEnd =
                g->transform().position() + g->transform().forward() * (g->transform().lossyScale().z / 2);
            EXPECT_LT(flat(blocker->transform().position(), farEnd), kShortestBody)
                << blocker->path() << " leaves a gap a train can halt in";
        });

        // An end zone the train reaches along the paths.
        collect(root, [&](GameObject* g) {
            if (!g->compareTag("LevelComplete_Call")) return;
            float best = 1e9f;
            for (size_t a : route)
                for (GameObject* k : paths[a].nodes)
                    best = std::min(best, flat(k->transform().position(), g->transform().position()));
            EXPECT_LT(best, 10.0f) << g->path() << " lies off the paths the train can reach";
        });

        // Gantries over both ends of the end zone, the beacon on the one where it begins, and in a train
        // level a board well before it, beside the line, that says when to brake: with the far end marked
        // alone, a player who brakes at the gantry runs past the zone.
        GameObject* zone = nullptr;
        collect(root, [&](GameObject* g) {
            if (g->compareTag("LevelComplete_Call")) zone = g;
        });
        ASSERT_NE(zone, nullptr);
        const Vec3 ahead = zone->transform().forward();
        const float half = zone->transform().lossyScale().z / 2;
        const Vec3 zoneStart = zone->transform().position() - ahead * half;
        const Vec3 zoneEnd = zone->transform().position() + ahead * half;
        GameObject* in = named["GantryStart"];
        GameObject* out = named["GantryEnd"];
        ASSERT_TRUE(in && out);
        EXPECT_LT(flat(in->transform().position(), zoneStart), 0.5f) << in->path();
        EXPECT_LT(flat(out->transform().position(), zoneEnd), 0.5f) << out->path();
        EXPECT_NE(in->transform().find("beacon"), nullptr) << in->path();
        GameObject* board = named["EndAheadSign"];
        if (!train) {
            EXPECT_EQ(board, nullptr) << "a bus ends as it drives in";
            continue;
        }
        ASSERT_NE(board, nullptr);
        const Vec3 at = board->transform().position();
        float beside = 1e9f;
        for (size_t a : route)
            for (GameObject* k : paths[a].nodes)
                beside = std::min(beside, flat(k->transform().position(), at));
        EXPECT_TRUE(beside > 3.0f && beside < 8.0f)
            << board->path() << " stands " << beside << " m from the line";
        EXPECT_GT(flat(at, zoneStart), 60.0f) << board->path() << " is too near to brake by";
        EXPECT_LT(flat(at, zoneStart), flat(at, zoneEnd)) << board->path() << " stands past the zone";
    }
}
