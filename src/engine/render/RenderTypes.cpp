/*
 * Computes rectangle overlaps and the order of objects in the hierarchy. An object's path lists
 * sibling indices from its root downwards; comparing two paths element by element gives
 * depth-first order, with a parent before its children.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/Engine.h"
#include "engine/render/HierarchyOrder.h"

#include <algorithm>

namespace engine {

Rect Rect::intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that only share an edge count as not meeting.
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace detail {

std::vector<int> hierarchyPath(const GameObject* go) {
    std::vector<int> path;
    for (const GameObject* g = go; g; g = g->parent()) {
        int index = g->transform().siblingIndex();
        if (!g->parent()) {
            Scene* s = g->scene();
            // The offset of 16,777,216 sorts persistent roots after the roots of other scenes,
            // whose indices stay far smaller.
            if (s == &Engine::get().persistentScene()) index += 1 << 24;
        }
        path.push_back(index);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

bool hierarchyBefore(const GameObject* a, const GameObject* b) {
    if (a == b) return false;
    return hierarchyPath(a) < hierarchyPath(b);
}

} // namespace detail
} // namespace engine
