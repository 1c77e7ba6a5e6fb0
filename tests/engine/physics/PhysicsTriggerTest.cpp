// Trigger volumes: enter, stay and exit counts, who pairs with whom, leaving the world, scene unloads.
#include "engine/Engine.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace engine;

namespace {

// As in the ray tests, file names are appended directly, so the slash at the end is needed.
const std::string kFixtures = std::string(SWITCHYARD_TEST_DIR) + "/engine/fixtures/physics/";

// Every callback of every log, across objects that may be gone by the time a test looks.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Callbacks of different kinds all pass through note, which stores them twice: in this component's
// own entries and in the shared journal. The entries give details for one object, while the
// journal gives the order across objects.
class PhysicsEventLog : public Component {
  public:
    struct Entry {
        // The other object is kept by name and not by pointer, because it may be destroyed before
        // the test reads the entry.
        std::string kind, other;
        // Frames of 0.02 s run one physics step each, so this number also identifies the step in
        // which the callback came.
        long long frame;
        Vec3 position;
    };
    std::vector<Entry> entries;
    // Optional hook that lets a test change the world from inside a callback, while the physics
    // world is still reporting the step's pairs.
    std::function<void(const std::string& kind, Collider* other)> react;

    int count(const std::string& kind) const {
        int n = 0;
        for (auto& e : entries)
            n += e.kind == kind;
        return n;
    }
    // Null if nothing of that kind was recorded, so tests assert the count before they use the
    // result. The pointer leads into entries and may dangle once another callback adds to them.
    const Entry* first(const std::string& kind) const {
        for (auto& e : entries)
            if (e.kind == kind) return &e;
        return nullptr;
    }
    void OnTriggerEnter(Collider* o) override { note("enter", o); }
    void OnTriggerStay(Collider* o) override { note("stay", o); }
    void OnTriggerExit(Collider* o) override { note("exit", o); }
    // Recorded under its own kind so that solid contacts are never counted as trigger enters.
    void OnCollisionEnter(const Collision& c) override { note("collision", c.collider); }

  private:
    void note(const std::string& kind, Collider* o) {
        entries.push_back({kind, o->gameObject()->name(), Time::frameCount(), transform().position()});
        journal().push_back(name() + ":" + kind + ":" + o->gameObject()->name());
        // The hook runs last: even if it deactivates an object, the event that caused this is
        // already recorded.
        if (react) react(kind, o);
    }
};
SY_COMPONENT(PhysicsEventLog);

// Moves its object every physics step, as the train walker does.
class PhysicsMover : public Component {
  public:
    Vec3 velocity{0.0f};
    // During a physics step deltaTime is the step length, so a velocity of 5 moves the object 5 *
    // 0.02 = 0.1 per step.
    void FixedUpdate() override { transform().translate(velocity * Time::deltaTime()); }
    // Makes the field known by name to the engine's type description. No test sets the velocity in
    // code.
    static void declare(TypeBuilder<PhysicsMover>& t) { t.field("velocity", &PhysicsMover::velocity); }
};
SY_COMPONENT(PhysicsMover);

// Stands in for a faulty handler, to show that its exception does not keep other components from
// being called.
class PhysicsThrower : public Component {
  public:
    void OnTriggerEnter(Collider*) override { throw std::runtime_error("bad trigger"); }
};
SY_COMPONENT(PhysicsThrower);

// Besides the engine, the journal has to be emptied, since it is static and would carry lines from
// one test into the next.
class PhysicsTrigger : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::get().reset();
        Resources::clearCache();
        journal().clear();
    }
    void TearDown() override { Engine::get().reset(); }
    // 0.02 s frames: exactly one physics step each.
    static void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            Engine::get().frame(0.02);
    }
};

// The trigger flag is set before any step runs, so the collider is never paired as a solid first.
GameObject* boxAt(const std::string& name, Vec3 position, Vec3 size, bool trigger) {
    GameObject* go = GameObject::create(name);
    go->transform().setPosition(position);
    auto* b = go->addComponent<BoxCollider>();
    b->setSize(size);
    b->setIsTrigger(trigger);
    return go;
}

// A kinematic body is placed by code and not by forces or gravity, yet it still lets its colliders
// take part in trigger pairs.
Rigidbody* kinematic(GameObject* go) {
    auto* rb = go->addComponent<Rigidbody>();
    rb->isKinematic = true;
    return rb;
}

} // namespace

TEST_F(PhysicsTrigger, EnterStayAndExitAreReportedToBothObjectsOncePerStep) {
    GameObject* zone = boxAt("zone", Vec3(0), Vec3(2), true);
    // Starting at -5.25 keeps the cart off the exact limit of 1.5: it stands at -1.75, then -1.25,
    // and on the way out at 1.25, then 1.75. Mere touching therefore never decides the result.
    GameObject* cart = boxAt("cart", Vec3(-5.25f, 0, 0), Vec3(1), false);
    kinematic(cart);
    auto* zoneLog = zone->addComponent<PhysicsEventLog>();
    auto* cartLog = cart->addComponent<PhysicsEventLog>();

    // The cart moves half a unit between steps; it overlaps the zone while |x| < 1.5.
    std::vector<std::string> expectZone, expectCart;
    bool inside = false;
    for (int i = 1; i <= 20; ++i) {
        float x = -5.25f + 0.5f * static_cast<float>(i);
        cart->transform().setPosition(Vec3(x, 0, 0));
        step();
        bool now = std::abs(x) < 1.5f;
        // Enter and the first stay belong to the same step, while the step that reports the exit
        // has no stay. Step 8 gives both enter and stay, steps 9 to 13 give stay, and step 14
        // gives exit.
        if (now && !inside) expectZone.push_back(std::to_string(i) + " enter");
        if (now) expectZone.push_back(std::to_string(i) + " stay");
        if (!now && inside) expectZone.push_back(std::to_string(i) + " exit");
        inside = now;
    }
    // Turns a log into the same "step kind" lines as the expected list. This works because the
    // frame count starts afresh with the reset, so the first step is frame 1.
    auto seen = [](const PhysicsEventLog* log, const std::string& other) {
        std::vector<std::string> out;
        for (auto& e : log->entries) {
            EXPECT_EQ(e.other, other);
            out.push_back(std::to_string(e.frame) + " " + e.kind);
        }
        return out;
    };
    expectCart = expectZone;
    EXPECT_EQ(seen(zoneLog, "cart"), expectZone);
    EXPECT_EQ(seen(cartLog, "zone"), expectCart);
    // Fixed numbers back up the computed list, which would also match if both sides were empty.
    EXPECT_EQ(zoneLog->count("enter"), 1);
    EXPECT_EQ(zoneLog->count("stay"), 6);
    EXPECT_EQ(zoneLog->count("exit"), 1);
}

TEST_F(PhysicsTrigger, ColliderWithoutABodyMovedByCodeEntersAKinematicTriggerOnlyWhenTheyOverlap) {
    GameObject* zone = boxAt("zone", Vec3(0), Vec3(2), true);
    kinematic(zone);
    GameObject* cart = boxAt("cart", Vec3(-5.25f, 0, 0), Vec3(1), false); // no Rigidbody of its own
    auto* zoneLog = zone->addComponent<PhysicsEventLog>();
    // This extra step shifts the frame count against the move number, which is why each move's
    // frame is noted in the loop below.
    step();
    // Half a unit between steps: overlapping while |x| < 1.5, from move 8 (x = -1.25) to move 13.
    long long frameOfMove[21] = {};
    for (int i = 1; i <= 20; ++i) {
        cart->transform().setPosition(Vec3(-5.25f + 0.5f * static_cast<float>(i), 0, 0));
        step();
        frameOfMove[i] = Time::frameCount();
    }
    // first returns null for a kind that never came, so the counts must hold before the entries
    // are read.
    ASSERT_EQ(zoneLog->count("enter"), 1);
    ASSERT_EQ(zoneLog->count("exit"), 1);
    EXPECT_EQ(zoneLog->first("enter")->frame, frameOfMove[8]);
    EXPECT_EQ(zoneLog->count("stay"), 6);
    // Move 14 puts the cart at 1.75, the first place outside after the six overlapping ones.
    EXPECT_EQ(zoneLog->first("exit")->frame, frameOfMove[14]);
    EXPECT_EQ(zoneLog->first("enter")->other, "cart");
}

// While no Rigidbody exists the world looks for no pairs at all; the first body must still find what
// already overlaps it, wherever those colliders were moved in the meantime.
TEST_F(PhysicsTrigger, FirstBodyPairsWithCollidersMovedWhileThereWereNone) {
    // The cart starts far from the zone's later place, so pairing by its original position would
    // find nothing.
    GameObject* cart = boxAt("cart", Vec3(-40, 0, 0), Vec3(1), false);
    GameObject* post = boxAt("post", Vec3(0, 0, 3), Vec3(1), false);
    for (int i = 1; i <= 80; ++i) {
        cart->transform().setPosition(Vec3(-40.0f + 0.5f * static_cast<float>(i), 0, 0)); // ends at x = 0
        step();
    }
    GameObject* zone = boxAt("zone", Vec3(0), Vec3(2), true);
    kinematic(zone);
    auto* zoneLog = zone->addComponent<PhysicsEventLog>();
    step();
    // One enter means that only the cart was found: the post's near side is at z = 2.5, clear of
    // the zone, which ends at 1.
    ASSERT_EQ(zoneLog->count("enter"), 1);
    EXPECT_EQ(zoneLog->first("enter")->other, "cart");
    post->transform().setPosition(Vec3(0, 0, 0.5f)); // a collider that never moved before
    step();
    // Still no second cart enter: the count goes from 1 to 2 through the post alone, and the
    // cart's standing overlap is not reported again.
    EXPECT_EQ(zoneLog->count("enter"), 2);
}

// Kinematic bodies with no trigger and no dynamic body about pair with nothing, so the world does not
// step them; the first trigger must still find the bodies where they stand now, and rays see them there.
TEST_F(PhysicsTrigger, FirstTriggerPairsWithKinematicBodiesMovedWhileNothingCouldPair) {
    GameObject* cart = boxAt("cart", Vec3(-40, 0, 0), Vec3(1), false);
    kinematic(cart);
    GameObject* post = boxAt("post", Vec3(0, 0, 3), Vec3(1), false);
    kinematic(post);
    for (int i = 1; i <= 80; ++i) {
        cart->transform().setPosition(Vec3(-40.0f + 0.5f * static_cast<float>(i), 0, 0)); // ends at x = 0
        step();
    }
    // Rays have to follow the cart even though no pair could come of its moves. It is looked for
    // at its last place and then halfway along its way, where no trace may remain.
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "cart");
    EXPECT_FALSE(Physics::raycast(Vec3(-20, 5, 0), Vec3(0, -1, 0), hit)) << "nothing is left behind";

    // The zone has no body of its own. The pairs come from the bodies of the cart and the post.
    GameObject* zone = boxAt("zone", Vec3(0), Vec3(2), true);
    auto* zoneLog = zone->addComponent<PhysicsEventLog>();
    step();
    ASSERT_EQ(zoneLog->count("enter"), 1);
    EXPECT_EQ(zoneLog->first("enter")->other, "cart");
    post->transform().setPosition(Vec3(0, 0, 0.5f)); // a body that never moved before
    step();
    EXPECT_EQ(zoneLog->count("enter"), 2);
    // The cart leaves in half unit moves and touches the zone's edge exactly at 1.5. Only the
    // total is checked afterwards, so it does not matter whether the exit falls on that move or
    // the next.
    for (int i = 1; i <= 10; ++i) {
        cart->transform().setPosition(Vec3(0.5f * static_cast<float>(i), 0, 0));
        step();
    }
    EXPECT_EQ(zoneLog->count("exit"), 1);
    // The velocity of a kinematic body follows from its moves: 0.5 per step of 0.02 s is 25 units
    // per second.
    EXPECT_NEAR(cart->getComponent<Rigidbody>()->velocity().x, 25.0f, 1e-3f);
}

TEST_F(PhysicsTrigger, RigidbodyAddedAboveAStandingColliderMakesItPairThere) {
    GameObject* zone = boxAt("zone", Vec3(0), Vec3(2), true);
    auto* zoneLog = zone->addComponent<PhysicsEventLog>();
    GameObject* train = GameObject::create("train");
    GameObject* bumper = boxAt("bumper", Vec3(0), Vec3(1), false);
    // With false the bumper keeps its local position, and since the train stands at the origin it
    // stays inside the zone.
    bumper->transform().setParent(train, false);
    step(2);
    EXPECT_TRUE(zoneLog->entries.empty()) << "two static colliders never pair";

    auto* trainLog = train->addComponent<PhysicsEventLog>();
    // The body on the parent takes over the child's collider, which turns a static pair into one
    // that reports. The world has to notice this without any transform having changed.
    kinematic(train); // nothing moved: only whom the bumper belongs to
    step();
    ASSERT_EQ(zoneLog->count("enter"), 1);
    EXPECT_EQ(zoneLog->first("enter")->other, "bumper");
    // The train has no collider itself; it hears the event because its body owns the bumper.
    EXPECT_EQ(trainLog->count("enter"), 1);
}

TEST_F(PhysicsTrigger, KinematicBodyMovedInFixedUpdateEntersAStaticTrigger) {
    ASSERT_TRUE(Engine::get().loadSceneNow(kFixtures + "kinematic_trigger.json"));
    GameObject* cart = GameObject::find("cart");
    auto* zoneLog = GameObject::find("zone")->getComponent<PhysicsEventLog>();
    auto* cartLog = cart->getComponent<PhysicsEventLog>();
    // Sixty steps of 0.1 take the cart from -3.05 to 2.95, right through the zone and out on the
    // far side.
    step(60);

    // From x = -3.05 at 0.1 per step (never exactly touching the zone): overlapping from -1.45 to 1.45,
    // thirty steps.
    ASSERT_EQ(zoneLog->count("enter"), 1);
    EXPECT_EQ(zoneLog->count("stay"), 30);
    EXPECT_EQ(zoneLog->count("exit"), 1);
    // The position is read inside the callback, so it shows that the overlap is judged where the
    // cart stands after this step's move, not one step later.
    EXPECT_NEAR(cartLog->first("enter")->position.x, -1.45f, 1e-4f);
    EXPECT_NEAR(cartLog->first("exit")->position.x, 1.55f, 1e-4f);
    EXPECT_EQ(cartLog->count("stay"), 30);
    EXPECT_EQ(zoneLog->first("enter")->other, "cart");
    Vec3 v = cart->getComponent<Rigidbody>()->velocity();
    // Taken from the movement of 0.1 in 0.02 s. The y part stays zero because gravity does not
    // pull a kinematic body.
    EXPECT_NEAR(v.x, 5.0f, 1e-3f);
    EXPECT_NEAR(v.y, 0.0f, 1e-4f);
}

TEST_F(PhysicsTrigger, LeavingTheWorldEndsAnOverlapSilentlyAndComingBackEntersAnew) {
    struct Case {
        const char* what;
        // An empty back means that the visitor cannot return, and the second half of the case is
        // skipped.
        std::function<void(GameObject*zone, GameObject*visitor)> leave, back;
        bool atOnce; // destroy takes effect at the end of the frame: that frame's step still sees the pair
    };
    std::vector<Case> cases = {
        {"visitor deactivated", [](GameObject*, GameObject* v) { v->setActive(false); },
         [](GameObject*, GameObject* v) { v->setActive(true); }, true},
        {"visitor's collider disabled",
         [](GameObject*, GameObject* v) { v->getComponent<Collider>()->setEnabled(false); },
         [](GameObject*, GameObject* v) { v->getComponent<Collider>()->setEnabled(true); }, true},
        {"zone deactivated", [](GameObject* z, GameObject*) { z->setActive(false); },
         [](GameObject* z, GameObject*) { z->setActive(true); }, true},
        {"visitor destroyed", [](GameObject*, GameObject* v) { destroy(v); }, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::get().reset();
        journal().clear();
        ASSERT_TRUE(Engine::get().loadSceneNow(kFixtures + "overlap_pair.json"));
        GameObject* zone = GameObject::find("zone");
        GameObject* visitor = GameObject::find("visitor");
        step(2);
        // The first step reports enter to both sides and then stay to both; the second step
        // reports stay only. The zone comes first because it was loaded first.
        EXPECT_EQ(journal(),
                  (std::vector<std::string>{"zone:enter:visitor", "visitor:enter:zone", "zone:stay:visitor",
                                            "visitor:stay:zone", "zone:stay:visitor", "visitor:stay:zone"}));
        c.leave(zone, visitor);
        // A destroyed visitor is still there for one more step. Its last stay lines must be in the
        // journal before the size is taken.
        if (!c.atOnce) step();
        size_t before = journal().size();
        step(3);
        EXPECT_EQ(journal().size(), before) << "no stay and no exit once a collider has left";
        // Covers the extra step above as well, which the size comparison does not see.
        for (auto& line : journal())
            EXPECT_EQ(line.find(":exit:"), std::string::npos) << line;
        if (!c.back) continue;
        journal().clear();
        c.back(zone, visitor);
        step();
        // Which side hears first depends on who joined the world first; both hear enter, then stay.
        std::vector<std::string> seen = journal();
        ASSERT_EQ(seen.size(), 4u);
        // Only the two lines within each half are sorted. The order inside a half is free, but a
        // stay ahead of an enter would still fail.
        std::sort(seen.begin(), seen.begin() + 2);
        std::sort(seen.begin() + 2, seen.end());
        EXPECT_EQ(seen, (std::vector<std::string>{"visitor:enter:zone", "zone:enter:visitor",
                                                  "visitor:stay:zone", "zone:stay:visitor"}));
    }
}

TEST_F(PhysicsTrigger, TriggerThatDeactivatesItsVisitorOnEnterGetsNoStayForIt) {
    ASSERT_TRUE(Engine::get().loadSceneNow(kFixtures + "overlap_pair.json"));
    auto* zoneLog = GameObject::find("zone")->getComponent<PhysicsEventLog>();
    // The visitor is switched off while its pair is being reported. That has to suppress the stay
    // of this step and also the visitor's own enter, which would have come next.
    zoneLog->react = [](const std::string& kind, Collider* other) {
        if (kind == "enter") other->gameObject()->setActive(false);
    };
    step(3);
    // The zone was loaded first, so its side of the pair is called first.
    EXPECT_EQ(journal(), (std::vector<std::string>{"zone:enter:visitor"}));
}

TEST_F(PhysicsTrigger, PairsReportOnlyWithARigidbodyAndCollisionsOnlyWithADynamicBody) {
    // Static means no Rigidbody at all; the other two differ only in the body's kinematic flag.
    enum Kind { Static, Kinematic, Dynamic };
    struct Side {
        Kind kind;
        bool trigger;
    };
    struct Case {
        const char* what;
        Side a, b;
        // Expected on each side separately, so a pair that reports counts 1 in both logs.
        int triggerEnters, collisionEnters;
    };
    // Triggers need a body on at least one side, of either kind. Two solids report a collision
    // only if one body is dynamic, and a trigger turns the same contact into a trigger event
    // instead.
    const Case cases[] = {
        {"static trigger and static solid", {Static, true}, {Static, false}, 0, 0},
        {"static trigger and static trigger", {Static, true}, {Static, true}, 0, 0},
        {"static trigger and kinematic solid", {Static, true}, {Kinematic, false}, 1, 0},
        {"kinematic trigger and static solid", {Kinematic, true}, {Static, false}, 1, 0},
        {"kinematic trigger and kinematic trigger", {Kinematic, true}, {Kinematic, true}, 1, 0},
        {"kinematic solid and static solid", {Kinematic, false}, {Static, false}, 0, 0},
        {"kinematic solid and kinematic solid", {Kinematic, false}, {Kinematic, false}, 0, 0},
        {"dynamic solid and static solid", {Dynamic, false}, {Static, false}, 0, 1},
        {"dynamic solid and kinematic solid", {Dynamic, false}, {Kinematic, false}, 0, 1},
        {"dynamic solid and static trigger", {Dynamic, false}, {Static, true}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::get().reset();
        std::vector<PhysicsEventLog*> logs;
        for (int i = 0; i < 2; ++i) {
            Side s = i == 0 ? c.a : c.b;
            GameObject* go =
                boxAt(i == 0 ? "a" : "b", Vec3(0.5f * static_cast<float>(i), 0, 0), Vec3(1), s.trigger);
            // The boxes are 1 wide with centres 0.5 apart, so they overlap by half from the start
            // and a single step is enough.
            if (s.kind != Static) {
                auto* rb = go->addComponent<Rigidbody>();
                rb->isKinematic = s.kind == Kinematic;
                // Without gravity a dynamic body is not pulled away, so the overlap alone decides
                // the result.
                rb->useGravity = false;
            }
            logs.push_back(go->addComponent<PhysicsEventLog>());
        }
        step();
        for (auto* log : logs) {
            EXPECT_EQ(log->count("enter"), c.triggerEnters);
            EXPECT_EQ(log->count("collision"), c.collisionEnters);
        }
    }
}

TEST_F(PhysicsTrigger, CollidersOfOneBodyNeverPairWithEachOther) {
    GameObject* loco = boxAt("trainLocomotor_2", Vec3(0), Vec3(2), false);
    // The trigger sphere surrounds the same centre as the solid box, and the trigger wheel
    // overlaps both. With separate bodies these would be reporting pairs.
    auto* sensor = loco->addComponent<SphereCollider>();
    sensor->setIsTrigger(true);
    kinematic(loco);
    GameObject* wheel = boxAt("wheel", Vec3(0.5f, 0, 0), Vec3(1), true);
    // The child has no Rigidbody, so its collider belongs to the body on the locomotive.
    wheel->transform().setParent(loco);
    auto* log = loco->addComponent<PhysicsEventLog>();
    step(2);
    EXPECT_TRUE(log->entries.empty());
}

TEST_F(PhysicsTrigger, EveryComponentOfBothObjectsIsCalledEvenWhenOneThrowsOrIsDisabled) {
    GameObject* zone = boxAt("zone", Vec3(0), Vec3(2), true);
    zone->addComponent<PhysicsThrower>();
    auto* enabledLog = zone->addComponent<PhysicsEventLog>();
    auto* disabledLog = zone->addComponent<PhysicsEventLog>();
    disabledLog->setEnabled(
        false); // a handler may enable itself from its callback, as in the classic engines
    GameObject* visitor = boxAt("visitor", Vec3(0.5f, 0, 0), Vec3(1), false);
    kinematic(visitor);
    auto* visitorLog = visitor->addComponent<PhysicsEventLog>();
    // Must exist before the step, because the message is logged while the callbacks run.
    LogCapture cap;
    step();
    // The exception does not leave the step; it ends up in the log with the component, the
    // callback and the object it came from.
    EXPECT_TRUE(cap.contains("Exception in PhysicsThrower.OnTriggerEnter on 'zone': bad trigger"));
    for (auto* log : {enabledLog, disabledLog})
        EXPECT_EQ(log->count("enter"), 1);
    // The throw happens on the zone's side, and the visitor's side must still be told.
    EXPECT_EQ(visitorLog->count("enter"), 1);
}

TEST_F(PhysicsTrigger, ColliderOnAChildOfAKinematicBodyReportsToTheChildAndTheBody) {
    GameObject* train = GameObject::create("trainLocomotor_4");
    train->transform().setPosition(Vec3(-10, 0, 0));
    kinematic(train);
    auto* trainLog = train->addComponent<PhysicsEventLog>();
    GameObject* bumper = boxAt("bumper", Vec3(0), Vec3(1), false);
    bumper->transform().setParent(train, false);
    // The local offset puts the bumper at (-10, 0, 2), in line with the zone but far to its left.
    bumper->transform().setLocalPosition(Vec3(0, 0, 2));
    auto* bumperLog = bumper->addComponent<PhysicsEventLog>();
    GameObject* zone = boxAt("zone", Vec3(0, 0, 2), Vec3(2), true);
    auto* zoneLog = zone->addComponent<PhysicsEventLog>();
    step(2);
    EXPECT_TRUE(zoneLog->entries.empty());

    train->transform().setPosition(Vec3(0.5f, 0, 0)); // the bumper follows its parent into the zone
    step();
    // Two objects listen on the train's side, yet the zone gets a single enter, since it counts
    // colliders and not listeners. It is given the bumper and not the train.
    ASSERT_EQ(zoneLog->count("enter"), 1);
    EXPECT_EQ(zoneLog->first("enter")->other, "bumper");
    EXPECT_EQ(bumperLog->count("enter"), 1);
    EXPECT_EQ(trainLog->count("enter"), 1);
    EXPECT_EQ(trainLog->first("enter")->other, "zone");
}

TEST_F(PhysicsTrigger, SolidColliderTurnedIntoATriggerStartsAnOverlap) {
    GameObject* target = boxAt("Enemy", Vec3(0), Vec3(2), false);
    auto* targetLog = target->addComponent<PhysicsEventLog>();
    GameObject* truck = boxAt("truck", Vec3(0.5f, 0, 0), Vec3(1), false);
    kinematic(truck);
    step(2);
    EXPECT_TRUE(targetLog->entries.empty()); // kinematic and static solids pass through silently
    // Nothing moves here. The change of the flag alone must make the world judge the standing
    // overlap again, and the next step reports both enter and stay.
    target->getComponent<BoxCollider>()->setIsTrigger(true);
    step();
    EXPECT_EQ(targetLog->count("enter"), 1);
    EXPECT_EQ(targetLog->count("stay"), 1);
}

TEST_F(PhysicsTrigger, SceneUnloadEndsOverlapsSilentlyAndKeepsSurvivingColliders) {
    GameObject* wallet = boxAt("wallet", Vec3(0, 0, 10), Vec3(1), false);
    // Marks the object to survive scene loads, so its collider has to remain in the world while
    // those of the old scene are removed.
    dontDestroyOnLoad(wallet);
    ASSERT_TRUE(Engine::get().loadSceneNow(kFixtures + "overlap_pair.json"));
    step(2);
    ASSERT_FALSE(journal().empty());
    // Emptied just before the load, so any line that turns up afterwards was caused by the unload
    // or by a leftover pair.
    journal().clear();
    ASSERT_TRUE(Engine::get().loadSceneNow(kFixtures + "empty.json"));
    step(3);
    EXPECT_TRUE(journal().empty());
    RaycastHit hit;
    // The first ray runs through the origin towards the surviving box at z = 10. The second looks
    // the other way from z = 5 and would meet colliders of the old scene left on that line.
    ASSERT_TRUE(Physics::raycast(Vec3(0, 0, -5), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.gameObject(), wallet);
    EXPECT_FALSE(Physics::raycast(Vec3(0, 0, 5), Vec3(0, 0, -1)));
}
