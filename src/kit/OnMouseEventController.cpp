/*
 * Turns a press on the object into a named message. Start settles the receivers by tag, and
 * OnMouseDown sends to them for as long as enabledCall is set.
 */
#include "kit/OnMouseEventController.h"

namespace Ardent::RailKit {
SY_COMPONENT(OnMouseEventController);

void OnMouseEventController::Start() {
    if (multiObjectMessage) {
        // The receivers are fixed now: objects tagged later are not told.
        GOList.clear();
        for (engine::GameObject* g : engine::GameObject::findGameObjectsWithTag(receiverMessageTag))
            GOList.emplace_back(g);
    } else if (!receiverGameObject) {
        // Looked up only when no receiver has been assigned, so an assigned one takes precedence
        // over the tag.
        receiverGameObject = engine::GameObject::findWithTag(receiverMessageTag);
    }
}

void OnMouseEventController::OnMouseDown() {
    if (!enabledCall) return;
    bool require = sendMessageOption == SendMessageOptions::RequireReceiver;
    if (multiObjectMessage) {
        const auto receivers = GOList; // a receiver may change the list
        for (const auto& r : receivers)
            if (engine::GameObject* g = r.get()) g->sendMessage(functionToCall, gameObject(), require);
    } else if (engine::GameObject* g = receiverGameObject.get()) {
        g->sendMessage(functionToCall, gameObject(), require);
    }
}

} // namespace Ardent::RailKit
