// The props explosions throw: a truck pushed up for a second and down for the next, then left alone.
#include "combat/Blast.h"
#include "combat/ExplosionTruck.h"
#include "combat/sparkstart.h"
#include "engine/Engine.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Runs the props on the bare engine, without the career scene, and resets it on both sides of a
// test so that no object or body is carried over into the next.
class ExplosiveProps : public ::testing::Test {
  protected:
    void SetUp() override {
        setLogQuiet(true);
        Engine::get().reset();
    }
    void TearDown() override {
        Engine::get().reset();
        setLogQuiet(false);
    }
    // Steps fixed frames of a sixtieth of a second, so run(1.5) is 90 frames however fast the
    // machine is; a part of a frame is dropped.
    static void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
            Engine::get().frame(1.0 / 60.0);
    }
    // The truck is built inactive, so its mass, gravity and thrust are all set before it first
    // runs. It stays that way until the caller sets it active.
    template <typename T> static T* truck(float thrust, bool gravity) {
        GameObject* go = GameObject::create("truck");
        go->setActive(false);
        go->transform().setLocalPosition({0, 5, 0});
        auto* rb = go->addComponent<Rigidbody>();
        rb->mass = 100.0f;
        rb->useGravity = gravity;
        go->addComponent<BoxCollider>();
        auto* t = go->addComponent<T>();
        t->thrust = thrust;
        return t;
    }
};

} // namespace

TEST_F(ExplosiveProps, ATruckIsPushedUpForASecondAndDownAsOftenThenLeftAlone) {
    ExplosionTruck* t = truck<ExplosionTruck>(2000.0f, false);
    run(0.5); // hidden: nothing happens until the gun sets it active
    EXPECT_EQ(t->upPushes(), 0);
    t->gameObject()->setActive(true);
    // Thrust 2000 on a mass of 100 gives 20 units/s^2: after one second a speed of about 20 and a
    // rise of about 10. The limits below leave room for the stepping.
    run(1.0);
    const float risen = t->transform().position().y - 5.0f;
    EXPECT_GT(risen, 4.0f) << "20 units/s^2 for a second lifts it about 10 units";
    EXPECT_GT(t->getComponent<Rigidbody>()->velocity().y, 15.0f);
    // One second for the pushes down and half a second over, so the sequence has ended when ok is
    // read.
    run(1.5);
    EXPECT_TRUE(t->ok);
    // One push up on every physics step of the first second, and as many down.
    EXPECT_GE(t->upPushes(), 49);
    EXPECT_LE(t->upPushes(), 52);
    EXPECT_EQ(t->downPushes(), t->upPushes());
    // The pushes cancel: it coasts at the speed it had before the first, none.
    EXPECT_NEAR(t->getComponent<Rigidbody>()->velocity().y, 0.0f, 0.5f);
    const int ups = t->upPushes();
    run(2.0);
    EXPECT_EQ(t->upPushes(), ups) << "no new push after the drop is done";
}

TEST_F(ExplosiveProps, ATruckWithNoThrustStartsItsPushesButDoesNotMoveByItself) {
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE("truck kind " + std::to_string(kind));
        // The casts give all three arms of the choice one pointer type, so the checks below serve
        // every kind.
        ExplosionTruck* t = kind == 0   ? truck<ExplosionTruck>(0.0f, false)
                            : kind == 1 ? static_cast<ExplosionTruck*>(truck<explodetruck2>(0.0f, false))
                                        : static_cast<ExplosionTruck*>(truck<explodetruck3>(0.0f, false));
        t->gameObject()->setActive(true);
        run(2.5);
        EXPECT_GT(t->upPushes(), 40);
        EXPECT_EQ(t->downPushes(), t->upPushes());
        EXPECT_NEAR(t->transform().position().y, 5.0f, 1e-4f);
        // Every kind is created at the same spot, so the last truck has to be gone first or the
        // two boxes would overlap and push each other off the height being checked.
        destroy(t->gameObject());
        run(0.1);
    }
}

TEST_F(ExplosiveProps, ABlastPropRisesForAsLongAsItIsActiveAndSparksStartAtTheFirstCollision) {
    GameObject* go = GameObject::create("balloon");
    auto* rb = go->addComponent<Rigidbody>();
    rb->mass = 1.0f;
    rb->useGravity = true;
    go->addComponent<BoxCollider>();
    // 19.62 up less 9.81 of gravity on a mass of 1 leaves 9.81, so one second gives that speed and
    // a height near 4.9.
    go->addComponent<Blast>()->thrust = 19.62f; // twice its weight: rises at 1 g
    run(1.0);
    EXPECT_GT(go->transform().position().y, 3.0f);
    EXPECT_NEAR(rb->velocity().y, 9.81f, 0.6f);

    // The balloon has already risen clear of the origin, where the floor now goes; its top is at
    // 0.5.
    GameObject* floor = GameObject::create("floor");
    floor->addComponent<BoxCollider>()->setSize({50, 1, 50});
    GameObject* prop = GameObject::create("prop");
    prop->transform().setLocalPosition({0, 4, 0});
    prop->addComponent<Rigidbody>();
    prop->addComponent<BoxCollider>();
    GameObject* sparks = GameObject::create("sparks", prop);
    prop->addComponent<sparkstart>()->sparks = sparks;
    // In 0.2 seconds the prop falls only about 0.2 of its 4 units; the 1.5 seconds after that are
    // ample for it to land.
    run(0.2);
    EXPECT_FALSE(sparks->activeSelf()) << "off until it lands";
    run(1.5);
    EXPECT_TRUE(sparks->activeSelf());
}
