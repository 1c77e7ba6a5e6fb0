#pragma once
// A UI picture: a sprite (or plain colour without one), optionally filled partly (health bars, timers).
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Filled };
SY_NAMED_ENUM(ImageType, "Simple", "Filled");
/// @brief How a Filled image is cut by fillAmount.
enum class FillMethod { Horizontal, Vertical, Radial360 };
SY_NAMED_ENUM(FillMethod, "Horizontal", "Vertical", "Radial360");

class Image : public Graphic {
  public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// @brief 0..1 of a Filled image shown (drawn clamped to 0..1; the stored value is left as set).
    float fillAmount = 1.0f;
    /// @brief Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3
    /// left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    /// @brief Keeps the sprite's proportions inside the rectangle when drawn.
    bool preserveAspect = false;

    /// @brief fillAmount clamped to 0..1 (1 for a Simple image).
    float visibleFill() const;
    /// @brief Sizes the element to the sprite's pixel size.
    void setNativeSize();

    static void declare(TypeBuilder<Image>& t);
};

} // namespace engine
