#include "career/Gameplay_Script_Handler.h"

#include "rail/pathNodes.h"

engine::Ref<Gameplay_Script_Handler> Gameplay_Script_Handler::gsh;

void Gameplay_Script_Handler::Awake() {
    gsh = this;
    active = this;
}

void Gameplay_Script_Handler::OnDestroy() {
    if (gsh == this) gsh.reset();
    if (active == this) active.reset();
}

void Gameplay_Script_Handler::displaySpeed(float temp) {
    displayedSpeed_ = temp;
}

void Gameplay_Script_Handler::declare(engine::TypeBuilder<Gameplay_Script_Handler>& t) {
    t.field("pathN", &Gameplay_Script_Handler::pathN);
}

SY_COMPONENT(Gameplay_Script_Handler);
