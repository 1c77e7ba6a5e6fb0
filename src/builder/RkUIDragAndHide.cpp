/*
 * Opens and closes a UI panel, either by playing animator states or by sliding it towards blocker
 * objects. gotButtonController is the toggle: an animated panel changes isOpen at once, while a
 * sliding one only raises open or close. FixedUpdate then moves it until keepOpening or
 * keepClosing reports that the blocker is reached, and settles isOpen. Opening a panel also closes
 * the open ones listed in othersPanelToHide. Start has to run before the first toggle, since it
 * sets the state names, or the sizes and directions, that the rest relies on.
 */
#include "builder/RkUIDragAndHide.h"

#include "builder/BuilderNames.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "kit/BuilderResources.h"
#include "kit/NameFields.h"
#include "kit/Names.h"

namespace Ardent::RailKit {
SY_COMPONENT(RkUIDragAndHide);

using engine::GameObject;

namespace {
// A UI element's Transform follows its rectangle only once laid out; placing it first makes the
// positions read (and the blockers moved) here the ones the screen shows.
void laidOut(GameObject* g) {
    // Blockers are optional, so null is accepted here.
    if (!g) return;
    if (auto* r = g->getComponent<engine::RectTransform>()) r->layout();
}
} // namespace

void RkUIDragAndHide::declare(engine::TypeBuilder<RkUIDragAndHide>& t) {
    using C = RkUIDragAndHide;
    // Fields and handlers are registered under text names of their own, so renaming a member does
    // not rename its key.
    t.field("moveMode", &C::moveMode)
        .field("menuBlockerOpen", &C::menuBlockerOpen)
        .field("menuBlockerClose", &C::menuBlockerClose)
        .field("buttonActivate", &C::buttonActivate)
        .field("moveSpeed", &C::moveSpeed)
        .field("close", &C::close)
        .field("open", &C::open)
        .field("isOpen", &C::isOpen)
        .field("isMoveing", &C::isMoveing)
        .field("othersPanelToHide", &C::othersPanelToHide)
        .field("currentVectorDirectionOnOpen", &C::currentVectorDirectionOnOpen)
        .field("currentVectorDirectionOnClose", &C::currentVectorDirectionOnClose)
        .field("tapClip", &C::tapClip)
        .field("dragClip", &C::dragClip)
        .field("WValue", &C::WValue)
        .field("HValue", &C::HValue)
        .field("cameraToUse", &C::cameraToUse)
        .field("openAtStart", &C::openAtStart)
        .field("moveListClipsOpen", &C::moveListClipsOpen)
        .field("moveListClipsClose", &C::moveListClipsClose)
        .field("currentAniOpen", &C::currentAniOpen)
        .field("currentAniClose", &C::currentAniClose)
        .field("useAnimations", &C::useAnimations)
        .field("posMoveCount", &C::posMoveCount);
    t.handler(Names::kGotButtonController, &C::gotButtonController)
        .handler(Names::kGotButtonControllerF, &C::gotButtonControllerF)
        .handler(Names::kCloseOthersPanels, &C::closeOthersPanels);
}

// The returned text must match the animator's state name letter for letter. A value outside the
// enum gives an empty string.
std::string RkUIDragAndHide::openStateName(MoveListClipsOpen v) {
    switch (v) {
    case MoveListClipsOpen::chatView:
        return "chatView";
    case MoveListClipsOpen::heliDashBoardOpen:
        return "heliDashBoardOpen";
    case MoveListClipsOpen::PanelSettingsCarRaceOpen:
        return "PanelSettingsCarRaceOpen";
    case MoveListClipsOpen::PanelGameContainerCarOpen:
        return "PanelGameContainerCarOpen";
    }
    return {};
}

// The spelling does not follow the open states exactly: heliDashBoardOpen pairs with
// HeliDashBoardClose, so one name cannot be derived from the other.
std::string RkUIDragAndHide::closeStateName(MoveListClipsClose v) {
    switch (v) {
    case MoveListClipsClose::chatViewClose:
        return "chatViewClose";
    case MoveListClipsClose::HeliDashBoardClose:
        return "HeliDashBoardClose";
    case MoveListClipsClose::PanelSettingsCarRaceClose:
        return "PanelSettingsCarRaceClose";
    case MoveListClipsClose::PanelGameContainerCarClose:
        return "PanelGameContainerCarClose";
    }
    return {};
}

void RkUIDragAndHide::Awake() {
    BuilderResources::ensureRoot();
    auto* a = gameObject()->addComponent<engine::AudioSource>();
    a->playOnAwake = false;
    audio_ = a;
    // Clips and camera that are already set are kept; only empty ones get the defaults. moveSpeed
    // below is different and is replaced in any case.
    if (!tapClip) tapClip = engine::Resources::load<engine::AudioClip>(Names::kTapClip);
    if (!dragClip) dragClip = engine::Resources::load<engine::AudioClip>(BuilderNames::kDragClip);
    if (!cameraToUse) cameraToUse = engine::Camera::main();
    moveSpeed = kDefaultMoveSpeed;
}

void RkUIDragAndHide::Start() {
    if (useAnimations) {
        currentAniOpen = openStateName(moveListClipsOpen);
        currentAniClose = closeStateName(moveListClipsClose);
    } else {
        // Tries again in case there was no main camera yet during Awake.
        if (!cameraToUse) cameraToUse = engine::Camera::main();
        laidOut(gameObject());
        laidOut(menuBlockerOpen.get());
        laidOut(menuBlockerClose.get());
        // The size is read only after the layout pass above, and placeBlockers and both slide
        // tests build on it.
        engine::Vec2 size = engine::uiLocalRect(gameObject()).size();
        WValue = size.x;
        HValue = size.y;
        const engine::Vec3 left{-1, 0, 0}, right{1, 0, 0}, down{0, -1, 0}, up{0, 1, 0};
        // Each mode gets a unit vector for opening and its opposite for closing; slide scales them
        // by time and speed.
        switch (moveMode) {
        case MoveMode::RightToLeft:
            currentVectorDirectionOnOpen = left, currentVectorDirectionOnClose = right;
            break;
        case MoveMode::LeftToRight:
            currentVectorDirectionOnOpen = right, currentVectorDirectionOnClose = left;
            break;
        case MoveMode::TopToDown:
            currentVectorDirectionOnOpen = down, currentVectorDirectionOnClose = up;
            break;
        case MoveMode::BottonToUp:
            currentVectorDirectionOnOpen = up, currentVectorDirectionOnClose = down;
            break;
        }
        placeBlockers();
    }
    // This comes last because the toggle needs the state names or the geometry set above.
    if (openAtStart) gotButtonController();
}

void RkUIDragAndHide::placeBlockers() {
    // The blockers of a BottonToUp panel are placed once, from where the panel stands closed: it opens
    // by its own height and closes back to that place. Toggling again leaves them where they are, so
    // the slide is the same every time.
    if (moveMode != MoveMode::BottonToUp || blockersPlaced_) return;
    GameObject* o = menuBlockerOpen.get();
    GameObject* c = menuBlockerClose.get();
    // With a blocker missing, blockersPlaced_ stays false, so the next toggle tries again.
    if (!o || !c) return;
    blockersPlaced_ = true;
    float y = transform().localPosition().y;
    engine::Vec3 op = o->transform().localPosition(), cp = c->transform().localPosition();
    // With the panel closed at y 100 and a height of 40, the open blocker goes to 160 and the
    // close blocker to 80. keepOpening then stops the panel at 140, one height up, and keepClosing
    // stops it at 100, where it started.
    op.y = y + HValue + HValue * 0.5f;
    cp.y = y - HValue * 0.5f;
    o->transform().setLocalPosition(op);
    c->transform().setLocalPosition(cp);
}

// Only panels whose name contains kSettingsMark report to the game controller, and the message
// carries the panel's name.
void RkUIDragAndHide::tellController(const char* message) {
    if (!NameFields::contains(gameObject()->name(), kSettingsMark)) return;
    if (GameObject* gc = GameObject::findWithTag(Names::kGameControllerTag))
        gc->sendMessage(message, gameObject()->name(), false);
}

void RkUIDragAndHide::playState(const std::string& state) {
    if (auto* a = getComponent<engine::Animator>()) a->Play(state);
}

void RkUIDragAndHide::gotButtonController() {
    if (useAnimations) {
        BroadcastMessage(Names::kResetAlertCol, engine::Value(), false);
        if (!isOpen) {
            tellController(Names::kAnimatedPanelIsOpen);
            isOpen = true;
            playState(currentAniOpen);
            // Closing a panel never calls closeOthersPanels, so two panels that list each other do
            // not toggle back and forth.
            closeOthersPanels();
        } else {
            isOpen = false;
            playState(currentAniClose);
            tellController(Names::kAnimatedPanelIsClosed);
        }
        return;
    }
    if (isMoveing) return; // a press during a slide is ignored
    // Does nothing once the blockers are placed; it matters when they could not be placed in
    // Start.
    placeBlockers();
    BroadcastMessage(Names::kResetAlertCol, engine::Value(), false);
    if (auto* a = audio_.get(); a && tapClip) a->PlayOneShot(tapClip);
    if (isOpen) {
        // Only the request is noted here. isOpen keeps its old value until FixedUpdate has
        // finished the slide.
        close = true;
    } else {
        open = true;
        closeOthersPanels();
    }
    StartCoroutine(playDragLater());
}

engine::Routine RkUIDragAndHide::playDragLater() {
    co_await engine::seconds(kDragClipDelay);
    // The audio source is looked up again after the wait, since it may be gone by then.
    if (auto* a = audio_.get(); a && dragClip) a->PlayOneShot(dragClip);
}

// Can only close: with forceClose false, or on a panel that is not open, it does nothing.
void RkUIDragAndHide::gotButtonControllerF(bool forceClose) {
    if (!forceClose || !isOpen) return;
    isOpen = false;
    playState(currentAniClose);
    tellController(Names::kAnimatedPanelIsClosed);
}

void RkUIDragAndHide::closeOthersPanels() {
    // The loop runs over a copy, so a change to the list while the other panels react cannot
    // disturb it.
    const auto others = othersPanelToHide;
    for (const auto& r : others) {
        GameObject* g = r.get();
        if (!g) continue;
        auto* p = g->getComponentInChildren<RkUIDragAndHide>(true);
        if (!p || p == this || !p->isOpen) continue;
        p->gotButtonController();
        // The closing panel becomes the last child of its parent and is drawn above its siblings:
        // index 4 among five children, or 0 without a parent.
        p->transform().setSiblingIndex(p->transform().parent() ? p->transform().parent()->childCount() - 1
                                                               : 0);
    }
}

// Opening compares the position plus half the size with the open blocker in every mode; only the
// direction of the test changes. With a width of 200 and the blocker at x 500, a RightToLeft panel
// slides until its x is 400 or less, a LeftToRight panel until it is 400 or more.
bool RkUIDragAndHide::keepOpening() const {
    const engine::Vec3 p = transform().localPosition();
    const engine::Vec3 b = menuBlockerOpen ? menuBlockerOpen->transform().localPosition() : p;
    switch (moveMode) {
    case MoveMode::RightToLeft:
        return p.x + WValue / 2 > b.x;
    case MoveMode::LeftToRight:
        return p.x + WValue / 2 < b.x;
    case MoveMode::TopToDown:
        return p.y + HValue / 2 > b.y;
    case MoveMode::BottonToUp:
        return p.y + HValue / 2 < b.y;
    }
    return false;
}

// Mirrors keepOpening with the position minus half the size. For a RightToLeft panel 200 wide and
// a close blocker at x 900, the slide back to the right ends once x is 1000 or more.
bool RkUIDragAndHide::keepClosing() const {
    const engine::Vec3 p = transform().localPosition();
    const engine::Vec3 b = menuBlockerClose ? menuBlockerClose->transform().localPosition() : p;
    switch (moveMode) {
    case MoveMode::RightToLeft:
        return p.x - WValue / 2 < b.x;
    case MoveMode::LeftToRight:
        return p.x - WValue / 2 > b.x;
    case MoveMode::TopToDown:
        return p.y - HValue / 2 < b.y;
    case MoveMode::BottonToUp:
        return p.y - HValue / 2 > b.y;
    }
    return false;
}

void RkUIDragAndHide::slide(engine::Vec3 direction, float dt) {
    // At speed 10 and a dt of 0.02 the step is 0.2 units. On a screen 1080 pixels high with an
    // orthographicSize of 5, a unit is 1080 / 10 = 108 pixels, so the panel moves 21.6 pixels.
    engine::Vec3 step = direction * dt * moveSpeed;
    float unit = 1.0f;
    engine::Quat axes{1, 0, 0, 0};
    if (engine::Camera* cam = cameraToUse.get()) {
        // The direction is turned with the camera, so left and up are meant as the camera sees
        // them.
        axes = cam->transform().rotation();
        // A UI panel lives in screen pixels: a world unit of an orthographic camera is the pixels it
        // covers on the screen, so the slide keeps its pace whatever the screen size.
        if (cam->orthographic && cam->orthographicSize > 0 &&
            gameObject()->getComponent<engine::RectTransform>())
            unit = static_cast<float>(engine::Screen::height()) / (2.0f * cam->orthographicSize);
    }
    transform().translate(axes * step * unit);
}

void RkUIDragAndHide::FixedUpdate() {
    if (useAnimations) return;
    float dt = engine::Time::deltaTime();
    if (open) {
        // The test comes before the step, so the panel may end up to one step past the blocker.
        if (keepOpening()) {
            slide(currentVectorDirectionOnOpen, dt);
            isMoveing = true;
        } else {
            open = false;
            // Until this point an opening panel still counts as closed, so closeOthersPanels and
            // goBack pass it over while it slides.
            isOpen = true;
            isMoveing = false;
        }
    }
    if (close) {
        if (keepClosing()) {
            slide(currentVectorDirectionOnClose, dt);
            isMoveing = true;
        } else {
            close = false;
            isOpen = false;
            // Clearing isMoveing lets gotButtonController accept presses again.
            isMoveing = false;
        }
    }
}

} // namespace Ardent::RailKit
