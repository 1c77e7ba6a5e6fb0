/*
 * Turns on the level handler's door button when the doorEnabler handler is called, and does
 * nothing if there is no level handler or no button.
 */
#include "career/CutScene_CompleteDoor_Enabler.h"

#include "career/Gameplay_Script_Handler.h"

void CutScene_CompleteDoor_Enabler::doorEnabler() {
    if (Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get())
        if (engine::GameObject* b = g->openDoor_button.get()) b->setActive(true);
}

void CutScene_CompleteDoor_Enabler::declare(engine::TypeBuilder<CutScene_CompleteDoor_Enabler>& t) {
    t.handler("doorEnabler", &CutScene_CompleteDoor_Enabler::doorEnabler);
}

SY_COMPONENT(CutScene_CompleteDoor_Enabler);
