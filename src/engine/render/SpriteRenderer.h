#pragma once
// Draws a sprite at its object, in the object's XY plane facing -Z (towards a camera looking along +Z).
// Size: the sprite's rect in pixels / pixelsPerUnit, times the object's scale.
#include "engine/core/Object.h"
#include "engine/render/Sprite.h"

#include <vector>

namespace engine {

class SpriteRenderer : public Component {
  public:
    std::shared_ptr<Sprite> sprite;
    /// @brief Tint multiplied with the picture; alpha fades it.
    Color color{1, 1, 1, 1};
    bool flipX = false;
    bool flipY = false;
    /// @brief Among sprites, higher draws later (on top); ties keep hierarchy order.
    int sortingOrder = 0;

    /// @brief Enabled sprite renderers on active objects, in the order they were enabled.
    static std::vector<SpriteRenderer*> all();

    void OnEnable() override;
    void OnDisable() override;
    static void declare(TypeBuilder<SpriteRenderer>& t);
};

} // namespace engine
