/*
 * Finds a target object and, on a click, sends it a named message. Start may look the target up by
 * tag, once or on a timer until it turns up. setTargetUGUI can also set it directly.
 */
#include "kit/RkUIButtonMessageForUUI.h"

#include "kit/BuilderResources.h"
#include "kit/Names.h"

namespace Ardent::RailKit {
SY_COMPONENT(RkUIButtonMessageForUUI);

void RkUIButtonMessageForUUI::Start() {
    if (!wantAutoFind) return;
    if (recursiveFinding)
        InvokeRepeating(kRecursiveController, 1.0f, 1.0f);
    else
        toSendGameObject = engine::GameObject::findWithTag(toSendGameObjectTag);
}

void RkUIButtonMessageForUUI::recursiveController() {
    toSendGameObject = engine::GameObject::findWithTag(toSendGameObjectTag);
    // The timer stops at the first hit; until then each tick repeats the lookup.
    if (toSendGameObject) CancelInvoke(kRecursiveController);
}

void RkUIButtonMessageForUUI::setTargetUGUI(engine::GameObject* _target) {
    toSendGameObject = _target;
}

void RkUIButtonMessageForUUI::OnPointerClick(const engine::PointerEventData&) {
    // A relay switched off with its button hears nothing.
    if (!isActiveAndEnabled()) return;
    if (useEvent == _EventType::click) clickCall();
}

void RkUIButtonMessageForUUI::clickCall() {
    // The tap comes before the target check, so a button without a target still sounds.
    if (engine::GameObject* tap = BuilderResources::loadTemplateIfPresent(Names::kTapTemplate))
        engine::instantiate(tap);
    engine::GameObject* target = toSendGameObject.get();
    if (!target) return;
    if (includeChildren)
        target->broadcastMessage(functionToCall, gameObject(), false);
    else
        target->sendMessage(functionToCall, gameObject(), false);
}

} // namespace Ardent::RailKit
