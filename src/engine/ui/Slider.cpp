/*
 * Keeps a value in its range and converts between it, a fraction of the range and a place on the
 * track. Pointer input goes through valueAtPoint to setValue, which stores the value, moves the
 * visuals and then notifies. Slider and Scrollbar share that path; Scrollbar replaces both
 * conversions because its handle has a length. The visuals are changed through anchors only, so
 * the handle and fill move at the next layout.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Engine.h"
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

namespace engine {

SY_COMPONENT(Slider);
SY_COMPONENT(Scrollbar);

float RangeControl::clampValue(float v) const {
    // minValue may be above maxValue, which makes the value fall along the track; std::clamp still
    // needs the bounds in order.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN would pass through std::clamp and, being unequal to itself, count as a change on each
    // setValue.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float RangeControl::normalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void RangeControl::setNormalizedValue(float f) {
    setValue(minValue + std::clamp(f, 0.0f, 1.0f) * (maxValue - minValue));
}

// Clamps but does not snap to a scroll bar's steps, so a bar that follows a scroll view can rest
// between them.
void RangeControl::setValueWithoutNotify(float v) {
    value_ = clampValue(v);
    updateVisuals();
}

void RangeControl::setValue(float v) {
    float nv = clampValue(v);
    if (auto* bar = dynamic_cast<Scrollbar*>(this); bar && bar->numberOfSteps > 1 && maxValue != minValue) {
        float n = (nv - minValue) / (maxValue - minValue);
        float steps = static_cast<float>(bar->numberOfSteps - 1);
        // With 5 steps over 0 to 1, 0.6 becomes round(2.4) / 4 = 0.5.
        nv = minValue + std::round(n * steps) / steps * (maxValue - minValue);
    }
    // Also ends the recursion when a listener sets the same value again. The visuals are still
    // refreshed, as the range or direction may have changed.
    if (nv == value_) {
        updateVisuals();
        return;
    }
    value_ = nv;
    updateVisuals();
    invokeBindings(onValueChanged, gameObject(), Value(value_));
    // Iterates over a copy, so a listener may add others during the calls; those are first called
    // at the next change.
    auto listeners = valueChangedListeners;
    for (auto& f : listeners)
        Engine::get().guard(this, "onValueChanged listener", [&] { f(value_); });
}

Rect RangeControl::trackRect() const {
    if (RectTransform* h = handleRect.get())
        if (GameObject* p = h->gameObject()->parent()) return uiScreenRect(p);
    return uiScreenRect(gameObject());
}

namespace {
// Fraction 0..1 of the pointer along the track, from the end where the value is lowest.
float alongTrack(const Rect& r, Vec2 p, SliderDirection d) {
    bool horizontal = d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft;
    float len = horizontal ? r.width : r.height;
    if (len <= 0) return 0.0f;
    // A pointer beyond an end counts as at that end. On a track from x 100, 200 wide, x 150 gives
    // 0.25, or 0.75 for RightToLeft.
    float t = std::clamp(horizontal ? (p.x - r.x) / len : (p.y - r.y) / len, 0.0f, 1.0f);
    // Screen y grows downwards: "bottom to top" starts at the far end.
    return d == SliderDirection::RightToLeft || d == SliderDirection::BottomToTop ? 1.0f - t : t;
}
// The anchor coordinate (0..1 of the parent, y down) of a fraction along the direction.
float anchorOf(float n, SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::BottomToTop ? 1.0f - n : n;
}
} // namespace

float RangeControl::valueAtPoint(Vec2 pixel) const {
    return minValue + alongTrack(trackRect(), pixel, direction) * (maxValue - minValue);
}

void RangeControl::updateVisuals() {
    RectTransform* h = handleRect.get();
    if (!h) return;
    int axis = horizontal() ? 0 : 1;
    float a = anchorOf(normalizedValue(), direction);
    // Equal anchors pin the handle to one point of the track; the other axis keeps its anchors.
    h->anchorMin[axis] = a;
    h->anchorMax[axis] = a;
}

void RangeControl::OnPointerDown(const PointerEventData& e) {
    // The press is recorded even when the widget is not interactable; only the value change is
    // held back.
    Selectable::OnPointerDown(e);
    if (isInteractable()) setValue(valueAtPoint(e.position));
}

void RangeControl::OnBeginDrag(const PointerEventData&) {}

void RangeControl::OnDrag(const PointerEventData& e) {
    if (isInteractable()) setValue(valueAtPoint(e.position));
}

void RangeControl::Start() {
    // Loading writes value_ directly, so it is clamped and shown here, without notifying.
    setValueWithoutNotify(value_);
}

void Slider::declare(TypeBuilder<Slider>& t) {
    declareRange(t);
    t.field("fillRect", &Slider::fillRect);
}

void Slider::updateVisuals() {
    RangeControl::updateVisuals();
    RectTransform* f = fillRect.get();
    if (!f) return;
    int axis = horizontal() ? 0 : 1;
    float n = normalizedValue();
    if (reversed()) {
        // The fill grows from the end with the lowest value: BottomToTop at 0.25 covers 0.75 to 1,
        // the bottom quarter.
        f->anchorMin[axis] = 1.0f - n;
        f->anchorMax[axis] = 1.0f;
    } else {
        f->anchorMin[axis] = 0.0f;
        f->anchorMax[axis] = n;
    }
}

void Scrollbar::declare(TypeBuilder<Scrollbar>& t) {
    declareRange(t);
    t.field("size", &Scrollbar::size).field("numberOfSteps", &Scrollbar::numberOfSteps);
}

void Scrollbar::updateVisuals() {
    RectTransform* h = handleRect.get();
    if (!h) return;
    int axis = horizontal() ? 0 : 1;
    float s = std::clamp(size, 0.0f, 1.0f);
    // The handle travels only the part of the track it does not cover: size 0.2 at fraction 0.5
    // spans 0.4 to 0.6.
    float start = normalizedValue() * (1.0f - s);
    if (reversed()) {
        h->anchorMax[axis] = 1.0f - start;
        h->anchorMin[axis] = 1.0f - start - s;
    } else {
        h->anchorMin[axis] = start;
        h->anchorMax[axis] = start + s;
    }
}

// The inverse of updateVisuals: with size 0.2, a pointer at 0.3 of the track gives (0.3 - 0.1) /
// 0.8 = 0.25. A handle that fills the track has no travel to divide by and gives minValue.
float Scrollbar::valueAtPoint(Vec2 pixel) const {
    float s = std::clamp(size, 0.0f, 1.0f);
    float t = alongTrack(trackRect(), pixel, direction);
    // The pointer holds the middle of the handle.
    float n = s >= 1.0f ? 0.0f : std::clamp((t - s * 0.5f) / (1.0f - s), 0.0f, 1.0f);
    return minValue + n * (maxValue - minValue);
}

} // namespace engine
