/*
 * Runs two launchers that differ only in their field names. An enter starts Fireloop, which
 * launches, waits out the firing period and then starts itself again; an exit raises a flag that
 * Fireloop reads at the start of its next round. Both launchers share launch() and the period of
 * PlayerDetectFire4_3, so a change to either affects both.
 */
#include "combat/PlayerDetectFire4_3.h"

#include "combat/CombatNames.h"
#include "combat/Effects.h"

using engine::GameObject;

namespace {

// One launch: the flash and the rocket, both at the launch point and turned as it is.
void launch(const engine::Ref<GameObject>& flash, const engine::Ref<GameObject>& rocket,
            const engine::Ref<GameObject>& tip) {
    GameObject* at = tip.get();
    // The launch point supplies position and rotation, so without it neither prefab is spawned.
    // The flash and the rocket are checked separately, and one can be left unset.
    if (!at) return;
    const engine::Vec3 p = at->transform().position();
    const engine::Quat q = at->transform().rotation();
    if (GameObject* f = flash.get()) engine::instantiate(f, p, q);
    if (GameObject* r = rocket.get()) engine::instantiate(r, p, q);
}

} // namespace

void PlayerDetectFire4_3::Awake() {
    combat_effects::setActive(Fire.get(), false);
}

void PlayerDetectFire4_3::OnTriggerEnter(engine::Collider*) {
    StartCoroutine(Fireloop());
}

void PlayerDetectFire4_3::OnTriggerExit(engine::Collider*) {
    ok = true;
}

engine::Routine PlayerDetectFire4_3::Fireloop() {
    // The flag is read only here, once per round. With an enter at 0 s and an exit at 7 s, rockets
    // go at 0 and 5 s, and the round due at 10 s ends without a launch.
    if (ok) {
        co_await engine::next_frame();
        co_return;
    }
    engine::log(combat_names::kLogLauncherFires);
    launch(explosion, rocket, tip);
    ++launched_;
    co_await engine::seconds(kFiringPeriod);
    // Each round is a new coroutine, and this one finishes right after starting it, so rounds
    // follow one another without nesting.
    StartCoroutine(Fireloop());
}

void PlayerDetectFire4_3::declare(engine::TypeBuilder<PlayerDetectFire4_3>& t) {
    t.field("explosion", &PlayerDetectFire4_3::explosion)
        .field("tip", &PlayerDetectFire4_3::tip)
        .field("Fire", &PlayerDetectFire4_3::Fire)
        .field("ok", &PlayerDetectFire4_3::ok)
        .field("rocket", &PlayerDetectFire4_3::rocket);
    t.handler("Destroy", &PlayerDetectFire4_3::Destroy);
    t.state([](const PlayerDetectFire4_3& c) { return engine::Json{{"launched", c.launched_}}; });
}

void PlayerDetectFire4_4::Awake() {
    combat_effects::setActive(Fire1.get(), false);
}

void PlayerDetectFire4_4::OnTriggerEnter(engine::Collider*) {
    StartCoroutine(Fireloop());
}

void PlayerDetectFire4_4::OnTriggerExit(engine::Collider*) {
    ok1 = true;
}

// Works as the first launcher's loop does, but on ok1 and its own counter, so stopping one
// launcher leaves the other firing.
engine::Routine PlayerDetectFire4_4::Fireloop() {
    if (ok1) {
        co_await engine::next_frame();
        co_return;
    }
    engine::log(combat_names::kLogLauncherFires);
    launch(explosion1, rocket1, tip1);
    ++launched_;
    co_await engine::seconds(PlayerDetectFire4_3::kFiringPeriod);
    StartCoroutine(Fireloop());
}

void PlayerDetectFire4_4::declare(engine::TypeBuilder<PlayerDetectFire4_4>& t) {
    t.field("explosion1", &PlayerDetectFire4_4::explosion1)
        .field("tip1", &PlayerDetectFire4_4::tip1)
        .field("Fire1", &PlayerDetectFire4_4::Fire1)
        .field("ok1", &PlayerDetectFire4_4::ok1)
        .field("rocket1", &PlayerDetectFire4_4::rocket1);
    t.handler("Destroy", &PlayerDetectFire4_4::Destroy);
    t.state([](const PlayerDetectFire4_4& c) { return engine::Json{{"launched", c.launched_}}; });
}

SY_COMPONENT(PlayerDetectFire4_3);
SY_COMPONENT(PlayerDetectFire4_4);
