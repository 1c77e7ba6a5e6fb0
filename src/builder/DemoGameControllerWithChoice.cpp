#include "builder/DemoGameControllerWithChoice.h"

#include "builder/BuilderNames.h"
#include "builder/BuilderResources.h"
#include "builder/PlayerBuild.h"
#include "builder/RunningMode.h"
#include "engine/ui/UI.h"

namespace Ardent::RailKit {
SY_COMPONENT(DemoGameControllerWithChoice);

namespace {
constexpr const char* kContent = "ContentCreatedassetDataRoot";
constexpr const char* kTextAssetName = "TextAssetName";
constexpr const char* kImageTrackType = "ImageTrackType";
constexpr const char* kButtonPlayTrack = "ButtonPlayTrack";
} // namespace

void DemoGameControllerWithChoice::declare(engine::TypeBuilder<DemoGameControllerWithChoice>& t) {
    t.field("carPrefab", &DemoGameControllerWithChoice::carPrefab)
        .field("trainPrefab", &DemoGameControllerWithChoice::trainPrefab)
        .field("vagonPrefab", &DemoGameControllerWithChoice::vagonPrefab)
        .field("MainCameraTrainPrefab", &DemoGameControllerWithChoice::MainCameraTrainPrefab)
        .field("CompleteRealBaseTrack", &DemoGameControllerWithChoice::CompleteRealBaseTrack)
        .field("baseStationController", &DemoGameControllerWithChoice::baseStationController)
        .field("smoothFollowOnCamera", &DemoGameControllerWithChoice::smoothFollowOnCamera)
        .field("activeCamera", &DemoGameControllerWithChoice::activeCamera)
        .field("m_playerCarCameraSettings", &DemoGameControllerWithChoice::m_playerCarCameraSettings)
        .field("m_playerTrainLocomotorCameraSettings",
               &DemoGameControllerWithChoice::m_playerTrainLocomotorCameraSettings)
        .field("updateStationPanel", &DemoGameControllerWithChoice::updateStationPanel)
        .field("playerVehiclesData", &DemoGameControllerWithChoice::playerVehiclesData)
        .field("playerVehicles", &DemoGameControllerWithChoice::playerVehicles)
        .field("listOfTrainIndicatorOnStationPanel",
               &DemoGameControllerWithChoice::listOfTrainIndicatorOnStationPanel)
        .field("listOfSwitchIndicatorOnStationPanel",
               &DemoGameControllerWithChoice::listOfSwitchIndicatorOnStationPanel)
        .field("listOfRotateSwitchController", &DemoGameControllerWithChoice::listOfRotateSwitchController)
        .field("arrowRotationUp", &DemoGameControllerWithChoice::arrowRotationUp)
        .field("arrowRotationRight", &DemoGameControllerWithChoice::arrowRotationRight)
        .field("arrowRotationDown", &DemoGameControllerWithChoice::arrowRotationDown)
        .field("arrowRotationleft", &DemoGameControllerWithChoice::arrowRotationleft)
        .field("currentCameraIsOnTrainIdx", &DemoGameControllerWithChoice::currentCameraIsOnTrainIdx)
        .field("currentActiveLocomotor", &DemoGameControllerWithChoice::currentActiveLocomotor)
        .field("removeTilesBasement", &DemoGameControllerWithChoice::removeTilesBasement)
        .field("removeTrackContainerTiles", &DemoGameControllerWithChoice::removeTrackContainerTiles)
        .field("tracksDataContainer", &DemoGameControllerWithChoice::tracksDataContainer)
        .field("ToPlayTrackDataItemPrefab", &DemoGameControllerWithChoice::ToPlayTrackDataItemPrefab)
        .field("tracksList", &DemoGameControllerWithChoice::tracksList)
        .field("CameraStationPanel", &DemoGameControllerWithChoice::CameraStationPanel)
        .field("CanvasTrackChoice", &DemoGameControllerWithChoice::CanvasTrackChoice)
        .field("GameCanvas", &DemoGameControllerWithChoice::GameCanvas)
        .field("trackData", &DemoGameControllerWithChoice::trackData);
    t.handler(BuilderNames::kGotButtonClick, &DemoGameControllerWithChoice::gotButtonClick)
        .handler(BuilderNames::kGotClickOnTrackPartContainer,
                 &DemoGameControllerWithChoice::gotClickOnTrackPartContainer)
        .handler(BuilderNames::kGotClickOnTrainSpeed, &DemoGameControllerWithChoice::gotClickOnTrainSpeed)
        .handler(BuilderNames::kGotTrainChangeRailBlock,
                 &DemoGameControllerWithChoice::gotTrainChangeRailBlock)
        .handler(BuilderNames::kUpdateSwitchRotaion,
                 static_cast<void (DemoGameControllerWithChoice::*)(RkRotateRailSwitch::SwitchMessageStruct)>(
                     &DemoGameControllerWithChoice::updateSwitchRotaion))
        .handler("changeCamera", &DemoGameControllerWithChoice::changeCamera)
        .handler("activateTrains", &DemoGameControllerWithChoice::activateTrains)
        .handler(BuilderNames::kGotLoadAssetButtonClick,
                 &DemoGameControllerWithChoice::gotLoadAssetButtonClick);
}

void DemoGameControllerWithChoice::gotButtonClick(engine::GameObject* _go) {
    PlayerBuild::gotButtonClick(*this, _go);
}
void DemoGameControllerWithChoice::gotClickOnTrackPartContainer(engine::GameObject* _go) {
    PlayerBuild::gotClickOnTrackPartContainer(*this, _go);
}
void DemoGameControllerWithChoice::changeCamera() {
    RunningMode::changeCamera(*this);
}
void DemoGameControllerWithChoice::gotClickOnTrainSpeed(engine::GameObject* _go) {
    if (_go) RunningMode::changeSpeed(currentActiveLocomotor.get(), _go->name());
}
void DemoGameControllerWithChoice::activateTrains() {
    RunningMode::activateTrains(*this, false);
}
void DemoGameControllerWithChoice::gotTrainChangeRailBlock(std::string blockId) {
    PlayerBuild::gotTrainChangeRailBlock(*this, blockId);
}
void DemoGameControllerWithChoice::setRailSwitchOnRunnigMode(const std::string& posIdx,
                                                             engine::SpriteRenderer* switchName) {
    RunningMode::setRailSwitchOnRunnigMode(*this, posIdx, switchName);
}
void DemoGameControllerWithChoice::updateSwitchRotaion(RkRotateRailSwitch::SwitchMessageStruct _mess) {
    RunningMode::updateSwitchArrow(*this, _mess.senderGameObject.get(), _mess.switchState);
}
void DemoGameControllerWithChoice::updateSwitchRotaion(engine::GameObject* _switch,
                                                       RkRotateRailSwitch::SwitchState _state) {
    PlayerBuild::updateSwitchRotaion(*this, _switch, _state);
}

void DemoGameControllerWithChoice::Start() {
    BuilderResources::ensureRoot();
    RunningMode::fillIndicatorLists(baseStationController.get(), numberOfTilesOnStationPanel,
                                    listOfTrainIndicatorOnStationPanel, listOfSwitchIndicatorOnStationPanel);
    tracksList.clear();
    if (const auto* container = tracksDataContainer.get())
        for (const auto& e : container->tracksDataList)
            tracksList.push_back(e.trackname);
    popolateCreatedAssets();
}

void DemoGameControllerWithChoice::popolateCreatedAssets() {
    engine::GameObject* root = engine::GameObject::find(kContent);
    if (!root) return;
    if (tracksList.empty()) {
        engine::GameObject* t = BuilderResources::loadTemplate(BuilderNames::kCreatedAssetNoDataTemplate);
        if (!t) return;
        engine::GameObject* item = engine::instantiate(t, root, false);
        engine::GameObject* img = item->transform().find(kImageTrackType);
        if (auto* i = img ? img->getComponent<engine::Image>() : nullptr) i->sprite.reset();
        return;
    }
    if (!ToPlayTrackDataItemPrefab) return;
    const auto& entries = tracksDataContainer->tracksDataList;
    for (size_t i = 0; i < tracksList.size(); ++i) {
        engine::GameObject* item = engine::instantiate(ToPlayTrackDataItemPrefab.get(), root, false);
        engine::GameObject* label = item->transform().find(kTextAssetName);
        if (auto* text = label ? label->getComponent<engine::Text>() : nullptr) text->text = tracksList[i];
        // A small texture that the thumbnail's own size replaces.
        auto picture = engine::Texture2D::create(4, 4);
        if (i < entries.size() && !entries[i].bytes.empty()) picture->loadImage(entries[i].bytes);
        engine::GameObject* img = item->transform().find(kImageTrackType);
        if (auto* raw = img ? img->getComponent<engine::RawImage>() : nullptr) raw->texture = picture;
        if (engine::GameObject* b = item->transform().find(kButtonPlayTrack)) b->setName(tracksList[i]);
    }
}

void DemoGameControllerWithChoice::gotLoadAssetButtonClick(engine::GameObject* _go) {
    // One layout per visit: the choice screen is gone once a layout plays.
    if (!_go || started_ || !tracksDataContainer) return;
    const auto& entries = tracksDataContainer->tracksDataList;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].trackname == _go->name()) tracksDataContainer->activeTrackToPlay = static_cast<int>(i);
    started_ = true;
    if (baseStationController) baseStationController->setActive(true);
    if (CanvasTrackChoice) CanvasTrackChoice->setActive(false);
    if (GameCanvas) GameCanvas->setActive(true);
    StartCoroutine(StartGame());
}

engine::Routine DemoGameControllerWithChoice::StartGame() {
    if (const auto* container = tracksDataContainer.get()) {
        int i = container->activeTrackToPlay;
        if (i >= 0 && i < static_cast<int>(container->tracksDataList.size()))
            trackData = container->tracksDataList[static_cast<size_t>(i)].TracksData;
    }
    return PlayerBuild::startGame(*this, true);
}

} // namespace Ardent::RailKit
