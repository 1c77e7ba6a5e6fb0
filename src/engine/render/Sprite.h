#pragma once
// A sprite: an area of a texture with a name. A ".png" resource loads as a Texture2D or as a Sprite
// covering the whole picture; both share the same texture object.
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Sprite : public Asset {
  public:
    /// @brief A sprite over `rect` (pixels of the texture, origin top-left); a zero-size rect means the
    /// whole texture. The name defaults to the texture's.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture2D> texture, Rect rect = {},
                                          Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);

    std::shared_ptr<Texture2D> texture;
    /// @brief The area in texture pixels when the sprite was made (origin top-left). It gives the
    /// sprite's size in the world (rect size / pixelsPerUnit) and in "set native size".
    Rect rect;
    /// @brief The same area as fractions of the texture (x, y, width, height; origin top-left): what is
    /// drawn. Kept in fractions so a resized texture still shows the whole picture.
    Rect uvRect{0, 0, 1, 1};
    /// @brief Point of the sprite placed on its object's position, 0..1 from the top-left.
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;

    /// @brief Size in world units (rect size / pixelsPerUnit).
    Vec2 worldSize() const { return rect.size() / pixelsPerUnit; }
};

} // namespace engine
