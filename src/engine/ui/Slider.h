#pragma once
// Sliders and (in Scrollbar.h) scroll bars: a value between minValue and maxValue that the pointer
// sets by pressing or dragging along the widget. A change of value calls the onValueChanged bindings
// (see UIBinding.h; "passValue" gives the new value as a float, "passSelf" the widget's object) and the
// listeners added in code; setting the value it already has calls nothing.
//
// The track is the parent rectangle of handleRect if there is one, else the widget's own rectangle.
// The widget moves its handle and fill to the value: handleRect's anchors (min and max) go to the
// value's fraction along the direction, fillRect's anchorMax (anchorMin for reversed directions).
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIBinding.h"

#include <functional>

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
SY_NAMED_ENUM(SliderDirection, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom");

/// @brief What Slider and Scrollbar share.
class RangeControl : public Selectable {
  public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> handleRect;
    std::vector<UIBinding> onValueChanged;
    std::vector<std::function<void(float)>> valueChangedListeners;

    float value() const { return value_; }
    /// @brief Clamps (and rounds with wholeNumbers), moves the handle, and notifies if the value changed.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    /// @brief The value as a fraction 0..1 between minValue and maxValue.
    float normalizedValue() const;
    void setNormalizedValue(float f);
    void addValueChangedListener(std::function<void(float)> f) {
        valueChangedListeners.push_back(std::move(f));
    }
    /// @brief Places handle (and fill) for the current value; done on every change.
    virtual void updateVisuals();
    /// @brief The value a pointer at this screen point picks on the track.
    virtual float valueAtPoint(Vec2 pixel) const;

    void OnPointerDown(const PointerEventData& e) override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    bool useDragThreshold() const override { return false; }
    void Start() override;

  protected:
    template <typename T> static void declareRange(TypeBuilder<T>& t) {
        declareSelectable(t);
        t.template field<float>("minValue", &RangeControl::minValue)
            .template field<float>("maxValue", &RangeControl::maxValue)
            .template field<bool>("wholeNumbers", &RangeControl::wholeNumbers)
            .template field<SliderDirection>("direction", &RangeControl::direction)
            .template field<float>("value", &RangeControl::value_)
            .template field<Ref<RectTransform>>("handleRect", &RangeControl::handleRect)
            .template field<std::vector<UIBinding>>("onValueChanged", &RangeControl::onValueChanged);
        t.handler("setValue", &RangeControl::setValue);
    }
    float clampValue(float v) const;
    /// @brief The track's screen rectangle.
    Rect trackRect() const;
    bool horizontal() const {
        return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    }
    bool reversed() const {
        return direction == SliderDirection::RightToLeft || direction == SliderDirection::BottomToTop;
    }
    float value_ = 0.0f;
};

class Slider : public RangeControl {
  public:
    Ref<RectTransform> fillRect;

    void updateVisuals() override;
    static void declare(TypeBuilder<Slider>& t);
};

} // namespace engine
