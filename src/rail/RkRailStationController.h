#pragma once
#include "engine/Engine.h"

namespace Ardent::RailKit {

/// @brief Marks a station block. The stop itself is the walker's, triggered by the path's isRailStation.
class RkRailStationController : public engine::Component {};

} // namespace Ardent::RailKit
