#pragma once
// A path: the ordered nodes "node (0)" ... "node (n-1)" that walkers visit, one rail block holding one or
// two.
#include "engine/Engine.h"
#include "rail/RkRotateRailSwitch.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Ardent::RailKit {

class bNode;

// Tags by which walkers find the track at run time.
inline constexpr const char* kTagRailBlock = "railBlock";
inline constexpr const char* kTagRailComponent = "railComponent";
inline constexpr const char* kTagRailSingleNode = "railSingleNode";
// Vehicles a path is levelled to are tagged Names::kPlayerTag with this in the name (the road car is left
// out).
inline constexpr const char* kTrainNameMark = "train";

/// @brief Name of the i-th node of a path: "node (i)".
std::string nodeName(int i);

/// @brief One path of a rail block; gathers its nodes when created.
class pathNodes : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> nodes;
    std::int32_t idx = -1;
    bool isRailSwitchBlock = false;
    bool isRailEndBlock = false;
    bool isRoadCrossBlock = false;
    bool isRailStation = false;
    std::vector<engine::Ref<bNode>> bn;
    RkRotateRailSwitch::SwitchState _nodeSwitchMode = RkRotateRailSwitch::SwitchState::GoAhead;

    void Awake() override;
    /// @brief Lifts the path (with its nodes) to the height of the train(s) tagged "Player".
    void setYValue();

    /// @brief Counter of moves of placed track. Node searches that cache positions rebuild when it changes;
    /// whatever moves path nodes after walkers started bumps it (setYValue does, and so do walkers
    /// making blocks roots).
    static std::uint64_t placementVersion();
    static void notePlacementChanged();

    static void declare(engine::TypeBuilder<pathNodes>& t);
};

} // namespace Ardent::RailKit
