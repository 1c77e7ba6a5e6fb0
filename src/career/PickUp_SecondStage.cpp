/*
 * Runs the door button of a pick-up stop as a two-step sequence, with doorOpened telling the steps
 * apart. LevelCompleteCall_Handler first sets selectedlevel, which indexes all three stop lists.
 * The first press opens the doors and starts boarding, and boardingRoutine brings the button back
 * for the second, which closes the doors and resumes the run.
 */
#include "career/PickUp_SecondStage.h"

#include "career/Gameplay_Script_Handler.h"
#include "career/LevelCompleteCall_Handler.h"
#include "career/TimeScript.h"
#include "engine/anim/Animation.h"
#include "engine/ui/UI.h"
#include "menus/SoundManager_Script.h"

using engine::GameObject;

namespace {
// A level's position here is its index in the stop lists, so the order must match theirs: level 7
// gives 4 and level 10 gives 6.
constexpr int kPickUpLevels[] = {2, 3, 4, 5, 7, 8, 10, 12, 13, 15};

void playDoors() {
    if (SoundManager_Script* s = SoundManager_Script::_instance.get())
        s->otherSfx_Sounds(s->trainDoors, false);
}
} // namespace

int PickUp_SecondStage::stopIndex(int level, int otherwise) {
    for (int i = 0; i < static_cast<int>(std::size(kPickUpLevels)); ++i)
        if (kPickUpLevels[i] == level) return i;
    return otherwise;
}

// An index outside the list gives null, so callers skip that step; the lists may differ in length.
GameObject* PickUp_SecondStage::entry(const std::vector<engine::Ref<GameObject>>& list) const {
    if (selectedlevel < 0 || selectedlevel >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(selectedlevel)].get();
}

// The button hides itself on every press, so it cannot be pressed again while the passengers
// board.
void PickUp_SecondStage::trainStopped_PeopleInit() {
    if (GameObject* b = doorOpen.get()) b->setActive(false);
    Gameplay_Script_Handler* g = getComponent<Gameplay_Script_Handler>();
    auto* timer = getComponent<TimeScript>();
    if (!doorOpened) {
        doorOpened = true;
        if (GameObject* b = doorOpen.get()) b->setActive(false);
        playDoors();
        if (timer) timer->Stop = true;
        // The sprite is swapped while the button is hidden, so it reappears with its new picture.
        // The size check guards the index 1.
        if (g)
            if (GameObject* b = doorOpen.get())
                if (auto* img = b->getComponent<engine::Image>(); img && g->doors.size() > 1)
                    img->sprite = g->doors[1];
        if (g) g->setWagonDoors(true);
        if (GameObject* group = entry(trainStop_Person))
            for (GameObject* person : group->transform().children()) {
                if (auto* anim = person->getComponent<engine::Animator>()) anim->SetBool("isWalking", true);
                if (auto* mover = person->getComponent<engine::WaypointMover>()) mover->setEnabled(true);
            }
        // The return below keeps the first press from running on into the departure steps.
        StartCoroutine(boardingRoutine());
        return;
    }
    if (GameObject* stop = entry(trainSec_Stops))
        if (stop->transform().childCount() > 0) stop->transform().child(0)->setActive(false);
    // Clears the way ahead for the vehicle before its controls come back.
    if (GameObject* blocker = entry(endStopper)) blocker->setActive(false);
    if (g) {
        g->setWagonDoors(false);
        g->show_all_game_play_buttons();
        // The bus's controls are not among the groups that come back on their own: without them the bus
        // could not leave its stop.
        if (Gameplay_Script_Handler::isBusLevel(g->selectedLevel_Prefs))
            if (GameObject* bus = g->gp_4.get()) bus->setActive(true);
    }
    if (timer) timer->Stop = false;
    playDoors();
    if (g) {
        // In a bus level the vehicle that halted is the bus, which is not the tagged player.
        GameObject* vehicle = g->player.get();
        // The handler component decides which vehicle is meant: if the player object is missing or
        // lacks it, the bus is taken.
        if (!vehicle || !vehicle->getComponent<LevelCompleteCall_Handler>()) vehicle = g->Bus.get();
        // Clearing once lets the vehicle respond to its next stop or end zone; while it is set,
        // OnTriggerStay ignores both.
        if (vehicle)
            if (auto* h = vehicle->getComponent<LevelCompleteCall_Handler>()) h->once = false;
    }
}

// Four seconds after the first press the button returns and the passengers are hidden, whether or
// not they have finished their paths.
engine::Routine PickUp_SecondStage::boardingRoutine() {
    co_await engine::seconds(kBoardingSeconds);
    if (GameObject* b = doorOpen.get()) b->setActive(true);
    if (GameObject* group = entry(trainStop_Person))
        for (GameObject* person : group->transform().children())
            person->setActive(false);
}

void PickUp_SecondStage::declare(engine::TypeBuilder<PickUp_SecondStage>& t) {
    t.field("endStopper", &PickUp_SecondStage::endStopper)
        .field("trainStop_Person", &PickUp_SecondStage::trainStop_Person)
        .field("trainSec_Stops", &PickUp_SecondStage::trainSec_Stops)
        .field("doorOpen", &PickUp_SecondStage::doorOpen)
        .field("selectedlevel", &PickUp_SecondStage::selectedlevel)
        .field("doorOpened", &PickUp_SecondStage::doorOpened);
    t.handler("trainStopped_PeopleInit", &PickUp_SecondStage::trainStopped_PeopleInit);
}

SY_COMPONENT(PickUp_SecondStage);
