/*
 * Turns a held button into hits on a fixed order of targets. While IsShoot is set, Update casts a
 * ray and draws the tracer, and a touched enemy leads to damage(), which lowers the level's
 * counter and compares it with the current target's two values. At the lower one finish() removes
 * the target and hands control back through shootbutton and the level handler. The order and the
 * values sit in constant tables, so one code path serves every gun level.
 */
#include "combat/raycastGun.h"

#include "career/Gameplay_Script_Handler.h"
#include "combat/CombatNames.h"
#include "combat/Effects.h"
#include "combat/shootbutton.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/EventSystem.h"
#include "kit/ProgressKeys.h"

#include <iterator>

using engine::GameObject;
using namespace combat_names;
using combat_effects::playEffect;
using combat_effects::setActive;

// One target of a level's order: its object, its effects, the counter value that sets off its explosion,
// the value at or below which it falls, and the truck it throws (none in level 8).
struct raycastGun::Target {
    // These are pointers to members, not to objects: the tables can be constant and shared, and a
    // method applies them to its own instance with this->*.
    Obj raycastGun::*target;
    Obj raycastGun::*spark;
    Obj raycastGun::*explosion;
    int explosionValue;
    int destroyValue;
    // May be null, so finish() tests it before use.
    Obj raycastGun::*truck;
};

struct raycastGun::Level {
    int number;
    // The member that counts down is the startingHealth one. The currenthealth one only receives
    // the value from before the latest hit: after the first hit they hold 999 and 1000.
    int raycastGun::*counter;
    int raycastGun::*latestHit;
    const Target* targets;
    size_t count;
    /// Levels 1 and 4 throw a truck, play the blast and release the button; level 8 does none of it.
    bool loud;
};

namespace {
using G = raycastGun;
// One counter runs through all targets of a level, so the values must fall from row to row.
// Counting from 1000, the first target explodes on hit 201 (value 800) and falls on hit 211 (790).
// The second has equal values, so it explodes and falls on the same hit, number 291.
const G::Target kLevel1[] = {
    {&G::Enemy, &G::spark1_1, &G::explosion1_1, 800, 790, &G::ExplodeTruck1_1},
    {&G::Enemy1, &G::spark1_2, &G::explosion1_2, 710, 710, &G::ExplodeTruck1_2},
};
// Here each target falls ten hits after its explosion; the last explodes on hit 691 and falls on
// hit 701.
const G::Target kLevel4[] = {
    {&G::Enemy4_1, &G::spark4_1, &G::explosion4_1, 800, 790, &G::Explode4_1},
    {&G::Enemy4_2, &G::spark4_2, &G::explosion4_2, 710, 700, &G::Explode4_2},
    {&G::Enemy4_3, &G::spark4_3, &G::explosion4_3, 510, 500, &G::Explode4_3},
    {&G::Enemy4_4, &G::spark4_4, &G::explosion4_4, 310, 300, &G::Explode4_4},
};
const G::Target kLevel8[] = {
    {&G::Enemy8_1, &G::spark8_1, &G::explosion8_1, 800, 790, nullptr},
    {&G::Enemy8_2, &G::spark8_2, &G::explosion8_2, 710, 700, nullptr},
    {&G::Enemy8_3, &G::spark8_3, &G::explosion8_3, 610, 600, nullptr},
    {&G::Enemy8_4, &G::spark8_4, &G::explosion8_4, 510, 500, nullptr},
};
// A level without a row here has no gun fight: level() gives null, damage() does nothing and
// currentTarget() finds none.
const G::Level kLevels[] = {
    {1, &G::startingHealth1, &G::currenthealth1, kLevel1, std::size(kLevel1), true},
    {4, &G::startingHealth4, &G::currenthealth4, kLevel4, std::size(kLevel4), true},
    {8, &G::startingHealth8, &G::currenthealth8, kLevel8, std::size(kLevel8), false},
};

GameObject* byTag(const char* tag) {
    return GameObject::findWithTag(tag);
}
} // namespace

const raycastGun::Level* raycastGun::level() const {
    for (const Level& lv : kLevels)
        if (lv.number == selectedLevel_Prefs) return &lv;
    return nullptr;
}

void raycastGun::Awake() {
    selectedLevel_Prefs = ProgressKeys::Selected_level.get();
}

void raycastGun::Start() {
    if (Gameplay_Script_Handler* g = gph.get())
        if (GameObject* p = g->player.get()) sb = p->getComponent<shootbutton>();
    // Goes through every level's effects, not just the selected level's, so none of them shows
    // before its hit.
    for (const Level& lv : kLevels)
        for (size_t i = 0; i < lv.count; ++i) {
            setActive((this->*lv.targets[i].spark).get(), false);
            setActive((this->*lv.targets[i].explosion).get(), false);
        }
    // The tag lookups must come before the hiding below, which works through these references.
    ExplodeTruck1_1 = byTag(kTagExplode1_1);
    ExplodeTruck1_2 = byTag(kTagExplode1_2);
    Explode4_1 = byTag(kTagExplode4_1);
    Explode4_2 = byTag(kTagExplode4_2);
    Explode4_3 = byTag(kTagExplode4_3);
    Explode4_4 = byTag(kTagExplode4_4);
    gun = byTag(kTagGun);
    tip = byTag(kTagTip);
    tracer = byTag(kTagTracer);
    bullet = byTag(kTagBullet);
    setActive(tracer.get(), false);
    for (Obj* truck :
         {&ExplodeTruck1_1, &ExplodeTruck1_2, &Explode4_1, &Explode4_2, &Explode4_3, &Explode4_4})
        setActive(truck->get(), false);
}

void raycastGun::buttonPressed() {
    IsShoot = true;
    if (engine::AudioSource* s = bulletsound.get()) s->Play();
}

void raycastGun::buttonnotPressed() {
    IsShoot = false;
    // Stops the sound only if it is still playing; it may have run out while the button was held.
    if (engine::AudioSource* s = bulletsound.get(); s && s->isPlaying()) s->Stop();
}

void raycastGun::Update() {
    if (!IsShoot) {
        setActive(tracer.get(), false);
        return;
    }
    // Without a muzzle there is no ray, and so no hit and no count in rays_.
    GameObject* muzzle = tip.get();
    if (!muzzle) return;
    const engine::Vec3 from = muzzle->transform().position();
    const engine::Vec3 along = muzzle->transform().forward();
    engine::RaycastHit hit;
    ++rays_;
    const bool touched = engine::Physics::raycast(from, along, hit);
    setActive(tracer.get(), true);
    aimTracer(touched, hit.point);
    // One hit per frame at most, so the fight's length follows the frame rate: 211 hits take about
    // 3.5 seconds at 60 frames a second.
    if (touched && hit.gameObject() && hit.gameObject()->compareTag(kTagEnemy)) damage();
}

// The beam ends where the ray stopped, so a shot that hits reads as one.
void raycastGun::aimTracer(bool hit, engine::Vec3 point) {
    GameObject* t = tracer.get();
    auto* line = t ? t->getComponent<engine::LineRenderer>() : nullptr;
    // The points set below are world positions, so a line drawn in local space is left alone.
    if (!line || !line->useWorldSpace || !tip) return;
    const engine::Vec3 from = tip->transform().position();
    constexpr float kMissLength = 400.0f;
    line->setPosition(0, from);
    line->setPosition(1, hit ? point : from + tip->transform().forward() * kMissLength);
}

// shootbutton::targetsLeft() asks this before it stops the train; a null answer lets the train
// pass.
GameObject* raycastGun::currentTarget() const {
    const Level* lv = level();
    if (!lv) return nullptr;
    for (size_t i = 0; i < lv->count; ++i)
        if (GameObject* g = (this->*lv->targets[i].target).get()) return g;
    return nullptr;
}

void raycastGun::damage() {
    const Level* lv = level();
    if (!lv) return;
    // A missing target counts as destroyed: the first one still there is the current one.
    const Target* t = nullptr;
    for (size_t i = 0; i < lv->count && !t; ++i)
        if ((this->*lv->targets[i].target).get()) t = &lv->targets[i];
    if (!t) return;

    playEffect((this->*t->spark).get());
    // h is the value before this hit, and both comparisons below use it rather than the lowered
    // counter.
    const int h = this->*lv->counter;
    this->*lv->counter = h - 1;
    this->*lv->latestHit = h;
    // The explosion needs an exact match, so it plays once as the counter passes. If the target
    // falls at a lower value, this hit ends here.
    if (h == t->explosionValue) {
        playEffect((this->*t->explosion).get());
        if (t->destroyValue != t->explosionValue) return;
    }
    // At or below, not equal: a target that becomes current after the counter has passed its value
    // still falls on its next hit.
    if (h > t->destroyValue) return;
    finish(*lv, *t);
}

void raycastGun::finish(const Level& lv, const Target& t) {
    shootbutton* s = sb.get();
    Gameplay_Script_Handler* g = gph.get();
    if (lv.loud) {
        if (t.truck) setActive((this->*t.truck).get(), true);
        if (engine::AudioSource* e = Explode.get()) e->Play();
    }
    if (GameObject* target = (this->*t.target).get()) engine::destroy(target);
    // hideAnimatedGunOn() also ends shootbutton's fighting state and releases the clock. While
    // that state is set, shootbutton's Update hides gp_3 every frame, so the controls shown below
    // would not stay. It is started on shootbutton, the component whose objects it switches.
    if (s) s->StartCoroutine(s->hideAnimatedGunOn());
    // The button is let go before anything hides it: a hidden button takes no release, and the gun
    // would go on firing with nothing on screen to stop it.
    if (lv.loud) engine::EventSystem::sendPointerUp(Shootbutton.get());
    if (s) setActive(s->ShootButton.get(), false);
    if (g) setActive(g->gp_3.get(), true);
    if (lv.loud) setActive(Shootbutton.get(), false);
}

void raycastGun::declare(engine::TypeBuilder<raycastGun>& t) {
    using G = raycastGun;
    t.field("gph", &G::gph)
        .field("Enemy", &G::Enemy)
        .field("Enemy1", &G::Enemy1)
        .field("gun", &G::gun)
        .field("tip", &G::tip)
        .field("tracer", &G::tracer)
        .field("bullet", &G::bullet)
        .field("bulletsound", &G::bulletsound)
        .field("selectedLevel_Prefs", &G::selectedLevel_Prefs)
        .field("Enemy4_1", &G::Enemy4_1)
        .field("Enemy4_2", &G::Enemy4_2)
        .field("Enemy4_3", &G::Enemy4_3)
        .field("Enemy4_4", &G::Enemy4_4)
        .field("Enemy8_1", &G::Enemy8_1)
        .field("Enemy8_2", &G::Enemy8_2)
        .field("Enemy8_3", &G::Enemy8_3)
        .field("Enemy8_4", &G::Enemy8_4)
        .field("IsShoot", &G::IsShoot)
        .field("spark1_1", &G::spark1_1)
        .field("explosion1_1", &G::explosion1_1)
        .field("spark1_2", &G::spark1_2)
        .field("explosion1_2", &G::explosion1_2)
        .field("spark4_1", &G::spark4_1)
        .field("explosion4_1", &G::explosion4_1)
        .field("spark4_2", &G::spark4_2)
        .field("explosion4_2", &G::explosion4_2)
        .field("spark4_3", &G::spark4_3)
        .field("explosion4_3", &G::explosion4_3)
        .field("spark4_4", &G::spark4_4)
        .field("explosion4_4", &G::explosion4_4)
        .field("spark8_1", &G::spark8_1)
        .field("explosion8_1", &G::explosion8_1)
        .field("spark8_2", &G::spark8_2)
        .field("explosion8_2", &G::explosion8_2)
        .field("spark8_3", &G::spark8_3)
        .field("explosion8_3", &G::explosion8_3)
        .field("spark8_4", &G::spark8_4)
        .field("explosion8_4", &G::explosion8_4)
        .field("startingHealth1", &G::startingHealth1)
        .field("currenthealth1", &G::currenthealth1)
        .field("startingHealth4", &G::startingHealth4)
        .field("currenthealth4", &G::currenthealth4)
        .field("startingHealth8", &G::startingHealth8)
        .field("currenthealth8", &G::currenthealth8)
        .field("ExplodeTruck1_1", &G::ExplodeTruck1_1)
        .field("ExplodeTruck1_2", &G::ExplodeTruck1_2)
        .field("Explode4_1", &G::Explode4_1)
        .field("Explode4_2", &G::Explode4_2)
        .field("Explode4_3", &G::Explode4_3)
        .field("Explode4_4", &G::Explode4_4)
        .field("Explode", &G::Explode)
        .field("Shootbutton", &G::Shootbutton)
        .field("sb", &G::sb);
    // Called by name, damage counts a hit without a ray, so raysCast does not rise with it.
    t.handler("buttonPressed", &G::buttonPressed)
        .handler("buttonnotPressed", &G::buttonnotPressed)
        .handler("damage", &G::damage);
    t.state([](const G& g) {
        engine::Json j;
        j["raysCast"] = g.rays_;
        GameObject* c = g.currentTarget();
        j["currentTarget"] = c ? c->name() : "";
        return j;
    });
}

SY_COMPONENT(raycastGun);
