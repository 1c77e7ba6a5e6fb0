#include "builder/RkTrainGameController.h"

#include "builder/BuilderNames.h"
#include "builder/BuilderResources.h"
#include "builder/GridThumbnail.h"
#include "builder/NameFields.h"
#include "builder/OnMouseEventController.h"
#include "builder/RkDragHandler.h"
#include "builder/RkOnCreateBaseController.h"
#include "builder/RkUIDragAndHide.h"
#include "builder/RunningMode.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "rail/SmoothFollow.h"
#include "rail/SplineWalker.h"
#include "storage/CommonStaticData.h"

#include <algorithm>

namespace Ardent::RailKit {
SY_COMPONENT(RkTrainGameController);

using engine::GameObject;
using engine::Ref;
using TrackType = CreatedRoadsAPI::TrackTypeAPI;

namespace {

const engine::Color kSelected{0.2f, 0.85f, 0.3f, 1.0f};
const engine::Color kUnselected{1, 1, 1, 1};

/// The first object of that name in the scene, inactive ones included (dialogs wait hidden).
GameObject* findIncludingInactive(const std::string& name) {
    GameObject* found = nullptr;
    engine::Engine::get().forEachRoot([&](GameObject* root) {
        if (found) return;
        root->visit([&](GameObject* g) {
            if (!found && g->name() == name) found = g;
        });
    });
    return found;
}

engine::Text* textOf(GameObject* go) {
    return go ? go->getComponent<engine::Text>() : nullptr;
}

/// The first object of that name below root (at any depth).
GameObject* descendant(GameObject* root, const std::string& name) {
    GameObject* found = nullptr;
    root->visit([&](GameObject* g) {
        if (!found && g != root && g->name() == name) found = g;
    });
    return found;
}

} // namespace

void RkTrainGameController::declare(engine::TypeBuilder<RkTrainGameController>& t) {
    using C = RkTrainGameController;
    t.field("arrowRotationUp", &C::arrowRotationUp)
        .field("arrowRotationRight", &C::arrowRotationRight)
        .field("arrowRotationDown", &C::arrowRotationDown)
        .field("arrowRotationleft", &C::arrowRotationleft)
        .field("railGameMode", &C::railGameMode)
        .field("playerVehiclesData", &C::playerVehiclesData)
        .field("playerVehicles", &C::playerVehicles)
        .field("carPrefab", &C::carPrefab)
        .field("trainPrefab", &C::trainPrefab)
        .field("vagonPrefab", &C::vagonPrefab)
        .field("MainCameraTrainPrefab", &C::MainCameraTrainPrefab)
        .field("cameraSettings", &C::cameraSettings)
        .field("CompleteRealBaseTrack", &C::CompleteRealBaseTrack)
        .field("baseStationController", &C::baseStationController)
        .field("trackPartImageContainerList", &C::trackPartImageContainerList)
        .field("m_playerCarCameraSettings", &C::m_playerCarCameraSettings)
        .field("m_playerTrainLocomotorCameraSettings", &C::m_playerTrainLocomotorCameraSettings)
        .field("smoothFollowOnCamera", &C::smoothFollowOnCamera)
        .field("activeCamera", &C::activeCamera)
        .field("currentSelectedTrackPartImage", &C::currentSelectedTrackPartImage)
        .field("defaultCurrentSelectedTrackPartImage", &C::defaultCurrentSelectedTrackPartImage)
        .field("defaultSpriteOnTrackContainer", &C::defaultSpriteOnTrackContainer)
        .field("listOfTrainIndicatorOnStationPanel", &C::listOfTrainIndicatorOnStationPanel)
        .field("listOfSwitchIndicatorOnStationPanel", &C::listOfSwitchIndicatorOnStationPanel)
        .field("listOfRotateSwitchController", &C::listOfRotateSwitchController)
        .field("updateStationPanel", &C::updateStationPanel)
        .field("currentCameraIsOnTrainIdx", &C::currentCameraIsOnTrainIdx)
        .field("_OnMouseEventControllerList", &C::_OnMouseEventControllerList)
        .field("currentActiveLocomotor", &C::currentActiveLocomotor)
        .field("canClickOnCreatePanel", &C::canClickOnCreatePanel)
        .field("ButtonChangeCamera", &C::ButtonChangeCamera)
        .field("ButtonCreateTrack", &C::ButtonCreateTrack)
        .field("ButtonReload", &C::ButtonReload)
        .field("ButtonSaveRailTrack", &C::ButtonSaveRailTrack)
        .field("ButtonViewStationController", &C::ButtonViewStationController)
        .field("TextMessageOnGameSettings", &C::TextMessageOnGameSettings);
    t.handler(BuilderNames::kGotButtonClick, &C::gotButtonClick)
        .handler(BuilderNames::kGotClickOnTrackPartSelection, &C::gotClickOnTrackPartSelection)
        .handler(BuilderNames::kGotClickOnTrackPartContainer, &C::gotClickOnTrackPartContainer)
        .handler(BuilderNames::kSetLastPartInserted, &C::setLastPartInserted)
        .handler(BuilderNames::kGotLoadAssetButtonClick, &C::gotLoadAssetButtonClick)
        .handler(BuilderNames::kGotDeleteAssetButtonClick, &C::gotDeleteAssetButtonClick)
        .handler(BuilderNames::kSliderCameraZoom, &C::SliderCameraZoom)
        .handler("OnSliderCameraZoomSliderPointerEnter", &C::OnSliderCameraZoomSliderPointerEnter)
        .handler("OnSliderCameraZoomSliderPointerExit", &C::OnSliderCameraZoomSliderPointerExit)
        .handler(BuilderNames::kGotClickOnTrainSpeed, &C::gotClickOnTrainSpeed)
        .handler(BuilderNames::kGotTrainChangeRailBlock, &C::gotTrainChangeRailBlock)
        .handler(BuilderNames::kUpdateSwitchRotaion,
                 static_cast<void (C::*)(RkRotateRailSwitch::SwitchMessageStruct)>(&C::updateSwitchRotaion))
        .handler(BuilderNames::kAnimatedPanelIsOpen, &C::animatedPanelIsOpen)
        .handler(BuilderNames::kAnimatedPanelIsClosed, &C::animatedPanelIsClosed)
        .handler("changeCamera", &C::changeCamera)
        .handler("activateTrains", &C::activateTrains)
        .handler("undoGridEdit", &C::undoGridEdit)
        .handler("redoGridEdit", &C::redoGridEdit);
}

// ------------------------------------------------------------------------------------------ start

void RkTrainGameController::Start() {
    BuilderResources::ensureRoot();
    setButtons(true, true, false, true, false);
    RunningMode::fillIndicatorLists(baseStationController.get(), numberOfTilesOnStationPanel,
                                    listOfTrainIndicatorOnStationPanel, listOfSwitchIndicatorOnStationPanel);
    trackPartImageContainerList.clear();
    for (GameObject* g : GameObject::findGameObjectsWithTag(BuilderNames::kTrackPartImageContainerTag))
        trackPartImageContainerList.emplace_back(g->getComponent<engine::Image>());
    if (GameObject* def = defaultCurrentSelectedTrackPartImage.get()) {
        GameObject* prop = def->transform().find(kPropImage);
        if (auto* img = prop ? prop->getComponent<engine::Image>() : nullptr)
            currentSelectedTrackPartImage = img->sprite;
        if (auto* frame = def->getComponent<engine::Image>()) frame->color = kSelected;
    }
    popolateCreatedAssets(TrackType::RailAndRoad);
}

void RkTrainGameController::Update() {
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
    if (!_go) return;
    const std::string& n = _go->name();
    if (n == kButtonCreateTrack || n == kButtonPlayTrack) {
        // One build per scene: a second press (or the other play button) while building or running
        // would lay a second copy of the layout over the first.
        if (building_ || railGameMode == RailGameMode::Running) return;
        StartCoroutine(createTrack());
    } else if (n == kButtonSaveRailTrack) {
        auto* field = GameObject::find(kInputFieldTrackName);
        auto* input = field ? field->getComponent<engine::InputField>() : nullptr;
        saveTrack(input ? input->text() : std::string(), TrackType::RailAndRoad);
    } else if (n == kButtonCleanTrack) {
        if (railGameMode == RailGameMode::Setting && !building_) cleanTrack();
    } else if (n == kButtonReload) {
        engine::Engine::get().loadScene(engine::Engine::get().activeScene().name());
    } else if (n == kButtonMainMenu) {
        engine::Engine::get().loadScene(std::string(BuilderNames::kSceneMainMenu));
    } else if (n == kButtonChangeCamera) {
        changeCamera();
    } else if (n == kButtonViewStationController) {
        toggleStationPanel();
    } else if (n == kButtonUndo) {
        undoGridEdit();
    } else if (n == kButtonRedo) {
        redoGridEdit();
    } else if (n == kButtonConfirmDeleteTrack) {
        confirmDelete();
    } else if (n == kButtonCancelDeleteTrack) {
        pendingDeleteFileName_.clear();
        if (GameObject* p = findIncludingInactive(kPanelConfirmDeleteTrack)) p->setActive(false);
    }
}

void RkTrainGameController::setButtons(bool playButt, bool reload, bool changeCamera, bool _save,
                                       bool viewPanel) {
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

void RkTrainGameController::showMessage(const std::string& mess) {
    if (!TextMessageOnGameSettings)
        TextMessageOnGameSettings = textOf(GameObject::find(kTextMessageOnGameSettings));
    StartCoroutine(_showMessage(mess));
}

engine::Routine RkTrainGameController::_showMessage(std::string mess) {
    if (engine::Text* t = TextMessageOnGameSettings.get()) t->text = mess;
    co_await engine::seconds(kMessageSeconds);
    if (engine::Text* t = TextMessageOnGameSettings.get()) t->text = "";
}

std::string RkTrainGameController::getValueBetweenChar(char first, char second,
                                                       const std::string& completeString) {
    return CommonStaticData::getValueBetweenChar(first, second, completeString);
}

// ----------------------------------------------------------------------------------- grid editing

std::vector<GameObject*> RkTrainGameController::gridCells() const {
    std::vector<GameObject*> out;
    if (GameObject* root = baseStationController.get())
        for (OnMouseEventController* r : root->getComponentsInChildren<OnMouseEventController>())
            out.push_back(r->gameObject());
    return out;
}

int RkTrainGameController::cellIndex(GameObject* cell) const {
    if (!cell) return -1;
    auto text = NameFields::cellIndexText(cell->name());
    auto n = text ? NameFields::parseInt(*text) : std::nullopt;
    return n ? *n : -1;
}

GridEditHistory::CellState RkTrainGameController::cellState(GameObject* cell) const {
    GridEditHistory::CellState s;
    if (!cell) return s;
    if (auto* r = cell->getComponent<engine::SpriteRenderer>()) s.sprite = r->sprite;
    if (auto* b = cell->getComponent<RkOnCreateBaseController>()) s.isEmpty = b->isEmpty;
    return s;
}

void RkTrainGameController::setCell(GameObject* cell, const std::shared_ptr<engine::Sprite>& sprite,
                                    bool isEmpty) {
    if (!cell) return;
    if (auto* r = cell->getComponent<engine::SpriteRenderer>()) r->sprite = sprite;
    if (auto* b = cell->getComponent<RkOnCreateBaseController>()) b->isEmpty = isEmpty;
}

void RkTrainGameController::gotClickOnTrackPartSelection(GameObject* _go) {
    if (!_go) return;
    for (auto& img : trackPartImageContainerList)
        if (img) img->color = kUnselected;
    if (auto* frame = _go->getComponent<engine::Image>()) frame->color = kSelected;
    GameObject* prop = _go->transform().find(kPropImage);
    if (auto* img = prop ? prop->getComponent<engine::Image>() : nullptr)
        currentSelectedTrackPartImage = img->sprite;
}

void RkTrainGameController::gotClickOnTrackPartContainer(GameObject* _go) {
    if (!canClickOnCreatePanel || !_go) return;
    auto* cellRenderer = _go->getComponent<engine::SpriteRenderer>();
    if (railGameMode == RailGameMode::Running) {
        if (cellRenderer &&
            NameFields::contains(RunningMode::spriteName(cellRenderer), RunningMode::kSwitchMark))
            setRailSwitchOnRunnigMode(getValueBetweenChar('(', ')', _go->name()), cellRenderer);
        return;
    }
    if (building_ || !cellRenderer) return;
    std::string cellSprite = RunningMode::spriteName(cellRenderer);
    std::string defaultName =
        defaultSpriteOnTrackContainer ? defaultSpriteOnTrackContainer->name : std::string();
    std::string selected =
        currentSelectedTrackPartImage ? currentSelectedTrackPartImage->name : std::string();
    engine::logf(cellSprite, " : ", defaultName, " : ", selected);

    GridEditHistory::Step step;
    if (cellSprite == defaultName)
        layPart(_go, currentSelectedTrackPartImage, step);
    else
        changeCell(step, _go, defaultSpriteOnTrackContainer, true);
    history_.record(std::move(step));
}

void RkTrainGameController::changeCell(GridEditHistory::Step& step, GameObject* cell,
                                       const std::shared_ptr<engine::Sprite>& sprite, bool isEmpty) {
    GridEditHistory::CellChange c;
    c.cell = cellIndex(cell);
    c.before = cellState(cell);
    setCell(cell, sprite, isEmpty);
    c.after = cellState(cell);
    if (c.cell >= 0) step.push_back(c);
}

void RkTrainGameController::layPart(GameObject* cell, const std::shared_ptr<engine::Sprite>& part,
                                    GridEditHistory::Step& step) {
    std::string name = part ? part->name : std::string();
    if (NameFields::contains(name, "car")) {
        // At most one car part stands on the grid: placing one moves it.
        for (GameObject* g : GameObject::findGameObjectsWithTag(BuilderNames::kTrackBaseContainerTag)) {
            auto* r = g->getComponent<engine::SpriteRenderer>();
            if (r && NameFields::contains(RunningMode::spriteName(r), "car"))
                changeCell(step, g, defaultSpriteOnTrackContainer, true);
        }
    }
    changeCell(step, cell, part, false);
    auto* r = cell->getComponent<engine::SpriteRenderer>();
    if (r && r->sprite && r->sprite->texture && r->sprite->texture->height() == 256)
        r->sprite->texture->resize(512, 512);
}

void RkTrainGameController::setLastPartInserted(std::string cellIndexText) {
    auto n = NameFields::parseInt(cellIndexText);
    GameObject* cell = n ? RunningMode::cellAt(baseStationController.get(), *n) : nullptr;
    if (!cell) return; // dropped on something else with an index in its name
    // The picture just dropped is the cell's last child that can be dragged.
    RkDragHandler* picture = nullptr;
    const auto children = cell->transform().children();
    for (auto it = children.rbegin(); it != children.rend() && !picture; ++it)
        picture = (*it)->getComponent<RkDragHandler>();
    if (!picture) return;
    auto* image = picture->getComponent<engine::Image>();
    std::shared_ptr<engine::Sprite> part = image ? image->sprite : nullptr;
    GameObject* slot = picture->originalParent.get();
    // A picture inside a grid cell is neither drawn nor within reach of the pointer: the cell shows
    // the part itself, so the picture goes.
    picture->gameObject()->setActive(false);
    engine::destroy(picture->gameObject());
    if (!part || railGameMode != RailGameMode::Setting || building_) return;
    // The part dragged becomes the selection too, so that plain clicks go on laying the same part.
    if (slot && slot->tag() == BuilderNames::kTrackPartImageContainerTag) gotClickOnTrackPartSelection(slot);
    // A drop lays the part whatever the cell held: dropping is never meant to clear a cell.
    GridEditHistory::Step step;
    layPart(cell, part, step);
    history_.record(std::move(step));
}

void RkTrainGameController::cleanTrack() {
    GridEditHistory::Step step;
    for (GameObject* cell : gridCells()) {
        GridEditHistory::CellChange c;
        c.cell = cellIndex(cell);
        c.before = cellState(cell);
        setCell(cell, defaultSpriteOnTrackContainer, true);
        c.after = cellState(cell);
        if (c.cell >= 0) step.push_back(c);
    }
    history_.record(std::move(step));
}

void RkTrainGameController::applyHistoryStep(const GridEditHistory::Step& step, bool forward) {
    // Undo walks the changes backwards, so a cell touched twice in one step ends as it started.
    auto apply = [&](const GridEditHistory::CellChange& c) {
        const auto& s = forward ? c.after : c.before;
        setCell(RunningMode::cellAt(baseStationController.get(), c.cell), s.sprite, s.isEmpty);
    };
    if (forward)
        std::for_each(step.begin(), step.end(), apply);
    else
        std::for_each(step.rbegin(), step.rend(), apply);
}

void RkTrainGameController::undoGridEdit() {
    if (railGameMode != RailGameMode::Setting || building_) return;
    if (auto step = history_.undo()) applyHistoryStep(*step, false);
}

void RkTrainGameController::redoGridEdit() {
    if (railGameMode != RailGameMode::Setting || building_) return;
    if (auto step = history_.redo()) applyHistoryStep(*step, true);
}

// ------------------------------------------------------------------------------- camera sliders

void RkTrainGameController::SliderCameraZoom(GameObject* s) {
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

void RkTrainGameController::OnSliderCameraZoomSliderPointerEnter() {
    canClickOnCreatePanel = false;
}
void RkTrainGameController::OnSliderCameraZoomSliderPointerExit() {
    canClickOnCreatePanel = true;
}

// --------------------------------------------------------------------------------- saved layouts

void RkTrainGameController::saveTrack(const std::string& trackName, TrackType type) {
    if (trackName.empty()) return;
    std::string fileName =
        type == TrackType::RailAndRoad ? CreatedRoadsAPI::namePrefixRailAndRoad + trackName : trackName;
    // A name the data folder refuses (a path separator, dots only) would save nothing; restarting the
    // scene then would throw the player's grid away without a word, so the grid stays and says why.
    if (!CommonStaticData::isAcceptedFileName(fileName) ||
        !CommonStaticData::isAcceptedFileName(fileName + ".png")) {
        showMessage(kMsgBadTrackName);
        return;
    }
    std::vector<std::string> lines;
    if (GameObject* root = baseStationController.get())
        for (engine::SpriteRenderer* r : root->getComponentsInChildren<engine::SpriteRenderer>()) {
            const std::string& cell = r->gameObject()->name();
            if (!NameFields::contains(cell, "base") || !r->sprite) continue;
            if (r->sprite->name == kEmptyCellSprite) continue;
            lines.push_back(cell + "#" + r->sprite->name);
        }
    try {
        CommonStaticData::saveStringList(lines, fileName);
        // The list shows each layout with its picture: the grid drawn small, beside the layout file.
        if (auto thumb = GridThumbnail::draw(baseStationController.get(), kEmptyCellSprite))
            CommonStaticData::saveTexure(fileName, *thumb);
    } catch (const std::exception& e) {
        engine::logf("Save of ", fileName, " failed: ", e.what());
        showMessage(kMsgSaveFailed);
        return;
    }
    engine::Engine::get().loadScene(engine::Engine::get().activeScene().name());
}

void RkTrainGameController::popolateCreatedAssets(TrackType currentTrackType) {
    GameObject* root = GameObject::find(kContentCreatedassetDataRoot);
    if (!root) return;
    std::vector<std::string> names = CreatedRoadsAPI::getSingleCreatedRoads(currentTrackType);
    if (names.empty()) {
        GameObject* t = BuilderResources::loadTemplate(BuilderNames::kCreatedAssetNoDataTemplate);
        if (!t) return;
        GameObject* item = engine::instantiate(t, root, false);
        GameObject* img = item->transform().find(kImageTrackType);
        if (auto* i = img ? img->getComponent<engine::Image>() : nullptr) i->sprite.reset();
        return;
    }
    GameObject* t = BuilderResources::loadTemplate(BuilderNames::kCreatedAssetItemTemplate);
    if (!t) return;
    for (const std::string& name : names) {
        GameObject* item = engine::instantiate(t, root, false);
        if (auto* text = textOf(item->transform().find(kTextAssetName))) text->text = name;
        if (CommonStaticData::_fileExists(name + ".png")) {
            GameObject* img = item->transform().find(kImageTrackType);
            if (auto* raw = img ? img->getComponent<engine::RawImage>() : nullptr) {
                raw->texture = CommonStaticData::getTextureFromFile(name);
                raw->setEnabled(true);
            }
        }
        if (GameObject* b = item->transform().find(kButtonLoadAsset)) b->setName(name);
    }
}

void RkTrainGameController::gotLoadAssetButtonClick(GameObject* _go) {
    if (!_go || railGameMode != RailGameMode::Setting || building_) return;
    StartCoroutine(i_gotLoadAssetButtonClick(_go));
}

engine::Routine RkTrainGameController::i_gotLoadAssetButtonClick(Ref<GameObject> _go) {
    if (!_go) co_return;
    std::string fileName = _go->name();
    if (GameObject* field = GameObject::find(kInputFieldTrackName))
        if (auto* input = field->getComponent<engine::InputField>()) {
            input->setText(NameFields::field(fileName, '_', 1));
            input->interactable = false;
        }
    std::vector<GameObject*> palette;
    if (GameObject* list = GameObject::find(kPanelToDragSpritesList))
        for (engine::CanvasGroup* g : list->getComponentsInChildren<engine::CanvasGroup>())
            palette.push_back(g->gameObject());
    CreatedRoadsAPI::createTrackImagesFromFile(fileName, palette, "base", false, '_', false,
                                               TrackType::RailAndRoad);
    // Undo reaches back only to the loaded layout: earlier edits belong to a grid that is gone.
    history_.clear();
    co_await engine::end_of_frame();
    for (RkUIDragAndHide* p : gameObject()->getComponentsInChildren<RkUIDragAndHide>())
        p->gotButtonController();
    if (GameObject* content = GameObject::find(kContentCreatedassetDataRoot)) content->setActive(false);
}

void RkTrainGameController::gotDeleteAssetButtonClick(GameObject* _go) {
    if (!_go || railGameMode != RailGameMode::Setting) return;
    GameObject* item = _go->parent();
    engine::Text* name = item ? textOf(item->transform().find(kTextAssetName)) : nullptr;
    if (!name || name->text.empty()) return;
    askToDelete(name->text);
}

void RkTrainGameController::askToDelete(const std::string& fileName) {
    GameObject* panel = findIncludingInactive(kPanelConfirmDeleteTrack);
    if (!panel) return;
    pendingDeleteFileName_ = fileName;
    if (engine::Text* t = textOf(descendant(panel, kTextConfirmDeleteTrack)))
        t->text = "Delete the track \"" + NameFields::field(fileName, '_', 1) + "\"?";
    panel->setActive(true);
}

void RkTrainGameController::confirmDelete() {
    if (GameObject* p = findIncludingInactive(kPanelConfirmDeleteTrack)) p->setActive(false);
    std::string fileName = std::exchange(pendingDeleteFileName_, std::string());
    const std::string prefix = CreatedRoadsAPI::namePrefixRailAndRoad;
    if (fileName.rfind(prefix, 0) != 0) return;
    CreatedRoadsAPI::deleteCompleteTracksFiles(TrackType::RailAndRoad, fileName.substr(prefix.size()));
    CommonStaticData::deleteFile(fileName + ".png");
    if (GameObject* root = GameObject::find(kContentCreatedassetDataRoot)) {
        for (GameObject* c : root->transform().children()) {
            c->setActive(false); // gone from view now, destroyed at the end of the frame
            engine::destroy(c);
        }
    }
    popolateCreatedAssets(TrackType::RailAndRoad);
}

// ------------------------------------------------------------------------------------- building

engine::Routine RkTrainGameController::createTrack() {
    building_ = true;
    setButtons(false, true, true, false, true);
    showMessage(kMsgLoading);

    std::vector<OnMouseEventController*> collected;
    if (GameObject* root = baseStationController.get())
        collected = root->getComponentsInChildren<OnMouseEventController>();
    auto spriteOf = [](OnMouseEventController* r) {
        return RunningMode::spriteName(r->getComponent<engine::SpriteRenderer>());
    };
    auto filled = [](OnMouseEventController* r) {
        auto* b = r->getComponent<RkOnCreateBaseController>();
        return b && !b->isEmpty;
    };
    bool anyTrain = std::any_of(collected.begin(), collected.end(), [&](auto* r) {
        return filled(r) && NameFields::contains(spriteOf(r), LayoutBuild::kTrainMark);
    });
    bool anyCar = std::any_of(collected.begin(), collected.end(), [&](auto* r) {
        return filled(r) && NameFields::contains(spriteOf(r), LayoutBuild::kCarPartMark);
    });
    if (!anyTrain && !anyCar) {
        showMessage(kMsgNothingToPlay);
        // Editing goes on: the player adds a train or a car and saves or plays again.
        setButtons(true, true, false, true, false);
        building_ = false;
        co_return;
    }

    std::vector<Ref<OnMouseEventController>> relays;
    for (size_t i = 0; i < collected.size(); ++i) {
        if (auto* r = collected[i]->getComponent<engine::SpriteRenderer>()) r->color.a = 0.5f;
        GameObject* cell = RunningMode::cellAt(baseStationController.get(), static_cast<int>(i));
        relays.emplace_back(cell ? cell->getComponent<OnMouseEventController>() : nullptr);
    }

    if (!CompleteRealBaseTrack) {
        engine::log("Track: no base track is set; nothing is built");
        co_return;
    }
    CompleteRealBaseTrack =
        engine::instantiate(CompleteRealBaseTrack.get(), engine::Vec3(0.0f), engine::Quat(1, 0, 0, 0));
    LayoutBuild::BuildState st;
    co_await engine::end_of_frame();

    for (int x = 0; x < static_cast<int>(relays.size()); ++x) {
        co_await engine::end_of_frame();
        OnMouseEventController* relay = relays[static_cast<size_t>(x)].get();
        if (!relay) continue;
        GameObject* cell = relay->gameObject();
        auto* base = cell->getComponent<RkOnCreateBaseController>();
        if (!base || base->isEmpty) continue;
        GameObject* block = LayoutBuild::instantiateBlock(
            RunningMode::spriteName(cell->getComponent<engine::SpriteRenderer>()));
        if (!block) continue;
        LayoutBuild::buildBlock(*this, x, block, cell->transform().find(RunningMode::kSwitchArrow), st, true);
    }

    if (GameObject* g = GameObject::find(kInputFieldTrackName)) g->setActive(false);
    if (GameObject* g = GameObject::find(kScrollViewCreatedDataView)) g->setActive(false);
    co_await engine::seconds(kVehiclesAfterSeconds);

    if (st.car) st.car->setActive(true);
    auto makeFollowCamera = [&]() {
        if (cameraSettings) cameraSettings->setActive(false);
        if (!MainCameraTrainPrefab) return;
        MainCameraTrainPrefab = engine::instantiate(MainCameraTrainPrefab.get());
        MainCameraTrainPrefab->setActive(true);
        smoothFollowOnCamera = MainCameraTrainPrefab->getComponentInChildren<SmoothFollow>(true);
    };
    if (st.trains.empty() && st.car) {
        makeFollowCamera();
        if (SmoothFollow* f = smoothFollowOnCamera.get()) {
            f->target = st.car.get();
            RunningMode::applyFollowSettings(f, m_playerCarCameraSettings);
        }
        if (GameObject* b = GameObject::find(kButtonChangeCamera)) b->setActive(false);
    } else if (!st.trains.empty()) {
        makeFollowCamera();
        // Wagons first: a locomotive claims its wagons when it becomes active.
        for (auto& w : st.wagons)
            if (w) w->setActive(true);
        for (auto& l : st.trains)
            if (l) l->setActive(true);
        activateTrains();
        BroadcastMessage(BuilderNames::kGotButtonController, engine::Value(), false);
        LayoutBuild::levelPaths(st);
    }

    railGameMode = RailGameMode::Running;
    building_ = false;
    if (GameObject* g = GameObject::find(kPanelTrackPartChoice)) g->setActive(false);
    closeAllPanels();
}

void RkTrainGameController::closeAllPanels() {
    for (RkUIDragAndHide* p : gameObject()->getComponentsInChildren<RkUIDragAndHide>())
        p->gotButtonControllerF(true);
}

// -------------------------------------------------------------------------------------- running

void RkTrainGameController::activateTrains() {
    RunningMode::activateTrains(*this, false);
}

void RkTrainGameController::changeCamera() {
    RunningMode::changeCamera(*this);
}

void RkTrainGameController::gotClickOnTrainSpeed(GameObject* _go) {
    if (!_go) return;
    RunningMode::changeSpeed(currentActiveLocomotor.get(), _go->name());
}

void RkTrainGameController::gotTrainChangeRailBlock(std::string blockId) {
    RunningMode::gotTrainChangeRailBlock(*this, blockId);
}

void RkTrainGameController::updateSwitchRotaion(RkRotateRailSwitch::SwitchMessageStruct _mess) {
    RunningMode::updateSwitchArrow(*this, _mess.senderGameObject.get(), _mess.switchState);
}

void RkTrainGameController::updateSwitchRotaion(GameObject* _switch, RkRotateRailSwitch::SwitchState _state) {
    RunningMode::updateSwitchArrow(*this, _switch, _state);
}

void RkTrainGameController::setRailSwitchOnRunnigMode(const std::string& posIdx,
                                                      engine::SpriteRenderer* switchName) {
    RunningMode::setRailSwitchOnRunnigMode(*this, posIdx, switchName);
}

void RkTrainGameController::setBaseStationControllerButtons(bool wantButtActive) {
    if (_OnMouseEventControllerList.empty())
        if (GameObject* root = baseStationController.get())
            for (OnMouseEventController* r : root->getComponentsInChildren<OnMouseEventController>())
                _OnMouseEventControllerList.emplace_back(r);
    for (auto& r : _OnMouseEventControllerList)
        if (r) r->enabledCall = wantButtActive;
}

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
            if (auto* c = cam->getComponent<engine::Camera>())
                c->clearFlags = engine::CameraClearFlags::Nothing;
            cam->setActive(true);
        }
    }
    closeAllPanels();
}

} // namespace Ardent::RailKit
