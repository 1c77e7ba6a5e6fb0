#include "builder/RkVerticalListLayout.h"

#include "engine/ui/UI.h"

#include <algorithm>

namespace Ardent::RailKit {
SY_COMPONENT(RkVerticalListLayout);

void RkVerticalListLayout::LateUpdate() {
    arrange();
}

void RkVerticalListLayout::arrange() {
    auto* content = getComponent<engine::RectTransform>();
    if (!content) return;
    float y = padding;
    for (engine::GameObject* c : transform().children()) {
        if (!c->activeSelf()) continue;
        auto* r = c->getComponent<engine::RectTransform>();
        if (!r) continue;
        // Full width of the content, pinned to its top edge (y grows downwards on the screen).
        r->anchorMin = {0.0f, 0.0f};
        r->anchorMax = {1.0f, 0.0f};
        r->pivot = {0.5f, 0.0f};
        float h = r->sizeDelta.y;
        r->sizeDelta = {-2.0f * padding, h};
        r->setAnchoredPosition({0.0f, y});
        y += h + spacing;
    }
    content->sizeDelta.y = std::max(2.0f * padding, y - spacing + padding);
}

} // namespace Ardent::RailKit
