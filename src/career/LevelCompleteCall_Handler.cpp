/*
 * Turns the trigger contacts of the player's vehicle into the end of a level or a halt at a
 * pick-up stop. OnTriggerStay sorts contacts by tag, sets once so that later physics steps cannot
 * start a second sequence, and hands over to one of three coroutines. Those act on the level
 * controller, which is looked up on demand and may be absent. At a pick-up stop, once stays set
 * until PickUp_SecondStage clears it on the press that closes the doors.
 */
#include "career/LevelCompleteCall_Handler.h"

#include "career/BusDrive.h"
#include "career/Gameplay_Script_Handler.h"
#include "career/HUD.h"
#include "career/PickUp_SecondStage.h"
#include "career/TimeScript.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "kit/ProgressKeys.h"
#include "menus/SoundManager_Script.h"
#include "rail/SplineWalker.h"

#include <cmath>

using Ardent::RailKit::SplineWalker;
using engine::GameObject;

namespace {
Gameplay_Script_Handler* level() {
    return Gameplay_Script_Handler::gsh.get();
}
void releaseBrake() {
    if (Gameplay_Script_Handler* g = level())
        if (HUD* h = g->_hud.get()) h->applyBrakes_Up();
}
void quietEffects() {
    if (SoundManager_Script* s = SoundManager_Script::_instance.get()) {
        if (engine::AudioSource* fx = s->channel(SoundManager_Script::kEffectsChannel)) fx->Stop();
        s->otherSfx_Sounds(nullptr, false);
    }
}
} // namespace

// The level number is read once here; the trigger checks and coroutines all use this copy.
void LevelCompleteCall_Handler::Start() {
    selectedLevel_Prefs = ProgressKeys::Selected_level.get();
}

float LevelCompleteCall_Handler::vehicleSpeed() const {
    if (auto* w = getComponent<SplineWalker>()) return w->speed;
    // The bus has no walker: it is at rest when its own speed, either way, is small.
    if (auto* b = getComponent<BusDrive>()) return std::fabs(b->speed);
    // With neither component the vehicle counts as at rest, since 0 is below kRestSpeed.
    return 0.0f;
}

void LevelCompleteCall_Handler::setVehicleSpeed(float v) {
    if (auto* w = getComponent<SplineWalker>()) w->speed = v;
    if (auto* b = getComponent<BusDrive>()) b->speed = v;
}

// Only the renderer and collider go off. The object itself stays active, so pickUpRoutine can
// still show the marker's first child.
void LevelCompleteCall_Handler::switchOff(GameObject* trigger) {
    if (auto* r = trigger->getComponent<engine::MeshRenderer>()) r->setEnabled(false);
    if (auto* c = trigger->getComponent<engine::Collider>()) c->setEnabled(false);
}

// Runs again for each step of contact, so a train that enters at speed 3 is ignored until a later
// step finds it below 0.5. The bus is not asked for its speed in the end zone.
void LevelCompleteCall_Handler::OnTriggerStay(engine::Collider* other) {
    GameObject* zone = other ? other->gameObject() : nullptr;
    if (!zone || once) return;
    if (zone->compareTag(kTagEndZone)) {
        engine::log("Entered in lev comp");
        // A stored level number outside 1 to kLevelCount ends nothing, and once stays clear.
        if (selectedLevel_Prefs < 1 || selectedLevel_Prefs > Gameplay_Script_Handler::kLevelCount) return;
        if (Gameplay_Script_Handler::isTrainLevel(selectedLevel_Prefs)) {
            engine::log("Entered in train");
            // Checked every step while inside, so braking within the zone still ends the level.
            if (vehicleSpeed() >= kRestSpeed) return;
            // Set before any coroutine starts, because the next contact step would otherwise start
            // the ending again.
            once = true;
            switchOff(zone);
            releaseBrake();
            if (selectedLevel_Prefs == 1)
                if (Gameplay_Script_Handler* g = level()) {
                    // Started on the controller, and runs alongside trainEndRoutine, whose extra
                    // level 1 wait leaves time for it.
                    g->StartCoroutine(g->Cutscenelev1());
                    engine::log("in cut1");
                }
            StartCoroutine(trainEndRoutine());
        } else {
            engine::log("Entered in bus");
            once = true;
            switchOff(zone);
            StartCoroutine(busEndRoutine());
        }
        return;
    }
    if (zone->compareTag(kTagStop) && vehicleSpeed() < kRestSpeed) {
        // A vehicle that crashed into the stop's barrier comes to rest on the band: the run is over, and
        // no door button may come up over the fail dialog.
        if (Gameplay_Script_Handler* g = level(); g && (g->level_complete_or_fail_event || g->failureNamed()))
            return;
        once = true;
        switchOff(zone);
        releaseBrake();
        StartCoroutine(pickUpRoutine(zone));
    }
}

// Halts the train, plays the door sound and freezes the clock at once, then shows the completion
// dialog after 2 s, or after 2 + 30 = 32 s in level 1.
engine::Routine LevelCompleteCall_Handler::trainEndRoutine() {
    setVehicleSpeed(0.0f);
    quietEffects();
    if (SoundManager_Script* s = SoundManager_Script::_instance.get())
        s->otherSfx_Sounds(s->trainDoors, false);
    if (Gameplay_Script_Handler* g = level()) {
        g->hide_all_game_play_buttons();
        // The run is won at the halt: the clock must not run out under the wait (32 s in level 1).
        if (TimeScript* t = g->timer()) t->Stop = true;
    }
    co_await engine::seconds(kTrainEndWait);
    if (selectedLevel_Prefs == 1) co_await engine::seconds(kLevel1CutSceneWait);
    // The controller is looked up afresh, as the pointer from before the wait may no longer be
    // valid.
    if (Gameplay_Script_Handler* g = level()) g->level_complete_dailoug();
}

// Hides the controls at once; the dialog follows half a second later, again through a fresh lookup
// of the controller.
engine::Routine LevelCompleteCall_Handler::busEndRoutine() {
    if (Gameplay_Script_Handler* g = level()) g->hide_all_game_play_buttons();
    co_await engine::seconds(kBusEndWait);
    if (Gameplay_Script_Handler* g = level()) {
        g->level_complete_dailoug();
        g->hide_level_complete_Bus_Show();
    }
}

// Brings up the door button, halts the vehicle and shows the marker's first child. The marker
// comes in as a Ref and is checked before use.
engine::Routine LevelCompleteCall_Handler::pickUpRoutine(engine::Ref<GameObject> marker) {
    Gameplay_Script_Handler* g = level();
    if (g)
        if (GameObject* b = g->otherDoor_OpenButton.get()) b->setActive(true);
    if (g) g->hide_all_game_play_buttons();
    setVehicleSpeed(0.0f);
    quietEffects();
    if (g) g->hide_all_game_play_buttons();
    if (GameObject* m = marker.get())
        if (m->transform().childCount() > 0) m->transform().child(0)->setActive(true);
    releaseBrake();
    // Picks the list index that the door button's presses will use, so it has to be set before the
    // first press. A level without a pick-up stop keeps the index already there.
    if (g)
        if (auto* pick = g->getComponent<PickUp_SecondStage>())
            pick->selectedlevel = PickUp_SecondStage::stopIndex(selectedLevel_Prefs, pick->selectedlevel);
    co_await engine::seconds(kStopSettle);
}

void LevelCompleteCall_Handler::declare(engine::TypeBuilder<LevelCompleteCall_Handler>& t) {
    t.field("once", &LevelCompleteCall_Handler::once)
        .field("selectedLevel_Prefs", &LevelCompleteCall_Handler::selectedLevel_Prefs);
}

SY_COMPONENT(LevelCompleteCall_Handler);
