/*
 * Turns a locomotive's contact with a crash trigger into a failed level. The trigger handler
 * records the reason, hides the controls, spawns the explosion and brings the train to rest, then
 * leaves the dialog to a delayed coroutine. The scene's handler and HUD may be absent; the
 * explosion and the stop still happen without them.
 */
#include "career/WrongPath_FailEvent_Handler.h"

#include "career/FailReason.h"
#include "career/Gameplay_Script_Handler.h"
#include "career/HUD.h"
#include "engine/physics/Physics.h"
#include "rail/SplineWalker.h"

using Ardent::RailKit::SplineWalker;
using engine::GameObject;

void WrongPath_FailEvent_Handler::OnTriggerEnter(engine::Collider* other) {
    GameObject* hit = other ? other->gameObject() : nullptr;
    if (!hit || !hit->compareTag(kTagCrash)) return;
    Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
    if (g) {
        const FailReason* why = hit->getComponent<FailReason>();
        // The trigger's own FailReason wins; a missing or empty one falls back to the general
        // text.
        g->setFailReason(why && !why->reason.empty() ? why->reason : std::string(kFailReason));
        g->hide_all_game_play_buttons();
    }
    if (GameObject* prefab = explosionPrefab.get()) {
        const GameObject* at = explosionSpawnPoint.get();
        // Without a spawn point the explosion appears at the locomotive itself.
        const engine::Transform& where = at ? at->transform() : transform();
        engine::instantiate(prefab, where.position(), where.rotation());
    }
    HUD* hud = g ? g->_hud.get() : nullptr;
    if (hud) hud->setSliderValue(0.0f);
    if (auto* w = getComponent<SplineWalker>()) {
        w->speed = 0.0f;
        // Each wagon has its own walker and speed, so stopping the locomotive alone would let them
        // run on.
        for (auto& wagon : w->allLocomotorVagonsList)
            if (GameObject* o = wagon.get())
                if (auto* ww = o->getComponent<SplineWalker>()) ww->speed = 0.0f;
    }
    // The speed tick follows this fraction, so the train stays at rest.
    if (hud) hud->slidingVal2 = 0.0f;
    StartCoroutine(failLater());
}

engine::Routine WrongPath_FailEvent_Handler::failLater() {
    co_await engine::seconds(kFailDelay);
    // Fetched again because the handler may have gone during the wait.
    if (Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get()) g->level_fail_dailoug();
}

void WrongPath_FailEvent_Handler::declare(engine::TypeBuilder<WrongPath_FailEvent_Handler>& t) {
    t.field("explosionPrefab", &WrongPath_FailEvent_Handler::explosionPrefab)
        .field("explosionSpawnPoint", &WrongPath_FailEvent_Handler::explosionSpawnPoint);
}

SY_COMPONENT(WrongPath_FailEvent_Handler);
