/*
 * Start takes the layout at trackIdxToUseInGame out of the container, fills the station panel's
 * indicator lists and then starts the coroutine that hands over to playLayout.
 */
#include "builder/DemoGameController.h"

#include "builder/RunningMode.h"

namespace Ardent::RailKit {
SY_COMPONENT(DemoGameController);

void DemoGameController::declare(engine::TypeBuilder<DemoGameController>& t) {
    t.inherit<LayoutPlayer>();
    t.field("trackIdxToUseInGame", &DemoGameController::trackIdxToUseInGame);
}

void DemoGameController::Start() {
    const auto* container = tracksDataContainer.get();
    // Valid indexes run from 0 to size - 1: with five layouts, 5 is refused. A missing container
    // ends here too, and nothing plays.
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
    return playLayout(false);
}

} // namespace Ardent::RailKit
