#include "combat/shootbutton.h"

#include "career/Gameplay_Script_Handler.h"
#include "career/HUD.h"
#include "career/TimeScript.h"
#include "combat/CombatNames.h"
#include "combat/Effects.h"
#include "combat/raycastGun.h"
#include "engine/physics/Physics.h"
#include "engine/ui/EventSystem.h"
#include "kit/ProgressKeys.h"
#include "rail/SplineWalker.h"

#include <algorithm>

using engine::GameObject;
using namespace combat_names;
using combat_effects::setActive;

namespace {
Gameplay_Script_Handler* level() {
    return Gameplay_Script_Handler::gsh.get();
}
bool isDialogueVolume(engine::Collider* other) {
    return other && other->gameObject() && other->gameObject()->compareTag(kTagTriggerDialogue);
}
} // namespace

bool shootbutton::hidesGun(int level) {
    // Level 8 fights too, so its gun stays on show with the other gun levels'.
    constexpr int kNoGun[] = {3, 6, 7, 10, 11, 13, 15};
    return std::find(std::begin(kNoGun), std::end(kNoGun), level) != std::end(kNoGun);
}

void shootbutton::Awake() {
    selectedLevel_Prefs = ProgressKeys::Selected_level.get();
    GunHide = GameObject::findWithTag(kTagGun);
    ShootButton = GameObject::findWithTag(kTagShootButton);
    GunAnimation = GameObject::findWithTag(kTagGunAnimation);
    Tracer = GameObject::findWithTag(kTagTracer);
    Box = GameObject::findWithTag(kTagBox);
    GunHideAnimation = GameObject::findWithTag(kTagGunHideAnimation);
    setActive(GunHideAnimation.get(), false);
    setActive(GunAnimation.get(), false);
}

void shootbutton::Start() {
    setActive(ShootButton.get(), false);
    if (hidesGun(selectedLevel_Prefs)) setActive(GunHide.get(), false);
}

// A train that comes round the loop again once every target is down is not stopped for nothing to shoot:
// with its controls hidden it could never leave.
bool shootbutton::targetsLeft() const {
    Gameplay_Script_Handler* g = level();
    auto* gunOfLevel = g ? dynamic_cast<raycastGun*>(g->Gunshoot.get()) : nullptr;
    return !gunOfLevel || gunOfLevel->currentTarget() != nullptr;
}

void shootbutton::OnTriggerEnter(engine::Collider* other) {
    if (!isDialogueVolume(other) || istriggered || !targetsLeft()) return;
    setActive(Box.get(), false);
    StartCoroutine(showAnimatedGunOn());
    istriggered = true;
    fighting_ = true;
    holdClock();
}

void shootbutton::OnTriggerExit(engine::Collider* other) {
    if (!isDialogueVolume(other)) return;
    const bool gunOut = fighting_;
    engine::EventSystem::sendPointerUp(ShootButton.get());
    setActive(ShootButton.get(), false);
    istriggered = false;
    fighting_ = false;
    releaseClock();
    // Once the target is down the controls are the player's, and a volume can reach into the end zone's
    // braking stretch: a train that leaves it under the player's brakes keeps them.
    if (Gameplay_Script_Handler* g = level())
        if (HUD* h = g->_hud.get(); h && (gunOut || !h->applyBrakesDown)) h->applyBrakes_Up();
}

// The fight is counted in rendered frames and the driver has no controls while the gun is out, so the
// clock stands through it: a slower machine would otherwise lose seconds a faster one keeps. Held every
// frame, because a resume from the pause sets the clock going and shows the driving controls again; those
// stay hidden until the target falls, or the train could drive off with the gun out and the brakes on.
void shootbutton::Update() {
    if (!fighting_) return;
    holdClock();
    if (Gameplay_Script_Handler* g = level())
        if (GameObject* controls = g->gp_3.get(); controls && controls->activeSelf())
            controls->setActive(false);
}

void shootbutton::holdClock() {
    Gameplay_Script_Handler* g = level();
    TimeScript* t = g ? g->timer() : nullptr;
    if (!t || t->Stop || g->level_complete_or_fail_event) return;
    t->Stop = true;
    heldClock_ = true;
}

void shootbutton::releaseClock() {
    if (!heldClock_) return;
    heldClock_ = false;
    Gameplay_Script_Handler* g = level();
    TimeScript* t = g ? g->timer() : nullptr;
    // The pause dialog and the end dialogs keep the clock stopped for their own reasons.
    if (!t || g->level_complete_or_fail_event || (g->pause_dailoug && g->pause_dailoug->activeInHierarchy()))
        return;
    t->Stop = false;
}

engine::Routine shootbutton::showAnimatedGunOn() {
    Gameplay_Script_Handler* g = level();
    if (g)
        if (HUD* h = g->_hud.get()) h->applyBrakes_Down();
    setActive(GunAnimation.get(), true);
    if (g) setActive(g->gp_3.get(), false);
    co_await engine::seconds(kBringOutSeconds);
    // Still there after the wait: the level may have been left meanwhile.
    if ((g = level()))
        if (GameObject* p = g->player.get())
            if (auto* w = p->getComponent<Ardent::RailKit::SplineWalker>()) w->speed = 0.0f;
    setActive(ShootButton.get(), true);
}

engine::Routine shootbutton::hideAnimatedGunOn() {
    fighting_ = false;
    releaseClock();
    setActive(GunAnimation.get(), false);
    setActive(GunHideAnimation.get(), true);
    co_await engine::seconds(kPutAwaySeconds);
    setActive(GunHideAnimation.get(), false);
    setActive(Box.get(), true);
}

void shootbutton::declare(engine::TypeBuilder<shootbutton>& t) {
    t.field("ShootButton", &shootbutton::ShootButton)
        .field("GunAnimation", &shootbutton::GunAnimation)
        .field("GunHide", &shootbutton::GunHide)
        .field("selectedLevel_Prefs", &shootbutton::selectedLevel_Prefs)
        .field("Box", &shootbutton::Box)
        .field("Tracer", &shootbutton::Tracer)
        .field("GunHideAnimation", &shootbutton::GunHideAnimation)
        .field("istriggered", &shootbutton::istriggered);
    t.handler("hideAnimatedGunOn", &shootbutton::hideAnimatedGunOn);
}

SY_COMPONENT(shootbutton);
