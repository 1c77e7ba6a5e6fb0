#pragma once
// Base of what the UI draws (Image, RawImage, Text): a colour and whether it catches pointer rays.
#include "engine/core/Object.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
  public:
    Color color{1, 1, 1, 1};
    /// @brief Catches pointer rays over its rectangle (see EventSystem.h).
    bool raycastTarget = true;
    /// @brief Multiplied with color when drawn; buttons set it for their pressed/highlighted/disabled look,
    /// toggles fade their check mark with its alpha.
    Color tintColor{1, 1, 1, 1};

    RectTransform* rectTransform() const;
    /// @brief Screen pixels, origin top-left.
    Rect screenRect() const;
    Canvas* canvas() const;

  protected:
    template <typename T> static void declareGraphic(TypeBuilder<T>& t) {
        t.template field<Color>("color", &Graphic::color)
            .template field<bool>("raycastTarget", &Graphic::raycastTarget);
    }
};

} // namespace engine
