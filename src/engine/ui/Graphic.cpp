/*
 * Holds the shared lookups of drawn UI elements and the field registration of Image, RawImage and
 * Text. Each declare registers the common fields through declareGraphic first and then its own;
 * tintColor is not registered, as it is set at run time.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace engine {

SY_COMPONENT(Image);
SY_COMPONENT(RawImage);
SY_COMPONENT(Text);

RectTransform* Graphic::rectTransform() const {
    return gameObject()->getComponent<RectTransform>();
}
Rect Graphic::screenRect() const {
    return uiScreenRect(gameObject());
}

// Without a RectTransform of its own, the object takes the canvas of the nearest ancestor that has
// one; the search ends there, even if that canvas is null.
Canvas* Graphic::canvas() const {
    if (RectTransform* rt = rectTransform()) return rt->canvas();
    for (GameObject* g = gameObject(); g; g = g->parent())
        if (RectTransform* r = g->getComponent<RectTransform>()) return r->canvas();
    return nullptr;
}

void Image::declare(TypeBuilder<Image>& t) {
    declareGraphic(t);
    t.field("sprite", &Image::sprite)
        .field("type", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .field("fillAmount", &Image::fillAmount)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("preserveAspect", &Image::preserveAspect);
}

// Filled with fillAmount 1.4 gives 1, while Simple with 0.3 also gives 1 because the amount is
// ignored.
float Image::visibleFill() const {
    return type == ImageType::Filled ? std::clamp(fillAmount, 0.0f, 1.0f) : 1.0f;
}

void Image::setNativeSize() {
    if (!sprite) return;
    if (RectTransform* rt = rectTransform()) {
        // With both anchors at one point no stretched span adds to the size, so sizeDelta alone
        // decides it.
        rt->anchorMax = rt->anchorMin;
        rt->sizeDelta = sprite->rect.size();
    }
}

void RawImage::declare(TypeBuilder<RawImage>& t) {
    declareGraphic(t);
    t.field("texture", &RawImage::texture).field("uvRect", &RawImage::uvRect);
}

void Text::declare(TypeBuilder<Text>& t) {
    declareGraphic(t);
    t.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("fontStyle", &Text::fontStyle)
        .field("font", &Text::font)
        .field("resizeTextForBestFit", &Text::resizeTextForBestFit)
        .field("resizeTextMinSize", &Text::resizeTextMinSize);
}

} // namespace engine
