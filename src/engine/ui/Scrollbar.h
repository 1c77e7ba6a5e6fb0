#pragma once
// A scroll bar (steering bars, scroll views): like a slider whose handle covers `size` (0..1) of the
// track; the value (0..1 by default) places the handle between the two ends.
#include "engine/ui/Slider.h"

namespace engine {

class Scrollbar : public RangeControl {
  public:
    /// @brief Handle length as a fraction of the track.
    float size = 0.2f;
    /// @brief 0: any value; 2 or more: the value snaps to that many evenly spaced steps.
    int numberOfSteps = 0;

    void updateVisuals() override;
    float valueAtPoint(Vec2 pixel) const override;
    static void declare(TypeBuilder<Scrollbar>& t);
};

} // namespace engine
