#pragma once
// A player of built-in layouts: the layout's lines go onto the station panel, then every block is built in
// one step and the vehicles start at once. The station panel is a camera the player shows and hides; the
// grid only throws switches.
#include "builder/RunningLayout.h"
#include "engine/Engine.h"
#include "storage/RkTracksContainerScriptable.h"

#include <memory>
#include <string>
#include <vector>

namespace Ardent::RailKit {

class LayoutPlayer : public RunningLayout {
  public:
    static constexpr const char* kCanRemove = "_canRemove";
    static constexpr const char* kButtonStationPanel = "ButtonStationPanel";
    static constexpr const char* kButtonMainmenu = "ButtonMainmenu";

    bool removeTilesBasement = false;
    bool removeTrackContainerTiles = false;
    std::shared_ptr<RkTracksContainerScriptable> tracksDataContainer;
    engine::Ref<engine::GameObject> CameraStationPanel;
    std::vector<std::string> trackData;

    /// @brief Escape goes back to the main menu; R reverses the followed train at a standstill.
    void Update() override;

    // Messages.
    /// @brief The buttons of the players, by the sender's name.
    void gotButtonClick(engine::GameObject* _go);
    /// @brief A grid click on a switch tile is always a switch command in the players.
    void gotClickOnTrackPartContainer(engine::GameObject* _go);
    /// @brief Reports move the indicators only while the station panel is shown.
    void gotTrainChangeRailBlock(std::string blockId);
    using RunningLayout::updateSwitchRotaion;
    /// @brief The two-argument arrow update of the players, with its log line.
    void updateSwitchRotaion(engine::GameObject* _switch, RkRotateRailSwitch::SwitchState _state);

    /// @brief Puts the pictures of a layout's lines on the panel's cells and marks them filled.
    static void putLinesOnPanel(engine::GameObject* gridRoot, const std::vector<std::string>& lines);
    /// @brief Disables every mesh renderer of the base track.
    static void hideBaseTrackTiles(engine::GameObject* baseTrack);
    /// @brief Hides the ground tile of a built block: its "_canRemove" child, or else its own mesh.
    static void hideBlockBasement(engine::GameObject* block);

    static void declare(engine::TypeBuilder<LayoutPlayer>& t);

  protected:
    /// @brief Builds trackData and starts its vehicles; `detachBlocks` leaves the built blocks at the scene
    /// root.
    engine::Routine playLayout(bool detachBlocks);
};

} // namespace Ardent::RailKit
