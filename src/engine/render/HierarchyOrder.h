#pragma once
// Internal: comparing objects by hierarchy order (active scene roots in order, depth-first, then the
// objects that survive scene loads), for stable drawing and lookup orders.
#include "engine/core/Object.h"

#include <vector>

namespace engine::detail {

/// @brief Sibling indices from the root down; roots of the persistent scene come after the active ones.
std::vector<int> hierarchyPath(const GameObject* go);
/// @brief True if a comes before b in hierarchy order (a parent comes before its children).
bool hierarchyBefore(const GameObject* a, const GameObject* b);

/// @brief Components of one kind that are enabled on active objects, in the order they were enabled.
template <typename T> class EnabledList {
  public:
    void add(T* t) {
        for (T* x : items_)
            if (x == t) return;
        items_.push_back(t);
    }
    void remove(T* t) { std::erase(items_, t); }
    const std::vector<T*>& items() const { return items_; }

  private:
    std::vector<T*> items_;
};

} // namespace engine::detail
