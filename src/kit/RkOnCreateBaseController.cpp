/*
 * Holds just the component macro; the cell's one flag needs no further code.
 */
#include "kit/RkOnCreateBaseController.h"

namespace Ardent::RailKit {
SY_COMPONENT(RkOnCreateBaseController);
}
