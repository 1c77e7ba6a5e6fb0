#pragma once
// Placement of UI elements. The UI's world space is the screen: pixels, origin at the top-left corner,
// x to the right, y DOWN. A UI object's Transform position is its pivot on the screen, so game code
// may move UI elements through the Transform (setPosition(Vec3(pointer, 0))) or through the anchored
// position; the two are kept in step.
//
// Rectangles inside a parent (units of the parent's local space; a canvas's local unit is one
// reference pixel, see Canvas.h):
//   anchorMin, anchorMax  fractions of the parent's rectangle, (0, 0) = its TOP-left corner, (1, 1)
//                         its bottom-right; equal anchors pin a point, different ones stretch
//   sizeDelta             the element's size minus the distance between its anchors (with equal
//                         anchors: simply its size)
//   pivot                 point of the element's own rectangle, fractions from its top-left
//   anchoredPosition      the pivot's offset from the anchor point (anchors interpolated by the pivot),
//                         +y down
// The element's rectangle: size = (anchorMax - anchorMin) x parent size + sizeDelta; its pivot sits at
// parent.min + lerp(anchorMin, anchorMax, pivot) x parent size + anchoredPosition, which becomes the
// Transform's localPosition (relative to the parent's pivot). The Transform's scale and the parents'
// scales apply on top. An object with no RectTransform under a canvas takes its parent's rectangle.
//
// Scene files place UI objects with these fields; the object's "position" is replaced by the layout.
#include "engine/core/Object.h"
#include "engine/render/RenderTypes.h"

namespace engine {

namespace detail {
/// @brief The anchored position with what keeps it in step with the Transform (copied by Instantiate).
struct AnchoredPosition {
    Vec2 value{0.0f};
    bool synced = false;
    Vec2 lastValue{0.0f};
    Vec2 lastLocal{0.0f};
};
} // namespace detail

template <> struct FieldTraits<detail::AnchoredPosition> {
    static Json toJson(const detail::AnchoredPosition& a, DumpContext& ctx) {
        return FieldTraits<Vec2>::toJson(a.value, ctx);
    }
    static void fromJson(detail::AnchoredPosition& a, const Json& j, LoadContext& ctx) {
        FieldTraits<Vec2>::fromJson(a.value, j, ctx);
        a.synced = false;
    }
    static void clone(detail::AnchoredPosition& d, const detail::AnchoredPosition& s, const CloneContext&) {
        d = s;
    }
};

class Canvas;

class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100.0f, 100.0f};

    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);
    /// @brief The anchored position as last set or laid out, without laying out first.
    Vec2 anchoredPositionAsSet() const { return anchored_.value; }
    /// @brief The element's rectangle in its own local space, relative to its pivot (x, y = -pivot x size).
    Rect rect() const;
    /// @brief Width and height in local units.
    Vec2 size() const { return rect().size(); }
    /// @brief Sets sizeDelta so that the rectangle gets this size with the current anchors.
    void setSize(Vec2 size);
    /// @brief The element's rectangle on the screen in pixels (origin top-left); with rotation, the box
    /// around it.
    Rect screenRect() const;
    /// @brief Places the Transform from the anchored position (or takes the anchored position from a
    /// Transform that game code moved), parents first. The engine does it before routing pointer
    /// events and after LateUpdate; every query above does it too.
    void layout() const;
    /// @brief The root canvas this element is drawn in; nullptr outside any canvas.
    Canvas* canvas() const;

    static void declare(TypeBuilder<RectTransform>& t);

  private:
    friend struct RectLayout;
    mutable detail::AnchoredPosition anchored_;
};

/// @brief Rectangle of any object under a canvas (its RectTransform's, or its parent's); local space.
Rect uiLocalRect(GameObject* go);
/// @brief Screen rectangle of any object under a canvas.
Rect uiScreenRect(GameObject* go);

} // namespace engine
