/*
 * Gives the static reference to the active level its storage.
 */
#include "rail/RailLevel.h"

namespace Ardent::RailKit {

engine::Ref<RailLevel> RailLevel::active;

} // namespace Ardent::RailKit
