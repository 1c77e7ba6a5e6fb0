/*
 * Checks how a pathNodes component collects its child nodes and how setYValue adjusts its height.
 * Hand-built paths cover sibling order, inactive children and missing annotations, while the block
 * templates confirm the node count of each named path. The hand-built holders are mostly kept
 * inactive until their children exist, and the tests read nodes straight after activation without
 * running a frame. The height test builds its own vehicles for each case and compares positions
 * and the shared placement version before and after the call.
 */
#include "RailTestKit.h"

#include "engine/render/MeshRenderer.h"
#include "rail/bNode.h"

using namespace railtest;
using Ardent::RailKit::bNode;

namespace {

// A path object whose node children are listed in the given order (names by index).
pathNodes* makePath(GameObject* parent, const std::vector<int>& childOrder) {
    // Children must exist before the holder is activated, because the path gathers its nodes at
    // that point. Adding pathNodes to an active, still empty holder would leave it with no nodes.
    GameObject* holder = GameObject::create("rail", parent);
    holder->setActive(false);
    for (int i : childOrder) {
        GameObject* n = GameObject::create(Ardent::RailKit::nodeName(i), holder);
        n->setTag(Ardent::RailKit::kTagRailSingleNode);
        // Spacing the nodes along z by index ties position to name rather than to sibling order.
        n->transform().setLocalPosition({0, 0, static_cast<float>(i)});
        n->addComponent<bNode>();
        n->addComponent<engine::MeshRenderer>();
    }
    auto* p = holder->addComponent<pathNodes>();
    holder->setActive(true);
    return p;
}

} // namespace

class PathNodes : public RailScene {};

TEST_F(PathNodes, PathGathersItsNodesByNameAndHidesTheirMarkers) {
    // The sibling order 3, 0, 2, 1 differs from the name order, so gathering by sibling order
    // would put node (3) in entry 0 and fail.
    pathNodes* p = makePath(GameObject::create("railBlock_0"), {3, 0, 2, 1});
    ASSERT_EQ(p->nodes.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(p->nodes[static_cast<size_t>(i)]);
        EXPECT_EQ(p->nodes[static_cast<size_t>(i)]->name(), Ardent::RailKit::nodeName(i));
        EXPECT_FALSE(p->nodes[static_cast<size_t>(i)]->getComponent<engine::MeshRenderer>()->enabled());
    }
    EXPECT_EQ(p->idx, -1);
}

TEST_F(PathNodes, InactiveNodesAreNotGathered) {
    GameObject* holder = GameObject::create("rail");
    holder->setActive(false);
    for (int i = 0; i < 4; ++i) {
        GameObject* n = GameObject::create(Ardent::RailKit::nodeName(i), holder);
        n->addComponent<bNode>();
        // Only node (2) is switched off. The size then follows the three active annotations, yet
        // entry 2 is still the inactive child named node (2), so count and contents come from
        // different lookups.
        n->setActive(i != 2);
    }
    auto* p = holder->addComponent<pathNodes>();
    holder->setActive(true);
    ASSERT_EQ(p->nodes.size(), 3u) << "three active annotations";
    EXPECT_EQ(p->nodes[2]->name(), "node (2)") << "entry i is still the child named node (i)";
}

TEST_F(PathNodes, PathWithoutAnnotationsHasNoNodes) {
    GameObject* holder = GameObject::create("rail");
    // The child has a matching name but no bNode, which shows that a name alone does not make a
    // node.
    GameObject::create("node (0)", holder);
    EXPECT_TRUE(holder->addComponent<pathNodes>()->nodes.empty());
}

TEST_F(PathNodes, TemplateBlocksGatherEveryPath) {
    struct Case {
        const char* kind;
        std::vector<std::pair<const char*, size_t>> paths;
    };
    const Case cases[] = {{"PlainBlock", {{"rail", 5}}},
                          {"EndBlock", {{"rail", 9}}},
                          {"StationBlock", {{"rail", 9}}},
                          {"LevelCrossingBlock", {{"rail", 5}}},
                          {"SwitchBlock", {{"straightRail", 5}, {"turnRail", 5}}},
                          {"CrossingBlock", {{"railOriz", 5}, {"railVert", 5}}}};
    for (const Case& c : cases) {
        GameObject* b = block(c.kind, std::string("railBlock_") + c.kind, {0, 0, 0});
        ASSERT_NE(b, nullptr) << c.kind;
        auto paths = b->getComponentsInChildren<pathNodes>();
        // The sizes must match before the loop below indexes c.paths by i. The expected paths are
        // also compared by position, so their order has to follow the order in which the
        // components are found.
        ASSERT_EQ(paths.size(), c.paths.size()) << c.kind;
        for (size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(paths[i]->gameObject()->name(), c.paths[i].first) << c.kind;
            EXPECT_EQ(paths[i]->nodes.size(), c.paths[i].second) << c.kind;
            EXPECT_TRUE(paths[i]->gameObject()->compareTag(Ardent::RailKit::kTagRailComponent)) << c.kind;
        }
    }
}

TEST_F(PathNodes, SetYValueLevelsThePathAtTheLastListedTrain) {
    struct Vehicle {
        const char* name;
        const char* tag;
        float y;
    };
    struct Case {
        const char* what;
        std::vector<Vehicle> vehicles;
        float expectedY;
        bool moved;
    };
    const Case cases[] = {
        {"two trains: the one listed last",
         {{"trainLocomotor_3", "Player", 2.0f}, {"trainLocomotor_9", "Player", 5.5f}},
         5.5f,
         true},
        {"a road car is left out",
         {{"trainLocomotor_3", "Player", 2.0f}, {"CarPlayer", "Player", 9.0f}},
         2.0f,
         true},
        {"a train that is not the player's is left out", {{"trainVagon", "trainVagon", 7.0f}}, 0.25f, false},
        {"no train: the path keeps its height", {}, 0.25f, false},
    };
    for (const Case& c : cases) {
        // Each case needs an empty scene, otherwise trains from the previous case would still be
        // found and change the expected height.
        engine::Engine::get().reset();
        for (const Vehicle& v : c.vehicles) {
            GameObject* g = GameObject::create(v.name);
            g->setTag(v.tag);
            g->transform().setPosition({100, v.y, 100});
        }
        GameObject* b = GameObject::create("railBlock_1");
        b->transform().setPosition({4, 0.25f, -3});
        pathNodes* p = makePath(b, {0, 1, 2});
        // The node height is read before the call so that its shift can be compared with that of
        // the path. In the first case both rise by 5.5 - 0.25 = 5.25.
        const Vec3 node1 = p->nodes[1]->transform().position();
        const auto version = pathNodes::placementVersion();
        p->setYValue();
        Vec3 at = p->transform().position();
        EXPECT_FLOAT_EQ(at.x, 4.0f) << c.what;
        EXPECT_FLOAT_EQ(at.z, -3.0f) << c.what;
        EXPECT_FLOAT_EQ(at.y, c.expectedY) << c.what;
        EXPECT_FLOAT_EQ(p->nodes[1]->transform().position().y - node1.y, c.expectedY - 0.25f)
            << "nodes move with it";
        // The placement version has to change exactly when the path was moved, so a call that
        // finds no suitable train must leave it alone.
        EXPECT_EQ(pathNodes::placementVersion() != version, c.moved) << c.what;
    }
}
