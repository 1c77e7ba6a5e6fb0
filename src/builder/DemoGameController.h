#pragma once
// Plays the built-in layout at a fixed index of the container, without editing, on a station panel of 130
// tiles.
#include "builder/LayoutPlayer.h"

namespace Ardent::RailKit {

class DemoGameController : public LayoutPlayer {
  public:
    static constexpr int numberOfTilesOnStationPanel = 130;

    int trackIdxToUseInGame = 0;

    DemoGameController() { logEachVehicle_ = true; }

    void Start() override;
    engine::Routine StartGame();

    static void declare(engine::TypeBuilder<DemoGameController>& t);
};

} // namespace Ardent::RailKit
