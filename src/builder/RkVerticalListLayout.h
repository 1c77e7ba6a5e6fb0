#pragma once
// Stacks the active children of a list's content from the top, one under the other, and sizes the
// content to hold them, so items added at run time (saved layouts, built-in layouts) form a list that
// its scroll view can move.
#include "engine/Engine.h"

namespace Ardent::RailKit {

class RkVerticalListLayout : public engine::Component {
  public:
    float spacing = 8.0f;
    float padding = 8.0f;

    void LateUpdate() override;
    /// @brief Places the children now.
    void arrange();

    static void declare(engine::TypeBuilder<RkVerticalListLayout>& t) {
        t.field("spacing", &RkVerticalListLayout::spacing).field("padding", &RkVerticalListLayout::padding);
    }
};

} // namespace Ardent::RailKit
