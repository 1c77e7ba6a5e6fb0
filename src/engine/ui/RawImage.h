#pragma once
// A UI element showing a texture directly (thumbnails loaded at run time).
#include "engine/render/Texture2D.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RawImage : public Graphic {
  public:
    std::shared_ptr<Texture2D> texture;
    /// @brief Part of the texture shown: x, y, width, height as fractions, origin top-left.
    Vec4 uvRect{0, 0, 1, 1};

    static void declare(TypeBuilder<RawImage>& t);
};

} // namespace engine
