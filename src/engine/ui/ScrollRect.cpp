/*
 * Scrolls by shifting the content's Transform in screen pixels. Drags, the wheel, scrollBy and
 * setNormalizedPosition end in moveContent, which limits the move, updates the scroll bars and
 * calls the onValueChanged bindings. LateUpdate compares the bars with the current position and
 * either scrolls to them or updates them. The scroll position is not stored: it is worked out from
 * the view and content rectangles when needed.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

namespace engine {

SY_COMPONENT(ScrollRect);

void ScrollRect::declare(TypeBuilder<ScrollRect>& t) {
    t.field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
        .field("verticalScrollbar", &ScrollRect::verticalScrollbar)
        .field("onValueChanged", &ScrollRect::onValueChanged);
}

Rect ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v->screenRect();
    return uiScreenRect(gameObject());
}

Rect ScrollRect::contentRect() const {
    RectTransform* c = content.get();
    return c ? c->screenRect() : Rect{};
}

namespace {
// Where the content's near edge may go: it keeps covering the view; a content smaller than the view
// stays at the view's start (left, top).
float clampEdge(float contentStart, float contentLen, float viewStart, float viewLen) {
    // Content shorter than the view would turn the range below around, and std::clamp needs its
    // low bound first.
    if (contentLen <= viewLen) return viewStart;
    // With the view at 0, 100 long, and content 300 long, the edge stays within -200 to 0: -250
    // becomes -200.
    return std::clamp(contentStart, viewStart + viewLen - contentLen, viewStart);
}
} // namespace

void ScrollRect::moveContent(Vec2 delta) {
    RectTransform* c = content.get();
    if (!c) return;
    // Measuring the content also lays it out, so the layout after the move can tell that the
    // Transform has changed since.
    Rect view = viewRect(), cont = contentRect();
    Vec2 target{cont.x + (horizontal ? delta.x : 0.0f), cont.y + (vertical ? delta.y : 0.0f)};
    target.x = horizontal ? clampEdge(target.x, cont.width, view.x, view.width) : cont.x;
    target.y = vertical ? clampEdge(target.y, cont.height, view.y, view.height) : cont.y;
    Vec2 move = target - Vec2(cont.x, cont.y);
    // Content already at its bound does not move, and the bindings are not called.
    if (move == Vec2(0.0f)) return;
    Transform& t = c->gameObject()->transform();
    t.setPosition(t.position() + Vec3(move, 0.0f));
    // Takes the anchored position from the moved Transform; setting the Transform alone would
    // leave the two out of step until the next layout.
    c->layout();
    syncScrollbars();
    invokeBindings(onValueChanged, gameObject());
}

void ScrollRect::scrollBy(Vec2 pixelDelta) {
    moveContent(pixelDelta);
}

Vec2 ScrollRect::normalizedPosition() const {
    Rect view = viewRect(), cont = contentRect();
    Vec2 n{0.0f, 1.0f};
    if (cont.width > view.width) n.x = std::clamp((view.x - cont.x) / (cont.width - view.width), 0.0f, 1.0f);
    // Flipped because screen y grows down: content 300 high in a view 100 high, its top 50 above
    // the view's, gives 1 - 50/200 = 0.75.
    if (cont.height > view.height)
        n.y = 1.0f - std::clamp((view.y - cont.y) / (cont.height - view.height), 0.0f, 1.0f);
    return n;
}

// The inverse of normalizedPosition: y 0.75 with 200 pixels of overflow puts the content's top 50
// above the view's. An axis that is switched off stays put, since moveContent ignores its delta.
void ScrollRect::setNormalizedPosition(Vec2 p) {
    Rect view = viewRect(), cont = contentRect();
    Vec2 target{view.x - std::clamp(p.x, 0.0f, 1.0f) * std::max(0.0f, cont.width - view.width),
                view.y - (1.0f - std::clamp(p.y, 0.0f, 1.0f)) * std::max(0.0f, cont.height - view.height)};
    moveContent(target - Vec2(cont.x, cont.y));
}

void ScrollRect::syncScrollbars() {
    if (updatingBars_) return;
    updatingBars_ = true;
    Rect view = viewRect(), cont = contentRect();
    Vec2 n = normalizedPosition();
    if (Scrollbar* h = horizontalScrollbar.get()) {
        // The size goes first because setValueWithoutNotify places the handle with it.
        h->size = cont.width > 0 ? std::clamp(view.width / cont.width, 0.0f, 1.0f) : 1.0f;
        h->setValueWithoutNotify(h->minValue + n.x * (h->maxValue - h->minValue));
    }
    if (Scrollbar* v = verticalScrollbar.get()) {
        v->size = cont.height > 0 ? std::clamp(view.height / cont.height, 0.0f, 1.0f) : 1.0f;
        v->setValueWithoutNotify(v->minValue + n.y * (v->maxValue - v->minValue));
    }
    updatingBars_ = false;
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {}
void ScrollRect::OnDrag(const PointerEventData& e) {
    moveContent(e.delta);
}
void ScrollRect::OnEndDrag(const PointerEventData&) {}

void ScrollRect::OnScroll(const PointerEventData& e) {
    // The wheel turned away from the user shows what lies above: the content moves down.
    Vec2 d = vertical ? Vec2(-e.scrollDelta.x, e.scrollDelta.y) : Vec2(e.scrollDelta.y, 0.0f);
    moveContent(d * scrollSensitivity);
}

void ScrollRect::LateUpdate() {
    // Scroll bars drive the view: a bar moved since the last frame (by the pointer or a script) wins.
    Vec2 n = normalizedPosition();
    Vec2 want = n;
    auto fraction = [](const Scrollbar* b) {
        return b->maxValue == b->minValue ? 0.0f : (b->value() - b->minValue) / (b->maxValue - b->minValue);
    };
    if (Scrollbar* h = horizontalScrollbar.get()) want.x = fraction(h);
    if (Scrollbar* v = verticalScrollbar.get()) want.y = fraction(v);
    // The tolerance keeps rounding in the fraction and back from counting as a moved bar.
    if (glm::length(want - n) > 1e-4f)
        setNormalizedPosition(want);
    else
        syncScrollbars();
}

} // namespace engine
