#include "engine/ui/RectTransform.h"

#include "engine/ui/Canvas.h"

#include <algorithm>

namespace engine {

SY_COMPONENT(RectTransform);

void RectTransform::declare(TypeBuilder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("anchoredPosition", &RectTransform::anchored_);
}

namespace {
Canvas* rootCanvasOn(const GameObject* go) {
    Canvas* c = go->getComponent<Canvas>();
    return c && c->isRootCanvas() ? c : nullptr;
}
} // namespace

// The layout of one element inside its parent's rectangle.
struct RectLayout {
    static Vec2 sizeIn(const RectTransform& rt, const Rect& parent) {
        return (rt.anchorMax - rt.anchorMin) * parent.size() + rt.sizeDelta;
    }
    static Rect ownRect(const RectTransform& rt, const Rect& parent) {
        Vec2 s = sizeIn(rt, parent);
        return {-rt.pivot.x * s.x, -rt.pivot.y * s.y, s.x, s.y};
    }
    // Brings the anchored position and the Transform into step; returns the element's local rectangle.
    static Rect place(const RectTransform& rt, const Rect& parent) {
        Vec2 anchorPoint = glm::mix(rt.anchorMin, rt.anchorMax, rt.pivot);
        Vec2 ref{parent.x + anchorPoint.x * parent.width, parent.y + anchorPoint.y * parent.height};
        Transform& t = rt.gameObject()->transform();
        Vec3 lp = t.localPosition();
        detail::AnchoredPosition& a = rt.anchored_;
        // Game code moved the Transform (and not the anchored position) since the last layout:
        // the Transform wins, as if the anchored position had been set to match.
        if (a.synced && a.value == a.lastValue && Vec2(lp) != a.lastLocal) a.value = Vec2(lp) - ref;
        Vec2 local = ref + a.value;
        lp.x = local.x;
        lp.y = local.y;
        t.setLocalPosition(lp);
        a.lastLocal = local;
        a.lastValue = a.value;
        a.synced = true;
        return ownRect(rt, parent);
    }
};

Rect uiLocalRect(GameObject* go) {
    if (!go) return {};
    if (Canvas* c = rootCanvasOn(go)) {
        c->layout();
        return c->safeRect();
    }
    GameObject* parent = go->parent();
    Rect pr = parent ? uiLocalRect(parent) : Rect{};
    if (RectTransform* rt = go->getComponent<RectTransform>()) return RectLayout::place(*rt, pr);
    // A plain object takes its parent's rectangle, seen from where it stands.
    Vec3 lp = go->transform().localPosition();
    return {pr.x - lp.x, pr.y - lp.y, pr.width, pr.height};
}

Rect uiScreenRect(GameObject* go) {
    if (!go) return {};
    Rect r = uiLocalRect(go);
    glm::mat4 m = go->transform().localToWorld();
    Vec2 lo{0.0f}, hi{0.0f};
    const Vec2 corners[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}};
    for (int i = 0; i < 4; ++i) {
        Vec2 p(m * Vec4(corners[i], 0.0f, 1.0f));
        lo = i ? glm::min(lo, p) : p;
        hi = i ? glm::max(hi, p) : p;
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

namespace detail {
// For the canvas's draw walk: lays out one element given its parent's rectangle, without walking up.
Rect placeUIElement(GameObject* go, const Rect& parentRect) {
    if (Canvas* c = rootCanvasOn(go)) {
        c->layout();
        return c->safeRect();
    }
    if (RectTransform* rt = go->getComponent<RectTransform>()) return RectLayout::place(*rt, parentRect);
    Vec3 lp = go->transform().localPosition();
    return {parentRect.x - lp.x, parentRect.y - lp.y, parentRect.width, parentRect.height};
}
} // namespace detail

void RectTransform::layout() const {
    uiLocalRect(gameObject());
}

Vec2 RectTransform::anchoredPosition() const {
    layout();
    return anchored_.value;
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    anchored_.value = p;
    layout();
}

Rect RectTransform::rect() const {
    return uiLocalRect(gameObject());
}

void RectTransform::setSize(Vec2 s) {
    GameObject* parent = gameObject()->parent();
    Rect pr = parent ? uiLocalRect(parent) : Rect{};
    sizeDelta = s - (anchorMax - anchorMin) * pr.size();
    layout();
}

Rect RectTransform::screenRect() const {
    return uiScreenRect(gameObject());
}

Canvas* RectTransform::canvas() const {
    for (GameObject* g = gameObject(); g; g = g->parent())
        if (Canvas* c = rootCanvasOn(g)) return c;
    return nullptr;
}

} // namespace engine
