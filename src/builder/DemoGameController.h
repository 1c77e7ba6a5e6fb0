#pragma once
// Plays the built-in layout at a fixed index of the container, without editing, on a station panel of 130
// tiles.
#include "engine/Engine.h"
#include "rail/RkRotateRailSwitch.h"
#include "storage/CommonStaticData.h"
#include "storage/RkTracksContainerScriptable.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class SpriteRenderer;
}

namespace Ardent::RailKit {

class SmoothFollow;

class DemoGameController : public engine::Component {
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
    using RotateRailSwitchData = CommonStaticData::RotateRailSwitchData;

    static constexpr int numberOfTilesOnStationPanel = 130;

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
    bool removeTilesBasement = false;
    bool removeTrackContainerTiles = false;
    int trackIdxToUseInGame = 0;
    std::shared_ptr<RkTracksContainerScriptable> tracksDataContainer;
    engine::Ref<engine::GameObject> CameraStationPanel;
    std::vector<std::string> trackData;

    void Start() override;

    engine::Routine StartGame();
    void gotButtonClick(engine::GameObject* _go);
    void gotClickOnTrackPartContainer(engine::GameObject* _go);
    void changeCamera();
    void gotClickOnTrainSpeed(engine::GameObject* _go);
    void activateTrains();
    void gotTrainChangeRailBlock(std::string blockId);
    void setRailSwitchOnRunnigMode(const std::string& posIdx, engine::SpriteRenderer* switchName);
    void updateSwitchRotaion(RkRotateRailSwitch::SwitchMessageStruct _mess);
    void updateSwitchRotaion(engine::GameObject* _switch, RkRotateRailSwitch::SwitchState _state);

    static void declare(engine::TypeBuilder<DemoGameController>& t);
};

} // namespace Ardent::RailKit
