#include "combat/ExplosionTruck.h"

#include "engine/physics/Physics.h"

void ExplosionTruck::Start() {
    rb = getComponent<engine::Rigidbody>();
}

void ExplosionTruck::FixedUpdate() {
    // A new drop starts every step until the first one finishes, so the pushes overlap: one up per step of
    // the first second, and as many down in the second.
    if (!ok) StartCoroutine(drop());
}

engine::Routine ExplosionTruck::drop() {
    if (engine::Rigidbody* r = rb.get()) r->addForce(transform().up() * thrust);
    ++ups_;
    co_await engine::seconds(kRiseSeconds);
    if (engine::Rigidbody* r = rb.get()) r->addForce(transform().up() * -thrust);
    ++downs_;
    ok = true;
}

void ExplosionTruck::declare(engine::TypeBuilder<ExplosionTruck>& t) {
    t.field("thrust", &ExplosionTruck::thrust)
        .field("rb", &ExplosionTruck::rb)
        .field("ok", &ExplosionTruck::ok);
    t.state([](const ExplosionTruck& c) {
        return engine::Json{{"upPushes", c.ups_}, {"downPushes", c.downs_}};
    });
}

SY_COMPONENT(ExplosionTruck);
SY_COMPONENT(explodetruck2);
SY_COMPONENT(explodetruck3);
