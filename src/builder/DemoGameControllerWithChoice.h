#pragma once
// Shows the list of built-in layouts and plays the one the player picks, on a station panel of 140 tiles.
#include "builder/LayoutPlayer.h"

#include <string>
#include <vector>

namespace Ardent::RailKit {

class DemoGameControllerWithChoice : public LayoutPlayer {
  public:
    static constexpr int numberOfTilesOnStationPanel = 140;

    engine::Ref<engine::GameObject> ToPlayTrackDataItemPrefab;
    std::vector<std::string> tracksList;
    engine::Ref<engine::GameObject> CanvasTrackChoice;
    engine::Ref<engine::GameObject> GameCanvas;

    void Start() override;

    void popolateCreatedAssets();
    void gotLoadAssetButtonClick(engine::GameObject* _go);
    engine::Routine StartGame();

    static void declare(engine::TypeBuilder<DemoGameControllerWithChoice>& t);

  private:
    bool started_ = false;
};

} // namespace Ardent::RailKit
