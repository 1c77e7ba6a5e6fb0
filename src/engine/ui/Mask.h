#pragma once
// Clipping: the children of an object with a Mask or a RectMask2D are drawn, and catch rays, only
// inside its rectangle (scroll views clip their content this way). Both clip to the rectangle.
#include "engine/core/Object.h"

namespace engine {

class Mask : public Component {
  public:
    /// @brief Draw the mask object's own graphic (false: it only clips).
    bool showMaskGraphic = true;
    static void declare(TypeBuilder<Mask>& t);
};

class RectMask2D : public Component {};

} // namespace engine
