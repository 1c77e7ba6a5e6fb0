/*
 * Keeps the setting of the points, their animation and the picture on their button in step. The
 * button's handler toggles the setting, while goTurnSwitch() and goStraightSwitch() force one
 * whatever it was before. switchState changes within the call and does not wait for the animation,
 * so readers see the new setting at once. A missing animator, button or image skips only its own
 * part, and the state still changes.
 */
#include "rail/RkRotateRailSwitch.h"

#include "engine/anim/Animator.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UI.h"

namespace Ardent::RailKit {

// The trigger names are hashed once here, so each throw passes an integer.
RkRotateRailSwitch::RkRotateRailSwitch()
    : goTurnHash(engine::Animator::StringToHash(kTriggerGoTurn)),
      goStraightHash(engine::Animator::StringToHash(kTriggerGoStraight)) {}

void RkRotateRailSwitch::Start() {
    // This replaces whatever the declared anim field held, and it has to come before the animator
    // is used below.
    anim = getComponent<engine::Animator>();
    // A layout or level may lay the points set for the branch; the stand must not show them straight.
    if (switchState == SwitchState::GoTurn)
        if (engine::Animator* a = anim.get()) a->Play("Turn");
    // Only the canvas is switched off; the toggle and the forced settings still work when called.
    if (!useManualSwitching)
        if (engine::Canvas* canvas = controlCanvas.get()) canvas->setEnabled(false);
}

void RkRotateRailSwitch::fire(int hash) {
    if (engine::Animator* a = anim.get()) a->SetTrigger(hash);
}

void RkRotateRailSwitch::showOn(engine::GameObject* button, const std::shared_ptr<engine::Sprite>& picture) {
    if (!button) return;
    if (auto* image = button->getComponent<engine::Image>()) image->sprite = picture;
}

// The forced settings are not handed a button object, so the first button found under the canvas's
// object gets the picture.
void RkRotateRailSwitch::showOnCanvasButton(const std::shared_ptr<engine::Sprite>& picture) {
    engine::Canvas* canvas = controlCanvas.get();
    if (!canvas) return;
    if (auto* button = canvas->gameObject()->getComponentInChildren<engine::Button>(true))
        showOn(button->gameObject(), picture);
}

// Two calls bring the points back to where they were. The picture goes on the object passed in,
// not on one looked up through controlCanvas.
void RkRotateRailSwitch::goyRailSwitchButton(engine::GameObject* _go) {
    if (switchState == SwitchState::GoAhead) {
        showOn(_go, imageGoTurn);
        switchState = SwitchState::GoTurn;
        fire(goTurnHash);
    } else {
        showOn(_go, imageGoAhead);
        fire(goStraightHash);
        switchState = SwitchState::GoAhead;
    }
}

void RkRotateRailSwitch::goyRailSwitchButton(engine::GameObject* _go, bool isRemoteCommand) {
    (void)isRemoteCommand;
    goyRailSwitchButton(_go);
}

// The current state is not checked: a second call fires the trigger again but leaves the points at
// GoTurn, where the toggle would turn them back.
void RkRotateRailSwitch::goTurnSwitch() {
    fire(goTurnHash);
    switchState = SwitchState::GoTurn;
    showOnCanvasButton(imageGoTurn);
}

void RkRotateRailSwitch::goStraightSwitch() {
    fire(goStraightHash);
    switchState = SwitchState::GoAhead;
    showOnCanvasButton(imageGoAhead);
}

void RkRotateRailSwitch::declare(engine::TypeBuilder<RkRotateRailSwitch>& t) {
    t.field("switchState", &RkRotateRailSwitch::switchState)
        .field("imageGoAhead", &RkRotateRailSwitch::imageGoAhead)
        .field("imageGoTurn", &RkRotateRailSwitch::imageGoTurn)
        .field("rotationGoTurn", &RkRotateRailSwitch::rotationGoTurn)
        .field("rotationGoAhead", &RkRotateRailSwitch::rotationGoAhead)
        .field("angleReference", &RkRotateRailSwitch::angleReference)
        .field("angleToStopGoTurn", &RkRotateRailSwitch::angleToStopGoTurn)
        .field("startingGoAheadAngle", &RkRotateRailSwitch::startingGoAheadAngle)
        .field("useManualSwitching", &RkRotateRailSwitch::useManualSwitching)
        .field("controlCanvas", &RkRotateRailSwitch::controlCanvas)
        .field("anim", &RkRotateRailSwitch::anim)
        .field("goTurnHash", &RkRotateRailSwitch::goTurnHash)
        .field("goStraightHash", &RkRotateRailSwitch::goStraightHash);
    // The cast picks the overload with one argument; the bare name would be ambiguous between the
    // two.
    t.handler(kMsgGoyRailSwitchButton, static_cast<void (RkRotateRailSwitch::*)(engine::GameObject*)>(
                                           &RkRotateRailSwitch::goyRailSwitchButton))
        .handler(kMsgGoTurnSwitch, &RkRotateRailSwitch::goTurnSwitch)
        .handler(kMsgGoStraightSwitch, &RkRotateRailSwitch::goStraightSwitch);
}

SY_COMPONENT(RkRotateRailSwitch);

} // namespace Ardent::RailKit
