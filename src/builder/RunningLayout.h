#pragma once
// What every controller that runs a built layout keeps and does: the builder and the two players of
// built-in layouts follow their vehicles with the camera, take the speed buttons, move the station panel's
// train indicators and switch arrows, and throw switches from the panel, all the same way.
#include "engine/Engine.h"
#include "rail/RkRotateRailSwitch.h"

#include <string>
#include <vector>

namespace engine {
class SpriteRenderer;
}

namespace Ardent::RailKit {

class SmoothFollow;
namespace LayoutBuild {
struct BuildState;
}

class RunningLayout : public engine::Component {
  public:
    /// @brief Station-panel state of one vehicle.
    struct PlayerVehiclesData {
        std::string locomotorName;
        int lastPos = -1;
        int previousPos = -1;
        template <class V> void visit(V& v) {
            v("locomotorName", locomotorName);
            v("lastPos", lastPos);
            v("previousPos", previousPos);
        }
    };

    /// @brief A built switch: its points, how they stand and the grid cell it sits in.
    struct RotateRailSwitchData {
        engine::Ref<RkRotateRailSwitch> rkRotateRailSwitchScript;
        RkRotateRailSwitch::SwitchState switchState = RkRotateRailSwitch::SwitchState::GoAhead;
        int positionIdx = 0;
        template <class V> void visit(V& v) {
            v("rkRotateRailSwitchScript", rkRotateRailSwitchScript);
            v("switchState", switchState);
            v("positionIdx", positionIdx);
        }
    };

    static constexpr const char* kButtonChangeCamera = "ButtonChangeCamera";
    static constexpr const char* kButtonReverse = "ButtonReverse";

    /// @brief What came of a press of Reverse.
    enum class ReverseResult { Reversed, NoTrain, Moving, TrackTaken };

    engine::Ref<engine::GameObject> carPrefab;
    engine::Ref<engine::GameObject> trainPrefab;
    engine::Ref<engine::GameObject> vagonPrefab;
    engine::Ref<engine::GameObject> MainCameraTrainPrefab;
    engine::Ref<engine::GameObject> CompleteRealBaseTrack;
    engine::Ref<engine::GameObject> baseStationController;
    engine::Ref<SmoothFollow> smoothFollowOnCamera;
    int activeCamera = 0;
    engine::Vec4 m_playerCarCameraSettings{8, 2, 3, 3};
    engine::Vec4 m_playerTrainLocomotorCameraSettings{40, 15, 3, 3};
    bool updateStationPanel = false;
    std::vector<PlayerVehiclesData> playerVehiclesData;
    std::vector<engine::Ref<engine::GameObject>> playerVehicles;
    std::vector<engine::Ref<engine::SpriteRenderer>> listOfTrainIndicatorOnStationPanel;
    std::vector<engine::Ref<engine::SpriteRenderer>> listOfSwitchIndicatorOnStationPanel;
    std::vector<RotateRailSwitchData> listOfRotateSwitchController;
    engine::Quat arrowRotationUp{1, 0, 0, 0};
    engine::Quat arrowRotationRight{0.7f, 0, 0, -0.7f};
    engine::Quat arrowRotationDown{0, 0, 0, -1};
    engine::Quat arrowRotationleft{-0.7f, 0, 0, -0.7f};
    std::string currentCameraIsOnTrainIdx;
    engine::Ref<engine::GameObject> currentActiveLocomotor;

    // Messages.
    /// @brief Collects the vehicles, points the camera at the first and tells the locomotives whether to
    /// report.
    void activateTrains();
    /// @brief Follows the next vehicle, in the order they were collected, back to the first after the last.
    void changeCamera();
    /// @brief A speed button: the followed locomotive speeds up or slows down.
    void gotClickOnTrainSpeed(engine::GameObject* _go);
    /// @brief A locomotive's report "trainLocomotor_5#17": its indicator moves to tile 17.
    void gotTrainChangeRailBlock(std::string blockId);
    /// @brief A locomotive set the points of a switch block: the block's tile arrow shows how they stand.
    void updateSwitchRotaion(RkRotateRailSwitch::SwitchMessageStruct _mess);
    void updateSwitchRotaion(engine::GameObject* _switch, RkRotateRailSwitch::SwitchState _state);
    /// @brief A click on a switch tile while running: the arrow shows the state the switch is about to take
    /// and the switch is thrown.
    void setRailSwitchOnRunnigMode(const std::string& posIdx, engine::SpriteRenderer* switchName);

    /// @brief Turns the followed locomotive's train round, if it stands still: the way out of a siding or
    /// away from a buffer stop.
    ReverseResult reverseFollowedTrain();
    /// @brief The locomotive the camera follows, or else the one the speed buttons drive.
    engine::GameObject* followedLocomotive() const;

    /// @brief Starts what a build placed: the car, or the wagons and then the locomotives (a locomotive
    /// claims its wagons when it becomes active) with the follow camera made from MainCameraTrainPrefab.
    /// `panelCamera` is hidden when the follow camera comes. True when trains run.
    bool startVehicles(const LayoutBuild::BuildState& st, engine::GameObject* panelCamera);

    static void declare(engine::TypeBuilder<RunningLayout>& t);

  protected:
    /// @brief A switch tile was clicked while a train stands on the points: nothing was thrown.
    virtual void pointsRefused() {}
    /// @brief The back key while the layout runs: Escape leaves, R reverses the followed train.
    bool reverseKeyPressed() const;

    /// @brief Whether activateTrains logs each vehicle it collects.
    bool logEachVehicle_ = false;
};

} // namespace Ardent::RailKit
