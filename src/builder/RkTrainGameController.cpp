/*
 * Runs the rail-layout builder scene: it prepares the scene, then turns button clicks, keys,
 * sliders and panel messages into calls on the controller's other methods. Clicks reach
 * gotButtonClick through the handler table in declare, and it picks the action by the clicked
 * object's name. What an input may do depends on two shared states, railGameMode and building_:
 * grid edits by key, cleaning and starting a build are refused while a build is under way or the
 * layout runs. Start has to come first, since it finds the buttons, sets the default part and
 * takes over what the scene before a reload left behind.
 */
#include "builder/RkTrainGameController.h"

#include "engine/DataFolder.h"
#include "engine/TextEscape.h"

#include "builder/BuilderNames.h"
#include "builder/RkUIDragAndHide.h"
#include "builder/RunningMode.h"
#include "builder/SceneLookup.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "kit/BuilderResources.h"
#include "kit/Names.h"
#include "kit/OnMouseEventController.h"
#include "storage/CommonStaticData.h"

namespace Ardent::RailKit {
SY_COMPONENT(RkTrainGameController);

using engine::GameObject;
using engine::Ref;
using TrackType = CreatedRoadsAPI::TrackTypeAPI;
using namespace SceneLookup;

void RkTrainGameController::declare(engine::TypeBuilder<RkTrainGameController>& t) {
    using C = RkTrainGameController;
    t.inherit<RunningLayout>();
    t.field("railGameMode", &C::railGameMode)
        .field("cameraSettings", &C::cameraSettings)
        .field("trackPartImageContainerList", &C::trackPartImageContainerList)
        .field("currentSelectedTrackPartImage", &C::currentSelectedTrackPartImage)
        .field("defaultCurrentSelectedTrackPartImage", &C::defaultCurrentSelectedTrackPartImage)
        .field("defaultSpriteOnTrackContainer", &C::defaultSpriteOnTrackContainer)
        .field("_OnMouseEventControllerList", &C::_OnMouseEventControllerList)
        .field("canClickOnCreatePanel", &C::canClickOnCreatePanel)
        .field("ButtonChangeCamera", &C::ButtonChangeCamera)
        .field("ButtonCreateTrack", &C::ButtonCreateTrack)
        .field("ButtonReload", &C::ButtonReload)
        .field("ButtonSaveRailTrack", &C::ButtonSaveRailTrack)
        .field("ButtonViewStationController", &C::ButtonViewStationController)
        .field("TextMessageOnGameSettings", &C::TextMessageOnGameSettings);
    // Messages find these methods by name through this table and not by a direct call. A handler
    // dropped from it still compiles, but its message no longer reaches the controller.
    t.handler(Names::kGotButtonClick, &C::gotButtonClick)
        .handler(Names::kGotClickOnTrackPartSelection, &C::gotClickOnTrackPartSelection)
        .handler(Names::kGotClickOnTrackPartContainer, &C::gotClickOnTrackPartContainer)
        .handler(Names::kSetLastPartInserted, &C::setLastPartInserted)
        .handler(Names::kGotLoadAssetButtonClick, &C::gotLoadAssetButtonClick)
        .handler(Names::kGotDeleteAssetButtonClick, &C::gotDeleteAssetButtonClick)
        .handler(Names::kSliderCameraZoom, &C::SliderCameraZoom)
        .handler(Names::kOnSliderCameraZoomSliderPointerEnter, &C::OnSliderCameraZoomSliderPointerEnter)
        .handler(Names::kOnSliderCameraZoomSliderPointerExit, &C::OnSliderCameraZoomSliderPointerExit)
        .handler(Names::kAnimatedPanelIsOpen, &C::animatedPanelIsOpen)
        .handler(Names::kAnimatedPanelIsClosed, &C::animatedPanelIsClosed)
        .handler(Names::kUndoGridEdit, &C::undoGridEdit)
        .handler(Names::kRedoGridEdit, &C::redoGridEdit);
}

// ------------------------------------------------------------------------------------------ start

namespace {

const engine::Color kNameAtLimit{1.0f, 0.835f, 0.29f, 1.0f};

// The name field's count of letters used, "N/LIMIT", in the message colour once the limit is reached
// so that a cut name never goes unnoticed.
void followNameCount(GameObject* field) {
    auto* input = field ? field->getComponent<engine::InputField>() : nullptr;
    GameObject* countObject = field ? field->transform().find(BuilderNames::kTextNameCount) : nullptr;
    auto* count = countObject ? countObject->getComponent<engine::Text>() : nullptr;
    // A limit of zero or less means the field takes any length, so there is no "N/LIMIT" to show
    // and the listener is not added.
    if (!input || !count || input->characterLimit <= 0) return;
    const int limit = input->characterLimit;
    // The listener lives as long as the input field and may outlast the counter, so it holds a Ref
    // and asks it on each change. The usual colour is taken once, here, because the text's own
    // colour is overwritten when the limit is reached.
    auto show = [counter = Ref<engine::Text>(count), usual = count->color, limit](const std::string& text) {
        engine::Text* t = counter.get();
        if (!t) return;
        int letters = 0;
        // Counts letters and not bytes: in UTF-8 the second and later bytes of a letter have 10 as
        // their top bits and are passed over. "é" is the bytes C3 A9; C3 & C0 is C0 and counts, A9
        // & C0 is 80 and does not, so the result is 1.
        for (unsigned char c : text)
            letters += (c & 0xC0) != 0x80;
        t->text = std::to_string(letters) + "/" + std::to_string(limit);
        t->color = letters >= limit ? kNameAtLimit : usual;
    };
    // Called once by hand, because the listener runs only when the value changes and the count
    // must be right before the first key press.
    show(input->text());
    input->valueChangedListeners.push_back(show);
}

} // namespace

void RkTrainGameController::Start() {
    BuilderResources::ensureRoot();
    setButtons(true, true, false, true, false);
    RunningMode::fillIndicatorLists(baseStationController.get(), numberOfTilesOnStationPanel,
                                    listOfTrainIndicatorOnStationPanel, listOfSwitchIndicatorOnStationPanel);
    // The list is a declared field and may already hold entries, so it is emptied before the
    // tagged objects are gathered; otherwise they could be in it twice.
    trackPartImageContainerList.clear();
    for (GameObject* g : GameObject::findGameObjectsWithTag(Names::kTrackPartImageContainerTag))
        trackPartImageContainerList.emplace_back(g->getComponent<engine::Image>());
    // A part is selected from the start, so that a click on the grid has something to lay. The
    // picture comes from the item's child, while the green frame is the image on the item itself.
    if (GameObject* def = defaultCurrentSelectedTrackPartImage.get()) {
        GameObject* prop = def->transform().find(kPropImage);
        if (auto* img = prop ? prop->getComponent<engine::Image>() : nullptr)
            currentSelectedTrackPartImage = img->sprite;
        if (auto* frame = def->getComponent<engine::Image>()) frame->color = kSelected;
    }
    popolateCreatedAssets(TrackType::RailAndRoad);
    followNameCount(GameObject::find(kInputFieldTrackName));
    takeHandover();
    if (!engine::DataFolder::problem().empty())
        showMessage("Nothing Can Be Saved: The Data Folder " +
                    engine::escapeForLog(engine::DataFolder::path().string()) + " " +
                    engine::DataFolder::problem() + "!");
}

void RkTrainGameController::Update() {
    // Escape comes before everything else and ends the frame's work: goBack can leave running mode
    // or the whole scene, and the steps below must not act on the state it has just changed.
    if (engine::Input::getKeyDown(engine::Key::Escape)) {
        goBack();
        return;
    }
    if (railGameMode == RailGameMode::Running) {
        if (reverseKeyPressed()) reverseTrain();
        hintAtEndOfLine();
    }
    // Looks at whether the button is up and not at the moment of release, so a press is ended
    // wherever the pointer is by then. It stands before the mode test below, so a piece is not
    // left pending when the mode changes.
    if (pressedCell_ && !engine::Input::getMouseButton(0)) dropPressedPiece();
    // Ctrl+Z / Ctrl+Y take grid edits back and forth while editing.
    if (railGameMode != RailGameMode::Setting || building_) return;
    if (!engine::Input::ctrl()) return;
    if (engine::Input::getKeyDown(engine::Key::Z))
        undoGridEdit();
    else if (engine::Input::getKeyDown(engine::Key::Y))
        redoGridEdit();
}

// ---------------------------------------------------------------------------------------- buttons

void RkTrainGameController::gotButtonClick(GameObject* _go) {
    // The chain compares object names, so renaming a button in the scene cuts it off from its
    // action without any error. A name that is not listed does nothing.
    if (!_go) return;
    const std::string& n = _go->name();
    if (n == kButtonCreateTrack || n == kButtonPlayTrack) {
        // One build per scene: a second press (or the other play button) while building or running
        // would lay a second copy of the layout over the first.
        if (building_ || railGameMode == RailGameMode::Running) return;
        // createTrack sets building_ as its first step and railGameMode near its end; the test
        // above relies on both to refuse further presses.
        StartCoroutine(createTrack());
    } else if (n == kButtonSaveRailTrack) {
        // A missing field is passed on as an empty name, so saveTrack is called in either case and
        // has to judge the name itself.
        auto* field = GameObject::find(kInputFieldTrackName);
        auto* input = field ? field->getComponent<engine::InputField>() : nullptr;
        saveTrack(input ? input->text() : std::string(), TrackType::RailAndRoad);
    } else if (n == kButtonCleanTrack) {
        // Refused during a build because createTrack reads the cells one per frame: clearing them
        // halfway would leave the rest of the layout unbuilt.
        if (railGameMode == RailGameMode::Setting && !building_) cleanTrack();
    } else if (n == kButtonReload) {
        engine::Engine::get().loadScene(engine::Engine::get().activeScene().name());
    } else if (n == kButtonMainMenu) {
        engine::Engine::get().loadScene(std::string(Names::kSceneMainMenu));
    } else if (n == kButtonChangeCamera) {
        changeCamera();
    } else if (n == kButtonReverse) {
        reverseTrain();
    } else if (n == kButtonViewStationController) {
        toggleStationPanel();
    } else if (n == kButtonUndo) {
        undoGridEdit();
    } else if (n == kButtonRedo) {
        redoGridEdit();
    } else if (n == kButtonConfirmDeleteTrack) {
        confirmDelete();
    } else if (n == kButtonCancelDeleteTrack) {
        // The file name is dropped along with the dialog, so no layout stays marked for deletion
        // after the player has said no.
        pendingDeleteFileName_.clear();
        if (GameObject* p = findIncludingInactive(kPanelConfirmDeleteTrack)) p->setActive(false);
    }
}

// The flags stand for play, reload, change camera, save and station panel, in that order. Editing
// uses true, true, false, true, false and a build false, true, true, false, true: all but reload
// change over.
void RkTrainGameController::setButtons(bool playButt, bool reload, bool changeCamera, bool _save,
                                       bool viewPanel) {
    // Fills only an empty reference, so a button set in the scene is kept and one not found is
    // looked for again at the next call.
    auto lookUp = [](Ref<GameObject>& f, const char* name) {
        if (!f) f = GameObject::find(name);
    };
    lookUp(ButtonChangeCamera, kButtonChangeCamera);
    lookUp(ButtonCreateTrack, kButtonCreateTrack);
    lookUp(ButtonReload, kButtonReload);
    lookUp(ButtonSaveRailTrack, kButtonSaveRailTrack);
    lookUp(ButtonViewStationController, kButtonViewStationController);
    CommonStaticData::setButton(ButtonChangeCamera.get(), changeCamera);
    CommonStaticData::setButton(ButtonCreateTrack.get(), playButt);
    CommonStaticData::setButton(ButtonReload.get(), reload);
    CommonStaticData::setButton(ButtonSaveRailTrack.get(), _save);
    CommonStaticData::setButton(ButtonViewStationController.get(), viewPanel);
    // The second play button follows the first, so that neither starts a build the other forbids.
    CommonStaticData::setButton(GameObject::find(kButtonPlayTrack), playButt);
}

// The text line is looked up on first use and then kept. If it cannot be found, the coroutine
// still runs but writes nothing.
void RkTrainGameController::showMessage(const std::string& mess) {
    if (!TextMessageOnGameSettings)
        TextMessageOnGameSettings = textOf(GameObject::find(kTextMessageOnGameSettings));
    StartCoroutine(_showMessage(mess));
}

// The text is taken by value because a coroutine keeps its own copy of such a parameter; a
// reference could point to a string the caller has already destroyed.
engine::Routine RkTrainGameController::_showMessage(std::string mess) {
    if (engine::Text* t = TextMessageOnGameSettings.get()) t->text = mess;
    co_await engine::seconds(kMessageSeconds);
    if (engine::Text* t = TextMessageOnGameSettings.get()) t->text = "";
}

std::string RkTrainGameController::getValueBetweenChar(char first, char second,
                                                       const std::string& completeString) {
    return CommonStaticData::getValueBetweenChar(first, second, completeString);
}

// ------------------------------------------------------------------------------- camera sliders

void RkTrainGameController::SliderCameraZoom(GameObject* s) {
    // One handler serves three sliders, told apart by name. The value is used as it is, as the
    // camera's size or its x or y position, so the range set on each slider is the only limit. A
    // move changes one coordinate and keeps the other two.
    if (!s) return;
    auto* slider = s->getComponent<engine::Slider>();
    GameObject* cam = cameraSettings.get();
    if (!slider || !cam) return;
    const std::string& n = s->name();
    float v = slider->value();
    if (n == kSliderCameraZoom) {
        if (auto* c = cam->getComponent<engine::Camera>()) c->orthographicSize = v;
    } else if (n == kSliderCameraZoomMoveDX) {
        engine::Vec3 p = cam->transform().position();
        cam->transform().setPosition({v, p.y, p.z});
    } else if (n == kSliderCameraZoomMoveUPDOWN) {
        engine::Vec3 p = cam->transform().position();
        cam->transform().setPosition({p.x, v, p.z});
    }
}

// Has to be paired with the exit handler below: the flag stays false until the pointer leaves the
// slider.
void RkTrainGameController::OnSliderCameraZoomSliderPointerEnter() {
    canClickOnCreatePanel = false;
}
void RkTrainGameController::OnSliderCameraZoomSliderPointerExit() {
    canClickOnCreatePanel = true;
}

// ------------------------------------------------------------------------ panels and the station panel

void RkTrainGameController::closeAllPanels() {
    // The view settings sit on a canvas of their own, outside this hierarchy; left open they would keep
    // the grid's relays off while the layout runs.
    for (RkUIDragAndHide* p : GameObject::findObjectsOfType<RkUIDragAndHide>())
        p->gotButtonControllerF(true);
}

// Switches the grid's relays on or off together. They are gathered at the first call and kept; as
// long as the list is empty, each call searches again.
void RkTrainGameController::setBaseStationControllerButtons(bool wantButtActive) {
    if (_OnMouseEventControllerList.empty())
        if (GameObject* root = baseStationController.get())
            for (OnMouseEventController* r : root->getComponentsInChildren<OnMouseEventController>())
                _OnMouseEventControllerList.emplace_back(r);
    // The references may have outlived their relays, so each is tested before use.
    for (auto& r : _OnMouseEventControllerList)
        if (r) r->enabledCall = wantButtActive;
}

// The panel's name is not looked at: whichever panel sends the message, the grid's relays go off,
// and the closing message turns them on again.
void RkTrainGameController::animatedPanelIsOpen(std::string) {
    setBaseStationControllerButtons(false);
}
void RkTrainGameController::animatedPanelIsClosed(std::string) {
    setBaseStationControllerButtons(true);
}

void RkTrainGameController::toggleStationPanel() {
    if (GameObject* cam = cameraSettings.get()) {
        if (cam->activeSelf()) {
            cam->setActive(false);
        } else {
            // With nothing cleared, this camera draws over the picture already on the screen
            // instead of wiping it. The flag is set before the camera is switched on, so that its
            // first frame is right too.
            if (auto* c = cam->getComponent<engine::Camera>())
                c->clearFlags = engine::CameraClearFlags::Nothing;
            cam->setActive(true);
        }
    }
    // Panels are closed whether the camera was just shown or hidden.
    closeAllPanels();
}

} // namespace Ardent::RailKit
