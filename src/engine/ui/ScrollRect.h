#pragma once
// A scroll view: dragging (or the wheel) over it moves `content` inside `viewport` (none: the scroll
// view's own rectangle), kept within the content's bounds. normalizedPosition: x 0 = left edge shown,
// 1 = right edge; y 1 = top shown, 0 = bottom (as the classic engines). Scroll bars, if set, follow and
// drive it. Add a Mask or RectMask2D to the viewport so content outside it is hidden and catches no rays.
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UIBinding.h"

namespace engine {

class ScrollRect : public Component, public PointerHandler {
  public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    /// @brief Pixels of content moved per wheel step.
    float scrollSensitivity = 30.0f;
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;
    /// @brief Called with the scroll view's object ("passSelf") after each move.
    std::vector<UIBinding> onValueChanged;

    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    /// @brief Moves the content by a screen-pixel delta, clamped to its bounds.
    void scrollBy(Vec2 pixelDelta);

    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnScroll(const PointerEventData& e) override;
    void LateUpdate() override;
    static void declare(TypeBuilder<ScrollRect>& t);

  private:
    Rect viewRect() const;    // screen
    Rect contentRect() const; // screen
    void moveContent(Vec2 screenDelta);
    void syncScrollbars();
    bool updatingBars_ = false;
};

} // namespace engine
