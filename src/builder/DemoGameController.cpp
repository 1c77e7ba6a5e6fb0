#include "builder/DemoGameController.h"

#include "builder/BuilderNames.h"
#include "builder/PlayerBuild.h"
#include "builder/RunningMode.h"

namespace Ardent::RailKit {
SY_COMPONENT(DemoGameController);

void DemoGameController::declare(engine::TypeBuilder<DemoGameController>& t) {
    t.field("carPrefab", &DemoGameController::carPrefab)
        .field("trainPrefab", &DemoGameController::trainPrefab)
        .field("vagonPrefab", &DemoGameController::vagonPrefab)
        .field("MainCameraTrainPrefab", &DemoGameController::MainCameraTrainPrefab)
        .field("CompleteRealBaseTrack", &DemoGameController::CompleteRealBaseTrack)
        .field("baseStationController", &DemoGameController::baseStationController)
        .field("smoothFollowOnCamera", &DemoGameController::smoothFollowOnCamera)
        .field("activeCamera", &DemoGameController::activeCamera)
        .field("m_playerCarCameraSettings", &DemoGameController::m_playerCarCameraSettings)
        .field("m_playerTrainLocomotorCameraSettings",
               &DemoGameController::m_playerTrainLocomotorCameraSettings)
        .field("updateStationPanel", &DemoGameController::updateStationPanel)
        .field("playerVehiclesData", &DemoGameController::playerVehiclesData)
        .field("playerVehicles", &DemoGameController::playerVehicles)
        .field("listOfTrainIndicatorOnStationPanel", &DemoGameController::listOfTrainIndicatorOnStationPanel)
        .field("listOfSwitchIndicatorOnStationPanel",
               &DemoGameController::listOfSwitchIndicatorOnStationPanel)
        .field("listOfRotateSwitchController", &DemoGameController::listOfRotateSwitchController)
        .field("arrowRotationUp", &DemoGameController::arrowRotationUp)
        .field("arrowRotationRight", &DemoGameController::arrowRotationRight)
        .field("arrowRotationDown", &DemoGameController::arrowRotationDown)
        .field("arrowRotationleft", &DemoGameController::arrowRotationleft)
        .field("currentCameraIsOnTrainIdx", &DemoGameController::currentCameraIsOnTrainIdx)
        .field("currentActiveLocomotor", &DemoGameController::currentActiveLocomotor)
        .field("removeTilesBasement", &DemoGameController::removeTilesBasement)
        .field("removeTrackContainerTiles", &DemoGameController::removeTrackContainerTiles)
        .field("trackIdxToUseInGame", &DemoGameController::trackIdxToUseInGame)
        .field("tracksDataContainer", &DemoGameController::tracksDataContainer)
        .field("CameraStationPanel", &DemoGameController::CameraStationPanel)
        .field("trackData", &DemoGameController::trackData);
    t.handler(BuilderNames::kGotButtonClick, &DemoGameController::gotButtonClick)
        .handler(BuilderNames::kGotClickOnTrackPartContainer,
                 &DemoGameController::gotClickOnTrackPartContainer)
        .handler(BuilderNames::kGotClickOnTrainSpeed, &DemoGameController::gotClickOnTrainSpeed)
        .handler(BuilderNames::kGotTrainChangeRailBlock, &DemoGameController::gotTrainChangeRailBlock)
        .handler(BuilderNames::kUpdateSwitchRotaion,
                 static_cast<void (DemoGameController::*)(RkRotateRailSwitch::SwitchMessageStruct)>(
                     &DemoGameController::updateSwitchRotaion))
        .handler("changeCamera", &DemoGameController::changeCamera)
        .handler("activateTrains", &DemoGameController::activateTrains);
}

void DemoGameController::gotButtonClick(engine::GameObject* _go) {
    PlayerBuild::gotButtonClick(*this, _go);
}
void DemoGameController::gotClickOnTrackPartContainer(engine::GameObject* _go) {
    PlayerBuild::gotClickOnTrackPartContainer(*this, _go);
}
void DemoGameController::changeCamera() {
    RunningMode::changeCamera(*this);
}
void DemoGameController::gotClickOnTrainSpeed(engine::GameObject* _go) {
    if (_go) RunningMode::changeSpeed(currentActiveLocomotor.get(), _go->name());
}
void DemoGameController::activateTrains() {
    RunningMode::activateTrains(*this, true);
}
void DemoGameController::gotTrainChangeRailBlock(std::string blockId) {
    PlayerBuild::gotTrainChangeRailBlock(*this, blockId);
}
void DemoGameController::setRailSwitchOnRunnigMode(const std::string& posIdx,
                                                   engine::SpriteRenderer* switchName) {
    RunningMode::setRailSwitchOnRunnigMode(*this, posIdx, switchName);
}
void DemoGameController::updateSwitchRotaion(RkRotateRailSwitch::SwitchMessageStruct _mess) {
    RunningMode::updateSwitchArrow(*this, _mess.senderGameObject.get(), _mess.switchState);
}
void DemoGameController::updateSwitchRotaion(engine::GameObject* _switch,
                                             RkRotateRailSwitch::SwitchState _state) {
    PlayerBuild::updateSwitchRotaion(*this, _switch, _state);
}

void DemoGameController::Start() {
    const auto* container = tracksDataContainer.get();
    if (!container || trackIdxToUseInGame < 0 ||
        trackIdxToUseInGame >= static_cast<int>(container->tracksDataList.size())) {
        engine::logf("DemoGameController: no built-in layout at index ", trackIdxToUseInGame);
        return;
    }
    trackData = container->tracksDataList[static_cast<size_t>(trackIdxToUseInGame)].TracksData;
    RunningMode::fillIndicatorLists(baseStationController.get(), numberOfTilesOnStationPanel,
                                    listOfTrainIndicatorOnStationPanel, listOfSwitchIndicatorOnStationPanel);
    StartCoroutine(StartGame());
}

engine::Routine DemoGameController::StartGame() {
    return PlayerBuild::startGame(*this, false);
}

} // namespace Ardent::RailKit
