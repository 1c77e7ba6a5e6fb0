#pragma once
// Pictures in memory: RGBA8 pixels, rows from the top. Loaded from ".png" resources, made at run time
// (thumbnails, screen captures) or decoded from PNG bytes read from the data folder.
#include "engine/core/Fields.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

/// @brief An RGBA8 picture. The renderer uploads it again whenever revision() changes.
class Texture2D : public Asset {
  public:
    /// @brief A new picture of w x h pixels, all of one colour (transparent black by default).
    static std::shared_ptr<Texture2D> create(int width, int height, Color fill = {0, 0, 0, 0});
    /// @brief Decodes PNG bytes (any PNG colour type becomes RGBA8); nullptr if they are not a readable PNG.
    static std::shared_ptr<Texture2D> decodePNG(const std::vector<uint8_t>& bytes);
    /// @brief Width and height from a PNG's header, without decoding its pixels; none if it is no PNG.
    static std::optional<std::pair<int, int>> pngSize(const std::vector<uint8_t>& bytes);

    int width() const { return width_; }
    int height() const { return height_; }
    /// @brief width x height x 4 bytes: R, G, B, A of each pixel, row by row from the top row.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    /// @brief Changes every time the pixels or the size change.
    uint64_t revision() const { return revision_; }

    /// @brief Colour of a pixel; (0, 0) is the top-left pixel. Outside the picture: transparent black.
    Color getPixel(int x, int y) const;
    /// @brief Sets one pixel; ignored outside the picture.
    void setPixel(int x, int y, Color c);
    /// @brief Replaces all pixels; false (and nothing changed) when the byte count is not width x height x 4.
    bool setPixels(const std::vector<uint8_t>& rgba);
    /// @brief Fills the picture with one colour.
    void fill(Color c);
    /// @brief Changes the size, scaling the picture to the new size (bilinear), so whatever shows the
    /// texture keeps showing the same picture. Sizes below 1 are refused (returns false).
    bool resize(int width, int height);
    /// @brief Replaces size and pixels with a decoded PNG; false (nothing changed) if the bytes are not a
    /// PNG.
    bool loadImage(const std::vector<uint8_t>& pngBytes);
    /// @brief The picture as PNG file bytes (RGBA, 8 bits per channel).
    std::vector<uint8_t> encodePNG() const;

  private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t revision_ = 1;
};

} // namespace engine
