#pragma once
// Moves one rail vehicle, a locomotive or a wagon, node by node along the paths of the rail blocks.
#include "engine/Engine.h"
#include "rail/NearestNodeIndex.h"
#include "rail/RkRotateRailSwitch.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace Ardent::RailKit {

class pathNodes;
class RailLevel;
class RkTrainSoundController;
class RkRailBarriersController;

class SplineWalker : public engine::Component {
  public:
    static constexpr const char* kTagTrainVagon = "trainVagon";
    // Timers of the station stop and of the end-block braking.
    static constexpr const char* kTimerStationController = "stationController";
    static constexpr const char* kTimerRestartFromStation = "restartFromStation";
    static constexpr const char* kTimerStopTrainOnBlockBarrier = "stopTrainOnBlockBarrier";
    /// @brief Look-ahead reach along the line the train will take: another vehicle nearer than this stops
    /// the locomotive.
    static constexpr float kLookAhead = 30.0f;
    /// @brief This far before a node a vehicle starts turning onto the direction of the next stretch.
    static constexpr float kHeadingReach = 2.0f;
    /// @brief Station and end blocks first bring the train to this speed, then brake from it.
    static constexpr float kBrakeFromSpeed = 10.0f;

    float trainYValue = 3.78f;
    bool canMove = false;
    bool useRkPath = true;
    std::int32_t currentWayPoint = 1;
    std::int32_t currentPathNode = 0;
    std::vector<engine::Ref<pathNodes>> _pathNodes;
    float speed = 4.0f;
    engine::Ref<engine::GameObject> targetWayPoint;
    bool isLocomotor = false;
    bool isLastVagon = false;
    bool locomotorHasVagons = false;
    float trainTimeToStopAtStation = 20.0f;
    engine::Ref<RailLevel> _gsh;
    std::vector<engine::Ref<engine::GameObject>> allLocomotorVagonsList;
    engine::Ref<engine::GameObject> theLocomotor;
    std::vector<engine::Ref<engine::GameObject>> allNodes;
    std::vector<engine::Ref<engine::GameObject>> allRailBlock;
    engine::Ref<RkTrainSoundController> soundController;
    bool m_updateStationPanel = false;
    engine::Ref<pathNodes> tmpPN;
    bool use_Raycast = false;
    std::vector<engine::Ref<engine::GameObject>> additionalCameras;
    engine::Ref<RkRailBarriersController> tmpBarrierController;

  private:
    float oldSpeed = 0.0f;

  public:
    engine::Ref<engine::GameObject> newPathNodeGO;

  private:
    engine::Ref<engine::GameObject> _gameController;

  public:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

    /// @brief True while some train stands on the block or spans it (between its locomotive and its last
    /// vehicle): points there must not be thrown and barriers there must stay down.
    static bool isBlockUnderTrain(const engine::GameObject* block);
    /// @brief True while a locomotive runs on the block just before this one, heading into it: a level
    /// crossing there stays closed for it.
    static bool isBlockAhead(const engine::GameObject* block);
    /// @brief True if a vehicle of another train (or the road car) is on the line ahead within kLookAhead.
    bool vehicleAhead();
    /// @brief Turns a standing train round: the locomotive and its wagons swap ends and run back the way
    /// they came. False (nothing changes) while the train moves or for a wagon.
    bool reverseTrain();

    /// @brief True when the squared length of a - b is below 0.0005.
    static bool V3Equal(engine::Vec3 a, engine::Vec3 b);
    /// @brief Chooses the next path at the end of the current one; completes within the step that starts it.
    engine::Routine setNewNode();

    static void declare(engine::TypeBuilder<SplineWalker>& t);

  private:
    void _move();
    void moveStep();
    void wagonStep();
    void OnColliding();
    void OnNotColliding();
    void checkForNodesOrder(pathNodes* pathNodesRoot);
    engine::GameObject* getClosestNodeFromLastBNode(engine::GameObject* _node);
    void updateStationPanel(const std::string& blockName);
    void stationController();
    void restartFromStation();
    void stopTrainOnBlockBarrier();

    void chooseNextPath();
    void noteBlockEntered(engine::GameObject* block);
    SplineWalker* tailWalker();
    // The line ahead: world points from the walker's position along its path and the paths it will take.
    struct Hop {
        engine::Ref<engine::GameObject> from, entry, block;
        std::vector<engine::Ref<pathNodes>> paths;
        engine::Ref<RkRotateRailSwitch> sw;
        bool joined = true; // the entry node meets the path's end
    };
    void lineAhead(float reach);
    const Hop* hopFrom(engine::GameObject* lastNode);
    pathNodes* pathTaken(const Hop& hop, bool& forward) const;
    bool nodeAfterTarget(engine::Vec3& at);
    engine::GameObject* trainObject() const;

    void locomotiveArrives(pathNodes* p, engine::GameObject* blockRoot);
    void closeCrossingAhead();
    void buildPathTable(bool setIdx);
    void sendSwitchMessage(RkRotateRailSwitch::SwitchState state, RkRotateRailSwitch* sw);
    engine::GameObject* gameController();
    SplineWalker* locomotiveWalker() const;
    engine::Vec3 targetPosition(const engine::GameObject& target);

    NearestNodeIndex nodeIndex_;
    // The walker of theLocomotor as last looked up, and the object it was looked up on.
    mutable engine::Ref<SplineWalker> locomotiveWalker_;
    mutable const engine::GameObject* locomotiveWalkerOf_ = nullptr;
    // World position of the node approached, and the placements it was worked out from.
    engine::PlacementKey targetPlacement_;
    engine::Vec3 targetPosition_{0.0f};
    // Heading toward the target node, from where the walker stood after the last step.
    engine::Quat heading_{1, 0, 0, 0}, nextHeading_{1, 0, 0, 0};
    engine::Vec3 headingTarget_{0.0f}, headingFrom_{0.0f};
    bool hasHeading_ = false;
    std::vector<engine::Vec3> line_;
    bool lineDeadEnd_ = false; // the line ends where no block follows, lineLength_ ahead
    float lineLength_ = 0.0f;
    // Scratch of the look-ahead, kept from step to step: the vehicles within reach and the stretches of
    // the line ahead.
    struct NearVehicle {
        engine::GameObject* object;
        engine::Vec3 position, halfSize;
    };
    std::vector<NearVehicle> near_;
    struct Stretch {
        engine::Vec3 from, along; // flat: no height
        float length2, length;
    };
    std::vector<Stretch> stretches_;
    std::vector<Hop> hops_;
    std::uint64_t hopsVersion_ = 0;
    // Locomotive: the blocks from the one under its last vehicle to its own, oldest first.
    std::deque<engine::Ref<engine::GameObject>> trainBlocks_;
    // The level-crossing block the locomotive's path leads into next, if any.
    engine::Ref<engine::GameObject> crossingAhead_;
    engine::Ref<SplineWalker> tail_;
    bool tailKnown_ = false;
};

} // namespace Ardent::RailKit
