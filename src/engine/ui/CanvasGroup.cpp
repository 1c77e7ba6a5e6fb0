#include "engine/ui/CanvasGroup.h"

namespace engine {

SY_COMPONENT(CanvasGroup);

void CanvasGroup::declare(TypeBuilder<CanvasGroup>& t) {
    t.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

namespace {
// Walks the enabled groups from the object up, stopping after one that ignores its parents.
template <typename F> void forGroups(const GameObject* go, F&& f) {
    for (const GameObject* g = go; g; g = g->parent()) {
        bool stop = false;
        // Asked for every selectable every frame: no list of the groups is made.
        const auto& comps = g->components();
        for (size_t i = 0; i < comps.size(); ++i) {
            if (!g->componentIs<CanvasGroup>(i)) continue;
            const auto* c = static_cast<const CanvasGroup*>(comps[i].get());
            if (!c->enabled()) continue;
            f(*c);
            stop = stop || c->ignoreParentGroups;
        }
        if (stop) return;
    }
}
} // namespace

float CanvasGroup::groupAlpha(const GameObject* go) {
    float a = 1.0f;
    forGroups(go, [&](const CanvasGroup& c) { a *= c.alpha; });
    return a;
}

bool CanvasGroup::groupsAllowInteraction(const GameObject* go) {
    bool ok = true;
    forGroups(go, [&](const CanvasGroup& c) { ok = ok && c.interactable; });
    return ok;
}

bool CanvasGroup::groupsBlockRaycasts(const GameObject* go) {
    bool ok = true;
    forGroups(go, [&](const CanvasGroup& c) { ok = ok && c.blocksRaycasts; });
    return ok;
}

} // namespace engine
