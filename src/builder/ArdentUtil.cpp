/*
 * Places the engine's component macro for ArdentUtil in one source file.
 */
#include "builder/ArdentUtil.h"

namespace Ardent::RailKit {
SY_COMPONENT(ArdentUtil);
}
