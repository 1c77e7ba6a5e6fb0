/*
 * Places the engine's component macro for DataOnTrackPrefab in one source file.
 */
#include "builder/DataOnTrackPrefab.h"

namespace Ardent::RailKit {
SY_COMPONENT(DataOnTrackPrefab);
}
