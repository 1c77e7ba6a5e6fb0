/*
 * Walks a WaypointMover round a square path and checks its position, target index and heading
 * after a known time. squarePath() builds the points, walker() puts a mover on them, and steps()
 * advances the engine by one physics step a frame. Expected positions come from speed times time,
 * measured along the sides of the square. The fixture resets the engine before each test, and
 * tests that loop over cases reset it again for each case.
 */
#include "engine/Engine.h"
#include "engine/anim/WaypointMover.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class AnimWaypointMoverTest : public ::testing::Test {
  protected:
    void SetUp() override { Engine::get().reset(); }
    // Frames of 0.02 s: one physics step each.
    static void steps(int n) {
        for (int i = 0; i < n; ++i)
            Engine::get().frame(0.02);
    }
    // A square path of side 10 in the XZ plane under "path": (0,0,0) (10,0,0) (10,0,10) (0,0,10).
    GameObject* squarePath() {
        // The points are created in walking order, and walker() relies on the order of the
        // children when it copies them into waypoints.
        GameObject* root = GameObject::create("path");
        const Vec3 corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
        int i = 0;
        for (Vec3 c : corners)
            GameObject::create("wp" + std::to_string(i++), root)->transform().setPosition(c);
        return root;
    }
    // Gives the path either as a root object or as a list of its children, the two ways a mover
    // can be told its points. The fields are filled in before the test runs a frame. The object
    // starts at the origin, which is also the first point of the square.
    WaypointMover* walker(GameObject* path, float speed, bool byRoot = false) {
        GameObject* go = GameObject::create("person");
        auto* m = go->addComponent<WaypointMover>();
        if (byRoot)
            m->pathRoot = path;
        else
            for (GameObject* c : path->transform().children())
                m->waypoints.emplace_back(c);
        m->speed = speed;
        return m;
    }
    static Vec3 pos(WaypointMover* m) { return m->transform().position(); }
};

} // namespace

TEST_F(AnimWaypointMoverTest, VisitsThePointsInOrderAndStopsOnTheLast) {
    for (bool byRoot : {false, true}) {
        SCOPED_TRACE(byRoot ? "pathRoot" : "waypoints");
        // SetUp runs once a test, not once a pass, so the objects of the first pass are cleared
        // here.
        Engine::get().reset();
        WaypointMover* m = walker(squarePath(), 10.0f, byRoot);
        // Starts with the index held before any step and then records changes only, so a leg of
        // many steps counts once. The 400 steps are 8 s, while the 30 units of path take about 3
        // s.
        std::vector<int> visited{m->targetIndex()};
        for (int i = 0; i < 400; ++i) {
            steps(1);
            if (m->targetIndex() != visited.back()) visited.push_back(m->targetIndex());
        }
        EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_TRUE(m->finished());
        EXPECT_EQ(pos(m), Vec3(0, 0, 10));
    }
}

TEST_F(AnimWaypointMoverTest, WalksAtItsSpeedInPhysicsSteps) {
    WaypointMover* m = walker(squarePath(), 4.0f);
    m->transform().setPosition({0, 0, 0});
    steps(50); // 1 s
    EXPECT_NEAR(pos(m).x, 4.0f, 1e-4f);
    // The distance left over at the corner is carried into the next side: 12 units are 10 along X
    // and 2 along Z.
    steps(100); // 3 s in: 12 units, round the corner at 10
    EXPECT_NEAR(pos(m).x, 10.0f, 1e-4f);
    EXPECT_NEAR(pos(m).z, 2.0f, 1e-4f);
    EXPECT_EQ(m->targetIndex(), 2);
}

TEST_F(AnimWaypointMoverTest, StartsFromWhereTheObjectStands) {
    WaypointMover* m = walker(squarePath(), 5.0f);
    m->transform().setPosition({0, 0, -10});
    // The first point is walked to, not jumped to: one second at speed 5 covers half of the 10
    // units, and point 0 is still the target.
    steps(50);
    EXPECT_NEAR(pos(m).z, -5.0f, 1e-4f);
    EXPECT_EQ(m->targetIndex(), 0);
}

TEST_F(AnimWaypointMoverTest, DisablingHoldsItAndEnablingWalksOn) {
    WaypointMover* m = walker(squarePath(), 5.0f);
    steps(50);
    m->setEnabled(false);
    const Vec3 held = pos(m);
    steps(100);
    EXPECT_EQ(pos(m), held);
    m->setEnabled(true);
    // The walk had reached x = 5 when it was held. One more second brings it to 10; had the two
    // disabled seconds counted, it would be far round the corner.
    steps(50);
    EXPECT_NEAR(pos(m).x, 10.0f, 1e-4f);
}

TEST_F(AnimWaypointMoverTest, PausedGameHoldsIt) {
    WaypointMover* m = walker(squarePath(), 5.0f);
    Time::setTimeScale(1e-7f);
    // Ten seconds at this scale are 1e-6 s, less than one physics step of 0.02 s, so the position
    // can be compared exactly.
    Engine::get().runFor(10.0);
    EXPECT_EQ(pos(m), Vec3(0, 0, 0));
}

TEST_F(AnimWaypointMoverTest, EndOfThePathByLoopAndCloseLoop) {
    // 40 units round the square at 10 per second; each case runs 5.5 s (55 units).
    struct Case {
        bool loop, closeLoop;
        bool finished;
        Vec3 at;
    };
    const Case cases[] = {
        {false, false, true, {0, 0, 10}}, // stops on the last point after 30 units
        {false, true, true, {0, 0, 0}},   // walks back to the first point and stops there
        {true, true, false, {10, 0, 5}},  // round and round: 55 = 40 + 15
        {true, false, false, {5, 0, 10}}, // put back on the first point after 30 units: 55 = 30 + 25
    };
    // closeLoop adds the fourth side, from the last point back to the first, and loop decides
    // whether the walk goes on. With both, the 15 units of the second round are 10 along X and 5
    // along Z. With loop alone the return to the first point uses up no distance, and the
    // remaining 25 units are 10, 10 and 5 back along X from (10,0,10).
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " closeLoop " << c.closeLoop);
        Engine::get().reset();
        WaypointMover* m = walker(squarePath(), 10.0f);
        m->loop = c.loop;
        m->closeLoop = c.closeLoop;
        steps(275);
        EXPECT_EQ(m->finished(), c.finished);
        EXPECT_NEAR(glm::length(pos(m) - c.at), 0.0f, 1e-3f) << pos(m).x << " " << pos(m).z;
    }
}

TEST_F(AnimWaypointMoverTest, RotateToPathFacesTheWayAhead) {
    WaypointMover* m = walker(squarePath(), 10.0f);
    m->rotateToPath = true;
    // 10 steps at speed 10 are 2 units, still on the first side. The dot product of two unit
    // vectors is 1 when they point the same way.
    steps(10);
    EXPECT_NEAR(glm::dot(m->transform().forward(), Vec3(1, 0, 0)), 1.0f, 1e-4f);
    steps(55); // past the corner at (10,0,0): heading +Z
    EXPECT_NEAR(glm::dot(m->transform().forward(), Vec3(0, 0, 1)), 1.0f, 1e-4f);
}

TEST_F(AnimWaypointMoverTest, LookAheadTurnsBeforeTheCorner) {
    WaypointMover* m = walker(squarePath(), 10.0f);
    m->rotateToPath = true;
    m->lookAhead = 4.0f;
    steps(40); // at (8,0,0): 2 to the corner, then 2 along +Z
    // Four units ahead on the path lies (10,0,2). Seen from (8,0,0) that is the direction (2,0,2),
    // so x and z are equal, about 0.71 each. The second check rules out a heading where both are
    // zero or negative.
    Vec3 f = m->transform().forward();
    EXPECT_NEAR(f.x, f.z, 1e-4f);
    EXPECT_GT(f.z, 0.5f);
}

TEST_F(AnimWaypointMoverTest, ResetPutsItOnTheFirstPointToWalkAgain) {
    WaypointMover* m = walker(squarePath(), 20.0f);
    steps(200);
    ASSERT_TRUE(m->finished());
    m->reset();
    EXPECT_FALSE(m->finished());
    // No step has run since reset(), so the jump back happens in the call itself. The mover
    // already stands on point 0, which makes point 1 the next target.
    EXPECT_EQ(pos(m), Vec3(0, 0, 0));
    EXPECT_EQ(m->targetIndex(), 1);
    // Half a second at speed 20 is exactly the first side.
    steps(25);
    EXPECT_NEAR(pos(m).x, 10.0f, 1e-4f);
}

TEST_F(AnimWaypointMoverTest, DestroyedWaypointsAreSkippedAndNoPointsMeansNoMove) {
    GameObject* path = squarePath();
    WaypointMover* m = walker(path, 10.0f);
    // Removes the corner (10,0,0), leaving a diagonal of about 14.1 units and a side of 10. The
    // roughly 4 s that follow are ample for these 24.1 units at speed 10.
    destroy(path->transform().child(1));
    steps(1);
    steps(200);
    EXPECT_TRUE(m->finished());
    EXPECT_EQ(pos(m), Vec3(0, 0, 10));
    // A root without children leaves the waypoint list empty; the target index is then -1 and the
    // object stays where it was put.
    WaypointMover* idle = walker(GameObject::create("empty"), 10.0f);
    idle->transform().setPosition({3, 3, 3});
    steps(50);
    EXPECT_EQ(pos(idle), Vec3(3, 3, 3));
    EXPECT_EQ(idle->targetIndex(), -1);
}
