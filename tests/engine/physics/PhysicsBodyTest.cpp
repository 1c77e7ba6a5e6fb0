// Rigid bodies: gravity, forces, drag, collisions, bodies made of child colliders, declared fields.
#include "engine/Engine.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Ends in a slash, so a file name can be appended directly.
const std::string kFixtures = std::string(SWITCHYARD_TEST_DIR) + "/engine/fixtures/physics/";

// Records what the physics reports to its object. Solid contacts and trigger events are kept
// apart, so a test can show that a trigger was entered without being collided with. The stored
// collisions point at scene objects and should be read before the engine is reset.
class PhysicsContactLog : public Component {
  public:
    std::vector<Collision> contacts;
    int enters = 0, stays = 0, exits = 0;
    void OnCollisionEnter(const Collision& c) override { contacts.push_back(c); }
    void OnTriggerEnter(Collider*) override { ++enters; }
    void OnTriggerStay(Collider*) override { ++stays; }
    void OnTriggerExit(Collider*) override { ++exits; }
};
SY_COMPONENT(PhysicsContactLog);

// Gravity is a global setting that one test changes, so it is put back on both sides of each test
// and the numbers below can count on 9.81.
class PhysicsBody : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::get().reset();
        Resources::clearCache();
        Physics::setGravity(Vec3(0, -9.81f, 0));
    }
    void TearDown() override {
        Engine::get().reset();
        Physics::setGravity(Vec3(0, -9.81f, 0));
    }
    // The tests count on one frame of 0.02 seconds being exactly one physics step. The free-fall
    // sum, the one-step forces and the count of trigger stays all depend on it.
    static void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            Engine::get().frame(0.02);
    }
};

// Has a collider but no Rigidbody, so it stays in place and falling bodies come to rest on it.
GameObject* floorBox() {
    GameObject* floor = GameObject::create("Terren");
    floor->addComponent<BoxCollider>()->setSize(Vec3(10, 1, 10)); // top at y = 0.5
    return floor;
}

// With gravity off, the body's velocity changes only through what the test does to it. The
// collider keeps its default radius.
Rigidbody* floatingBody(const std::string& name, float mass) {
    GameObject* go = GameObject::create(name);
    go->addComponent<SphereCollider>();
    auto* rb = go->addComponent<Rigidbody>();
    rb->mass = mass;
    rb->useGravity = false;
    return rb;
}

} // namespace

TEST_F(PhysicsBody, FallingSphereLandsOnABoxAndBothHearOnCollisionEnterOnce) {
    GameObject* floor = floorBox();
    auto* floorLog = floor->addComponent<PhysicsContactLog>();
    GameObject* ball = GameObject::create("ball");
    ball->transform().setPosition(Vec3(0, 5, 0));
    auto* sphere = ball->addComponent<SphereCollider>();
    ball->addComponent<Rigidbody>();
    auto* ballLog = ball->addComponent<PhysicsContactLog>();

    // After 25 steps y is 5 - 0.003924 * 325, about 3.725, still well above the floor. The sum n
    // (n + 1) / 2 holds because each step updates the velocity before the position.
    step(25);
    // Free fall, stepped: y = 5 - g dt^2 n (n + 1) / 2 after n steps.
    EXPECT_NEAR(ball->transform().position().y, 5.0f - 9.81f * 0.0004f * 25 * 26 / 2, 1e-3f);
    EXPECT_TRUE(floorLog->contacts.empty());

    // The ball lands and then lies on the floor for the rest of these 2.5 seconds. One contact in
    // each log shows that lasting contact is not reported as a new collision.
    step(125);
    ASSERT_EQ(floorLog->contacts.size(), 1u);
    ASSERT_EQ(ballLog->contacts.size(), 1u);
    const Collision& seenByFloor = floorLog->contacts[0];
    const Collision& seenByBall = ballLog->contacts[0];
    EXPECT_EQ(seenByFloor.gameObject, ball);
    EXPECT_EQ(seenByFloor.collider, sphere);
    EXPECT_EQ(seenByBall.gameObject, floor);
    EXPECT_EQ(seenByBall.collider, floor->getComponent<BoxCollider>());
    EXPECT_NEAR(seenByFloor.point.y, 0.5f, 0.05f);
    // Four units of fall: about 8.9 units per second at impact.
    EXPECT_LT(seenByFloor.relativeVelocity.y, -8.0f);
    EXPECT_GT(seenByFloor.relativeVelocity.y, -9.5f);
    // Each side gets the other's velocity relative to its own: the floor sees the ball coming
    // down, the ball sees the floor coming up at the same speed.
    EXPECT_FLOAT_EQ(seenByBall.relativeVelocity.y, -seenByFloor.relativeVelocity.y);

    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.03f); // resting on the top face
    EXPECT_NEAR(glm::length(ball->getComponent<Rigidbody>()->velocity()), 0.0f, 0.05f);
}

TEST_F(PhysicsBody, AddForceActsForOneStepOrAtOnceByMode) {
    struct Case {
        ForceMode mode;
        const char* what;
        float atOnce, afterStep; // x velocity of a 2 kg body pushed by (8, 0, 0)
    };
    // The push of 8 on 2 kg gives 8 / 2 = 4 as an impulse and 8 as a velocity change, where mass
    // does not count. Spread over one step, a force adds 4 * 0.02 = 0.08 and an acceleration 8 *
    // 0.02 = 0.16.
    const Case cases[] = {
        {ForceMode::Impulse, "impulse", 4.0f, 4.0f},
        {ForceMode::VelocityChange, "velocity change", 8.0f, 8.0f},
        {ForceMode::Force, "force", 0.0f, 8.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, "acceleration", 0.0f, 8.0f * 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the truck of the case before; two spheres near the origin would overlap and push
        // each other.
        Engine::get().reset();
        Rigidbody* rb = floatingBody("truck", 2.0f);
        step();
        rb->addForce(Vec3(8, 0, 0), c.mode);
        // Read before the next step: the first two modes change the velocity inside the call, the
        // other two leave it alone until the step.
        EXPECT_NEAR(rb->velocity().x, c.atOnce, 1e-5f);
        step();
        EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-5f);
        float x = rb->transform().position().x;
        // A force that was not cleared after its step would raise the velocity again here, to 0.32
        // in the "force" case.
        step(3);
        EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-5f) << "pushed once only";
        EXPECT_NEAR(rb->transform().position().x, x + 3 * 0.02f * c.afterStep, 1e-4f);
    }
}

TEST_F(PhysicsBody, ImpulseOnABodyThatJoinedThisFrameIsKept) {
    Rigidbody* rb = floatingBody("rocket", 0.5f);
    // No step has run since the body was created, so the impulse must not be lost when the body
    // enters the simulation. It gives 1 / 0.5 = 2 units per second, or 0.04 units in one step.
    rb->addForce(Vec3(0, 0, 1), ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().z, 2.0f, 1e-5f);
    step();
    EXPECT_NEAR(rb->velocity().z, 2.0f, 1e-5f);
    EXPECT_NEAR(rb->transform().position().z, 0.04f, 1e-5f);
}

TEST_F(PhysicsBody, KinematicAndInactiveBodiesIgnoreForces) {
    Rigidbody* kin = floatingBody("kinematic", 1.0f);
    kin->isKinematic = true;
    Rigidbody* idle = floatingBody("inactive", 1.0f);
    // Ten units away, so the two spheres cannot touch and move each other.
    idle->transform().setPosition(Vec3(0, 0, 10));
    idle->gameObject()->setActive(false);
    step();
    for (Rigidbody* rb : {kin, idle}) {
        rb->addForce(Vec3(5, 0, 0), ForceMode::Impulse);
        rb->addForce(Vec3(5, 0, 0));
    }
    step(2);
    EXPECT_EQ(kin->transform().position(), Vec3(0));
    EXPECT_EQ(kin->velocity(), Vec3(0));
    // Waking the body shows that the pushes it got while inactive were dropped and not saved up
    // for later.
    idle->gameObject()->setActive(true);
    step(2);
    EXPECT_EQ(idle->transform().position(), Vec3(0, 0, 10));
}

TEST_F(PhysicsBody, GravityPullsOnlyBodiesThatUseIt) {
    Rigidbody* falling = floatingBody("falling", 3.0f);
    falling->useGravity = true;
    Rigidbody* floating = floatingBody("floating", 3.0f);
    floating->transform().setPosition(Vec3(5, 0, 0));
    // Set after the bodies exist, so the new value has to reach bodies already created.
    Physics::setGravity(Vec3(0, -20, 0));
    EXPECT_EQ(Physics::gravity(), Vec3(0, -20, 0));
    step(10);
    // Ten steps are 0.2 seconds, so the speed is -20 * 0.2 = -4. The mass of 3 plays no part.
    EXPECT_NEAR(falling->velocity().y, -20.0f * 0.2f, 1e-4f);
    EXPECT_EQ(floating->velocity(), Vec3(0));
    EXPECT_EQ(floating->transform().position(), Vec3(5, 0, 0));
}

TEST_F(PhysicsBody, DragSlowsABodyExponentially) {
    Rigidbody* rb = floatingBody("coasting", 1.0f);
    rb->drag = 1.0f;
    rb->setVelocity(Vec3(10, 0, 0));
    step(50);
    // Fifty steps are one second, so 10 / e or about 3.68 is left. Scaling by (1 - 0.02) in each
    // step would leave about 3.64, outside the tolerance.
    EXPECT_NEAR(rb->velocity().x, 10.0f * std::exp(-1.0f), 0.01f);
}

TEST_F(PhysicsBody, MovingADynamicBodyFromCodeTeleportsItAndKeepsItsVelocity) {
    Rigidbody* rb = floatingBody("train", 1.0f);
    rb->setVelocity(Vec3(0, 0, 1));
    step(5);
    EXPECT_NEAR(rb->transform().position().z, 0.1f, 1e-5f);
    // This also sets z back to 0, so after one step z is 0.02: the body goes on from its new place
    // at its old speed.
    rb->transform().setPosition(Vec3(7, 0, 0));
    step();
    EXPECT_NEAR(rb->transform().position().x, 7.0f, 1e-5f);
    EXPECT_NEAR(rb->transform().position().z, 0.02f, 1e-5f);
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-5f);
}

TEST_F(PhysicsBody, CollidersOnChildrenFormOneBodyThatLandsAndReportsToBothObjects) {
    GameObject* floor = floorBox();
    GameObject* crate = GameObject::create("crate");
    crate->transform().setPosition(Vec3(0, 5, 0));
    // The crate has the Rigidbody but no collider of its own. The child's box is what makes
    // contact, and the crate itself ends up with its centre inside the floor.
    crate->addComponent<Rigidbody>();
    auto* crateLog = crate->addComponent<PhysicsContactLog>();
    GameObject* lid = GameObject::create("lid", crate);
    lid->transform().setLocalPosition(Vec3(0, 1, 0));
    lid->addComponent<BoxCollider>();
    auto* lidLog = lid->addComponent<PhysicsContactLog>();
    step(150);
    // The lid's bottom rests on the floor's top (0.5): lid centre at 1, crate one below it.
    EXPECT_NEAR(crate->transform().position().y, 0.0f, 0.03f);
    EXPECT_NEAR(lid->transform().position().y, 1.0f, 0.03f);
    ASSERT_EQ(crateLog->contacts.size(), 1u);
    // One landing is reported once to the object with the body and once to the child with the
    // collider that touched.
    ASSERT_EQ(lidLog->contacts.size(), 1u);
    EXPECT_EQ(crateLog->contacts[0].gameObject, floor);
    EXPECT_EQ(lidLog->contacts[0].gameObject, floor);
}

TEST_F(PhysicsBody, DeclaredFieldsLoadFromSceneDataAndShowInDumps) {
    ASSERT_TRUE(Engine::get().loadSceneNow(kFixtures + "fields.json"));
    GameObject* crate = GameObject::find("crate");
    auto* box = crate->getComponent<BoxCollider>();
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(box->center(), Vec3(0, 1, 0));
    EXPECT_EQ(box->size(), Vec3(2, 3, 4));
    auto* sphere = crate->getComponent<SphereCollider>();
    EXPECT_FALSE(sphere->enabled());
    EXPECT_FLOAT_EQ(sphere->radius(), 1.5f);
    auto* capsule = crate->getComponent<CapsuleCollider>();
    EXPECT_FLOAT_EQ(capsule->radius(), 0.25f);
    EXPECT_FLOAT_EQ(capsule->height(), 3.0f);
    EXPECT_EQ(capsule->direction(), 2);
    auto* rb = crate->getComponent<Rigidbody>();
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_FALSE(rb->useGravity);
    EXPECT_FLOAT_EQ(rb->mass, 4.0f);
    EXPECT_FLOAT_EQ(rb->drag, 0.5f);
    auto* cell = GameObject::find("base(7)")->getComponent<BoxCollider2D>();
    EXPECT_EQ(cell->size(), Vec2(5.12f, 5.12f));
    EXPECT_EQ(cell->offset(), Vec2(0.5f, -0.5f));

    Json dump = SceneIO::dumpObject(crate);
    // Collects the keys in the order the Json holds them. The expected lists are not alphabetical,
    // so these checks also pin the order of the fields and rely on Json keeping it.
    auto names = [](const Json& fields) {
        std::vector<std::string> out;
        for (auto& [k, v] : fields.items())
            out.push_back(k);
        return out;
    };
    using Names = std::vector<std::string>;
    // The indices follow the order of the components on the object: box, sphere, capsule, body.
    EXPECT_EQ(names(dump["components"][0]["fields"]), (Names{"isTrigger", "center", "size"}));
    EXPECT_EQ(names(dump["components"][1]["fields"]), (Names{"isTrigger", "center", "radius"}));
    EXPECT_EQ(names(dump["components"][2]["fields"]),
              (Names{"isTrigger", "center", "radius", "height", "direction"}));
    EXPECT_EQ(names(dump["components"][3]["fields"]), (Names{"isKinematic", "useGravity", "mass", "drag"}));
    EXPECT_EQ(dump["components"][0]["fields"]["size"], Json::parse("[2.0, 3.0, 4.0]"));
    Json cellDump = SceneIO::dumpObject(cell->gameObject());
    EXPECT_EQ(names(cellDump["components"][0]["fields"]), (Names{"isTrigger", "center", "size", "offset"}));

    // Copies keep the values, and the copy's collider is where the copy is.
    GameObject* copy = instantiate(crate, Vec3(0, 0, 30), Quat(1, 0, 0, 0));
    EXPECT_EQ(copy->getComponent<BoxCollider>()->size(), Vec3(2, 3, 4));
    RaycastHit hit;
    // The ray runs at y = 1, the height of the box's centre, and starts beyond the first crate, so
    // only the copy lies ahead. No frame has run since the copy was made, and the box is a
    // trigger; the ray must find it all the same.
    ASSERT_TRUE(Physics::raycast(Vec3(0, 1, 20), Vec3(0, 0, 1), hit, 20.0f));
    EXPECT_EQ(hit.gameObject(), copy);
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f); // the box's near face: 30 - 4 / 2
}

TEST_F(PhysicsBody, DynamicBodyRestingInATriggerStaysEveryStep) {
    floorBox();
    GameObject* zone = GameObject::create("LevelComplete_Call");
    zone->transform().setPosition(Vec3(0, 1.5f, 0));
    auto* volume = zone->addComponent<BoxCollider>();
    volume->setIsTrigger(true);
    volume->setSize(Vec3(4, 2, 4));
    auto* zoneLog = zone->addComponent<PhysicsContactLog>();
    GameObject* ball = GameObject::create("ball");
    ball->transform().setPosition(Vec3(0, 5, 0));
    ball->addComponent<SphereCollider>();
    ball->addComponent<Rigidbody>();
    // The zone reaches from y = 0.5 to 2.5. The resting ball fills 0.5 to 1.5, so it lies wholly
    // inside and has no cause to leave.
    step(150); // fallen through the top of the zone and come to rest on the floor inside it
    ASSERT_EQ(zoneLog->enters, 1);
    EXPECT_EQ(zoneLog->exits, 0);
    EXPECT_TRUE(zoneLog->contacts.empty()); // a trigger is passed through, never collided with
    int before = zoneLog->stays;
    step(50);
    // Exactly one stay for each step, even though the ball no longer moves: coming to rest must
    // not stop the reports.
    EXPECT_EQ(zoneLog->stays, before + 50);
}
