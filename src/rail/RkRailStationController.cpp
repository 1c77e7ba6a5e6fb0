/*
 * Hands the station marker, which adds no members, to SY_COMPONENT.
 */
#include "rail/RkRailStationController.h"

namespace Ardent::RailKit {
SY_COMPONENT(RkRailStationController);
}
