/*
 * Holds what a button relay needs to pass a click on: the target, the message name and the way to
 * find the target. The fields listed in declare steer Start, which may fill toSendGameObject, and
 * clickCall then reads it. The handlers can be reached by name too, so a message can set the
 * target or fire the click.
 */
#pragma once
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "kit/Names.h"

#include <cstdint>
#include <string>

namespace Ardent::RailKit {

/// Button relay: a click plays the tap sound and sends (or broadcasts) a named message, with the
/// button itself, to a target object.
class RkUIButtonMessageForUUI : public engine::Component, public engine::PointerHandler {
  public:
    enum class _EventType : int32_t { click = 0, buttUP = 1, ButtDown = 2 };
    // The timer is started and stopped by this text, and the handler table uses it too, so the
    // three must agree.
    static constexpr const char* kRecursiveController = "recursiveController";
    static constexpr const char* kMsgSetTargetUGUI = "setTargetUGUI";
    static constexpr const char* kMsgClickCall = "clickCall";

    _EventType useEvent = _EventType::click;
    engine::Ref<engine::GameObject> toSendGameObject;
    // Used for the lookup when wantAutoFind is set; otherwise toSendGameObject keeps what it was
    // given.
    std::string toSendGameObjectTag = Names::kGameControllerTag;
    bool includeChildren = false;
    std::string functionToCall = "myFunction";
    bool wantAutoFind = false;
    // Matters when wantAutoFind is true: the first lookup then comes after one second, not in
    // Start.
    bool recursiveFinding = false;

    void Start() override;
    void OnPointerClick(const engine::PointerEventData& eventData) override;

    void recursiveController();
    void setTargetUGUI(engine::GameObject* _target);
    void clickCall();

    static void declare(engine::TypeBuilder<RkUIButtonMessageForUUI>& t) {
        t.field("useEvent", &RkUIButtonMessageForUUI::useEvent)
            .field("toSendGameObject", &RkUIButtonMessageForUUI::toSendGameObject)
            .field("toSendGameObjectTag", &RkUIButtonMessageForUUI::toSendGameObjectTag)
            .field("includeChildren", &RkUIButtonMessageForUUI::includeChildren)
            .field("functionToCall", &RkUIButtonMessageForUUI::functionToCall)
            .field("wantAutoFind", &RkUIButtonMessageForUUI::wantAutoFind)
            .field("recursiveFinding", &RkUIButtonMessageForUUI::recursiveFinding);
        t.handler(kRecursiveController, &RkUIButtonMessageForUUI::recursiveController)
            .handler(kMsgSetTargetUGUI, &RkUIButtonMessageForUUI::setTargetUGUI)
            .handler(kMsgClickCall, &RkUIButtonMessageForUUI::clickCall);
    }
};

} // namespace Ardent::RailKit
