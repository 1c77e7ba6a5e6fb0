#pragma once
// Annotation of one path node: which path a walker takes when it enters a block at this node.
#include "engine/Engine.h"

#include <cstdint>

namespace Ardent::RailKit {

/// @brief Where a node sits on a switch block.
enum class SwitchBlockSwitchSideType : std::int32_t {
    none = 0,          // plain node, or an end of a crossing block
    aloneTurn = 1,     // free end of the turn branch
    aloneStraight = 2, // free end of the straight branch
    switchSide = 3,    // common end, where the two branches meet
};

/// @brief Which crossing path an end of a crossing block belongs to.
enum class CrossStrightRailDirection : std::int32_t {
    none = 0,
    Horizontal = 1, // an end of the path whose object name contains "Oriz"
    Vertical = 2,   // an end of the path whose object name contains "Vert"
};

/// @brief Node annotation; only the node a walker enters a block at is read.
class bNode : public engine::Component {
  public:
    SwitchBlockSwitchSideType switchBlockSwitchSideType = SwitchBlockSwitchSideType::none;
    CrossStrightRailDirection crossStrightRailDirection = CrossStrightRailDirection::none;

    static void declare(engine::TypeBuilder<bNode>& t);
};

} // namespace Ardent::RailKit
