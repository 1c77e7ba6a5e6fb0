/*
 * Works out where the UI sits on the screen and caches it as one back-to-front list of draw items.
 * Enabled canvases enter a registry; rootCanvases sorts the outermost ones into drawing order, and
 * a depth-first walk places each element and adds an item per enabled graphic. layoutAll and
 * drawList share that walk and one change record: the first only places, the second also fills the
 * list. The interface scale and the safe-area margin are file-wide values behind scale() and
 * safeRect().
 */
#include "engine/ui/Canvas.h"

#include "engine/render/Camera.h"
#include "engine/render/HierarchyOrder.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIChanges.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace detail {
Rect placeUIElement(GameObject* go, const Rect& parentRect); // RectTransform.cpp
}

namespace {
// Allocated once and not freed, so the registry still exists if a canvas is disabled during
// program shutdown.
detail::EnabledList<Canvas>& canvases() {
    static auto* list = new detail::EnabledList<Canvas>();
    return *list;
}

Color multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
} // namespace

SY_COMPONENT(Canvas);
SY_COMPONENT(Mask);
SY_COMPONENT(RectMask2D);

void Mask::declare(TypeBuilder<Mask>& t) {
    t.field("showMaskGraphic", &Mask::showMaskGraphic);
}

void Canvas::declare(TypeBuilder<Canvas>& t) {
    t.field("renderMode", &Canvas::renderMode)
        .field("worldCamera", &Canvas::worldCamera)
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("uiScaleMode", &Canvas::uiScaleMode)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("screenMatchMode", &Canvas::screenMatchMode)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("scaleFactor", &Canvas::scaleFactor)
        .field("minimumSize", &Canvas::minimumSize);
}

namespace {
float g_interfaceScale = 1.0f;
float g_safeAreaMargin = 0.0f;
} // namespace

void Canvas::setInterfaceScale(float s) {
    // std::clamp lets a NaN through, since every comparison with it is false, and the NaN would
    // spread into each layout.
    if (!std::isfinite(s)) s = 1.0f;
    s = std::clamp(s, kMinInterfaceScale, kMaxInterfaceScale);
    g_interfaceScale = s;
}
float Canvas::interfaceScale() {
    return g_interfaceScale;
}

void Canvas::setSafeAreaMargin(float f) {
    if (!std::isfinite(f)) f = 0.0f;
    f = std::clamp(f, 0.0f, kMaxSafeAreaMargin);
    g_safeAreaMargin = f;
}
float Canvas::safeAreaMargin() {
    return g_safeAreaMargin;
}

void Canvas::OnEnable() {
    canvases().add(this);
    markChanged();
}
void Canvas::OnDisable() {
    canvases().remove(this);
    markChanged();
}

// Takes a base scale from the screen and the reference, multiplies it by the interface scale, then
// limits the growth. Constant pixel size has no such limit, and a scaleFactor of zero or less
// counts as 1.
float Canvas::scale() const {
    const float ui = g_interfaceScale;
    if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) return (scaleFactor > 0 ? scaleFactor : 1.0f) * ui;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return ui;
    float base;
    if (screenMatchMode == ScreenMatchMode::Expand) {
        // The safe area, not the whole screen, is what must hold the reference layout.
        base =
            std::min(w * (1.0f - 2.0f * g_safeAreaMargin) / referenceResolution.x, h / referenceResolution.y);
    } else {
        // Blend the two ratios in log space: at 0.5 a screen twice as wide but as high scales by sqrt(2).
        float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
        float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
        base = std::exp2(lw + (lh - lw) * m);
    }
    if (ui <= 1.0f) return base * ui;
    // A larger interface stops growing where the canvas would get fewer units than its layout needs,
    // but never gets smaller than it is at 100 %.
    Vec2 least{minimumSize.x > 0 ? minimumSize.x : referenceResolution.x,
               minimumSize.y > 0 ? minimumSize.y : referenceResolution.y};
    // The largest scale at which the least size still fits: 1920 x 1080 without margin and a least
    // size of 1280 x 720 give 1.5.
    float room = std::min(w * (1.0f - 2.0f * g_safeAreaMargin) / least.x, h / least.y);
    // With base 1 and interface scale 1.5, room 1.2 gives 1.2. Room 0.9 would shrink the canvas,
    // so the outer max lifts the result back to 1.
    return std::max(base, std::min(base * ui, room));
}

// A canvas of 1920 x 1080 units with margin 0.05 loses 96 units at each side: x -864, width 1728.
Rect Canvas::safeRect() const {
    Vec2 s = size();
    float m = s.x * g_safeAreaMargin;
    return {-s.x * 0.5f + m, -s.y * 0.5f, s.x - 2.0f * m, s.y};
}

Vec2 Canvas::size() const {
    float s = scale();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

bool Canvas::isRootCanvas() const {
    // The ancestor's enabled state is not asked, so switching off an outer canvas does not turn
    // the inner one into a root.
    for (GameObject* g = gameObject()->parent(); g; g = g->parent())
        if (g->getComponent<Canvas>()) return false;
    return true;
}

void Canvas::layout() const {
    Transform& t = gameObject()->transform();
    const float s = scale();
    const Vec3 centre{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f,
                      0.0f};
    if (!t.parent()) {
        t.setLocalPosition(centre);
        t.setLocalRotation(Quat(1, 0, 0, 0));
        t.setLocalScale(Vec3(s, s, 1.0f));
        return;
    }
    // Under a 3D parent the canvas still covers the screen: undo the parent's placement.
    Vec3 ps = t.parent()->lossyScale();
    // Dividing by the parent's scale cancels it: canvas scale 1 under a parent scaled by 2 needs a
    // local 0.5. A parent scale of zero is treated as 1 to avoid the division.
    Vec3 want{s / (ps.x != 0 ? ps.x : 1.0f), s / (ps.y != 0 ? ps.y : 1.0f), 1.0f / (ps.z != 0 ? ps.z : 1.0f)};
    // Each value is written only when it is off, so a canvas already in place leaves its Transform
    // alone. The position has a tolerance for rounding.
    if (t.localScale() != want) t.setLocalScale(want);
    if (glm::length(t.position() - centre) > 1e-3f) t.setPosition(centre);
    if (t.rotation() != Quat(1, 0, 0, 0)) t.setRotation(Quat(1, 0, 0, 0));
}

std::vector<Canvas*> Canvas::rootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : canvases().items())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    // A camera canvas whose camera is missing or inactive gives null here and so sorts with the
    // overlays.
    auto cameraOf = [](const Canvas* c) -> Camera* {
        if (c->renderMode != CanvasRenderMode::ScreenSpaceCamera) return nullptr;
        Camera* cam = c->worldCamera.get();
        return cam && cam->isActiveAndEnabled() ? cam : nullptr;
    };
    std::stable_sort(out.begin(), out.end(), [&](Canvas* a, Canvas* b) {
        Camera* ca = cameraOf(a);
        Camera* cb = cameraOf(b);
        // Camera canvases are drawn inside their camera's pass, so before every overlay canvas.
        if ((ca != nullptr) != (cb != nullptr)) return ca != nullptr;
        // Depth outranks sortingOrder: order 5 on a camera of depth 0 comes before order 0 on a
        // camera of depth 1.
        if (ca && cb && ca->depth != cb->depth) return ca->depth < cb->depth;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return detail::hierarchyBefore(a->gameObject(), b->gameObject());
    });
    return out;
}

namespace {

struct Walk {
    std::vector<UIDrawItem>* out; // none: lay out only
    const Canvas* canvas;
    detail::UIChanges& changes;

    // Passed down by value, so what an object changes reaches its subtree but not its siblings.
    struct State {
        Rect clip;
        float alpha = 1;
        bool blocks = true;
    };

    void visit(GameObject* go, const Rect& parentRect, State st) {
        if (!go->activeInHierarchy()) {
            changes.note(go); // its activation must show
            return;
        }
        Rect local = detail::placeUIElement(go, parentRect);
        // Noted after placing, so the record sees the values this layout wrote.
        changes.note(go);
        if (!out) {
            for (GameObject* child : go->transform().children())
                visit(child, local, st);
            return;
        }
        bool screenDone = false;
        Rect screen;
        // Computed on first use and kept for this object, as several graphics and the mask may ask
        // for it.
        auto screenRect = [&]() -> const Rect& {
            if (!screenDone) {
                screen = uiScreenRect(go);
                screenDone = true;
            }
            return screen;
        };
        // Under a parent alpha of 0.5, a group with 0.5 gives 0.25; with ignoreParentGroups it
        // gives 0.5.
        for (CanvasGroup* g : go->getComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (g->ignoreParentGroups) {
                st.alpha = g->alpha;
                st.blocks = g->blocksRaycasts;
            } else {
                st.alpha *= g->alpha;
                st.blocks = st.blocks && g->blocksRaycasts;
            }
        }
        const Mask* mask = go->getComponent<Mask>();
        const RectMask2D* rectMask = go->getComponent<RectMask2D>();
        if (mask && !mask->enabled()) mask = nullptr;
        if (rectMask && !rectMask->enabled()) rectMask = nullptr;
        for (Graphic* g : go->getComponents<Graphic>()) {
            if (!g->enabled()) continue;
            UIDrawItem item;
            item.graphic = g;
            item.object = go;
            item.canvas = canvas;
            item.rect = screenRect();
            // This is the clip before the object's own mask narrows it: a mask cuts its
            // descendants, not its own graphic.
            item.clip = st.clip;
            Color c = multiply(g->color, g->tintColor);
            c.a *= st.alpha;
            item.color = c;
            item.visible = !(mask && !mask->showMaskGraphic);
            item.catchesRays = g->raycastTarget && st.blocks && item.clip.width > 0 && item.clip.height > 0;
            out->push_back(item);
        }
        // Nested masks narrow each other. Both mask types clip alike here, to the object's screen
        // rectangle.
        if (mask || rectMask) st.clip = Rect::intersect(st.clip, screenRect());
        for (GameObject* child : go->transform().children())
            visit(child, local, st);
    }
};

} // namespace

namespace {
struct DrawCache {
    std::vector<UIDrawItem> items;
    bool itemsCurrent = false;
    detail::UIChanges changes;
};
DrawCache& drawCache() {
    static auto* c = new DrawCache();
    return *c;
}

void walkCanvases(std::vector<UIDrawItem>* out) {
    detail::UIChanges& changes = drawCache().changes;
    changes.begin();
    const Rect screen{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    for (Canvas* c : Canvas::rootCanvases()) {
        Walk w{out, c, changes};
        Walk::State st;
        st.clip = screen;
        // Groups above the canvas (in a 3D parent) still count.
        GameObject* p = c->gameObject()->parent();
        if (p) {
            st.alpha = CanvasGroup::groupAlpha(p);
            st.blocks = CanvasGroup::groupsBlockRaycasts(p);
        }
        w.visit(c->gameObject(), Rect{}, st);
    }
    changes.end();
}
} // namespace

// The reference is to the cached vector itself. A later call may clear and refill it, so do not
// hold it across UI changes.
const std::vector<UIDrawItem>& Canvas::drawList() {
    DrawCache& k = drawCache();
    if (k.itemsCurrent && !k.changes.changed()) return k.items;
    k.items.clear();
    walkCanvases(&k.items);
    k.itemsCurrent = true;
    return k.items;
}

void Canvas::layoutAll() {
    DrawCache& k = drawCache();
    if (!k.changes.changed()) return;
    walkCanvases(nullptr);
    // The walk has brought the change record up to date, so changed() alone would no longer tell
    // drawList that its items are old.
    k.itemsCurrent = false;
}

void Canvas::markChanged() {
    drawCache().changes.invalidate();
}

} // namespace engine
