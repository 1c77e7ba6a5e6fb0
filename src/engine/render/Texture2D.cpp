/*
 * Stores pictures as 8-bit RGBA, four bytes a pixel with the top row first, and converts them to
 * and from PNG through libpng's simplified API. Successful edits raise revision_, so a holder can
 * tell that the contents changed by comparing numbers. Sprites refer to a texture and keep their
 * area as fractions of it, which is why a texture can be resized or reloaded under them. Loaders
 * for both types are registered during static initialisation.
 */
#include "engine/render/Texture2D.h"

#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

// A PNG header may claim any size; refuse pictures that could not be meant for this game
// (a damaged thumbnail must not make us allocate gigabytes).
constexpr long long kMaxPixels = 8192LL * 8192LL;

// Clamps, then rounds to the nearest step: 0.5 becomes 128 and 1.7 becomes 255. Reading 128 back
// gives about 0.502, so a colour may shift slightly when stored, while a byte survives the round
// trip through toFloat().
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
float toFloat(uint8_t b) {
    return static_cast<float>(b) / 255.0f;
}

std::vector<uint8_t> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

std::shared_ptr<Texture2D> Texture2D::create(int width, int height, Color fill) {
    // The product is taken in long long, since 100000 x 100000 would overflow an int. The limit is
    // on the area, not on each side. Callers must expect null.
    if (width < 1 || height < 1 || static_cast<long long>(width) * height > kMaxPixels) return nullptr;
    auto t = std::make_shared<Texture2D>();
    t->width_ = width;
    t->height_ = height;
    t->pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    t->fill(fill);
    return t;
}

Color Texture2D::getPixel(int x, int y) const {
    // Reading outside the picture gives transparent black; setPixel() ignores such a position and
    // leaves the revision alone.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // Rows follow one another without padding: in a texture 10 wide, pixel (3, 2) starts at byte
    // (2 * 10 + 3) * 4 = 92.
    const uint8_t* p =
        &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return {toFloat(p[0]), toFloat(p[1]), toFloat(p[2]), toFloat(p[3])};
}

void Texture2D::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p =
        &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
    // Counts every single call; setPixels() replaces the whole picture for one step.
    ++revision_;
}

bool Texture2D::setPixels(const std::vector<uint8_t>& rgba) {
    // The byte count must match the current size exactly, 16 for a 2 x 2 texture; this method
    // cannot change the dimensions.
    if (rgba.size() != pixels_.size()) return false;
    pixels_ = rgba;
    ++revision_;
    return true;
}

void Texture2D::fill(Color c) {
    const uint8_t px[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4)
        std::copy(px, px + 4, pixels_.begin() + static_cast<long>(i));
    ++revision_;
}

bool Texture2D::resize(int width, int height) {
    if (width < 1 || height < 1 || static_cast<long long>(width) * height > kMaxPixels) return false;
    // Asking for the current size succeeds without touching the pixels or the revision.
    if (width == width_ && height == height_) return true;
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    // An empty texture has nothing to sample, so the new picture stays transparent black.
    if (width_ > 0 && height_ > 0) {
        // Bilinear sampling at pixel centres, so that whatever shows this texture keeps its picture.
        const float sx = static_cast<float>(width_) / static_cast<float>(width);
        const float sy = static_cast<float>(height_) / static_cast<float>(height);
        // Repeats the edge pixels for positions outside the picture. The sampling below needs
        // this, as x0 can be -1 and x0 + 1 can equal width_.
        auto at = [&](int x, int y, int ch) {
            x = std::clamp(x, 0, width_ - 1);
            y = std::clamp(y, 0, height_ - 1);
            return static_cast<float>(
                pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4 +
                        static_cast<size_t>(ch)]);
        };
        for (int y = 0; y < height; ++y) {
            // Maps the centre of a new row to the old rows. Going from 2 rows to 4, sy is 0.5 and
            // row 1 gives 1.5 * 0.5 - 0.5 = 0.25: three quarters of old row 0 and a quarter of old
            // row 1.
            float fy = (static_cast<float>(y) + 0.5f) * sy - 0.5f;
            // Row 0 of that example gives -0.25. floor() makes it -1 with a weight of 0.75,
            // whereas a plain cast would give 0 and a negative weight.
            int y0 = static_cast<int>(std::floor(fy));
            float ty = fy - static_cast<float>(y0);
            for (int x = 0; x < width; ++x) {
                float fx = (static_cast<float>(x) + 0.5f) * sx - 0.5f;
                int x0 = static_cast<int>(std::floor(fx));
                float tx = fx - static_cast<float>(x0);
                for (int ch = 0; ch < 4; ++ch) {
                    // Blends along x in the two neighbouring rows first, then between the rows
                    // along y.
                    float top = at(x0, y0, ch) * (1 - tx) + at(x0 + 1, y0, ch) * tx;
                    float bottom = at(x0, y0 + 1, ch) * (1 - tx) + at(x0 + 1, y0 + 1, ch) * tx;
                    float v = top * (1 - ty) + bottom * ty;
                    out[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 +
                        static_cast<size_t>(ch)] =
                        static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
                }
            }
        }
    }
    // Replaced only now, because the sampling above reads the old size and pixels.
    width_ = width;
    height_ = height;
    pixels_ = std::move(out);
    ++revision_;
    return true;
}

// Returns null for data that is not a PNG, is damaged or is too large. Each exit after the read
// has begun calls png_image_free() to release what libpng holds.
std::shared_ptr<Texture2D> Texture2D::decodePNG(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return nullptr;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
        png_image_free(&img);
        return nullptr;
    }
    // Only the header has been read at this point, so a tiny file that claims a huge size is
    // turned away before the pixel buffer is allocated.
    if (img.width < 1 || img.height < 1 || static_cast<long long>(img.width) * img.height > kMaxPixels) {
        png_image_free(&img);
        return nullptr;
    }
    // Makes libpng convert grey, palette and 16-bit pictures to RGBA bytes. It must be set before
    // PNG_IMAGE_SIZE, which computes the buffer size from the format.
    img.format = PNG_FORMAT_RGBA;
    auto t = std::make_shared<Texture2D>();
    t->width_ = static_cast<int>(img.width);
    t->height_ = static_cast<int>(img.height);
    t->pixels_.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, t->pixels_.data(), 0, nullptr)) {
        png_image_free(&img);
        return nullptr;
    }
    png_image_free(&img);
    return t;
}

// Finds the size without decoding the pixels. The limit here is per side and keeps the values
// within int, so a size can be returned that decodePNG() refuses: 10000 x 10000 exceeds
// kMaxPixels.
std::optional<std::pair<int, int>> Texture2D::pngSize(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    // Reads the header chunks only.
    bool ok = png_image_begin_read_from_memory(&img, bytes.data(), bytes.size());
    std::pair<int, int> size{static_cast<int>(img.width), static_cast<int>(img.height)};
    png_image_free(&img);
    if (!ok || img.width < 1 || img.height < 1 || img.width > 1u << 30 || img.height > 1u << 30)
        return std::nullopt;
    return size;
}

bool Texture2D::loadImage(const std::vector<uint8_t>& pngBytes) {
    // Decoding into a separate texture keeps the current picture when the data is bad. On success
    // the object stays the same, so sprites that share it show the new picture.
    auto t = decodePNG(pngBytes);
    if (!t) return false;
    width_ = t->width_;
    height_ = t->height_;
    pixels_ = std::move(t->pixels_);
    ++revision_;
    return true;
}

std::vector<uint8_t> Texture2D::encodePNG() const {
    if (width_ < 1 || height_ < 1) return {};
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width_);
    img.height = static_cast<png_uint_32>(height_);
    img.format = PNG_FORMAT_RGBA;
    // The first call, without a buffer, only finds the number of bytes needed; the second writes
    // them.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, pixels_.data(), 0, nullptr)) {
        png_image_free(&img);
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, pixels_.data(), 0, nullptr)) {
        png_image_free(&img);
        return {};
    }
    // The second call stores the count it actually wrote in size.
    out.resize(size);
    return out;
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture2D> texture, Rect rect, Vec2 pivot,
                                       float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    if (texture) {
        float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
        // One side of zero or less is enough to select the whole texture.
        if (rect.width <= 0 || rect.height <= 0) rect = {0, 0, w, h};
        // On a 128 x 64 texture, the rect {64, 0, 64, 32} becomes {0.5, 0, 0.5, 0.5}. Without a
        // texture, uvRect keeps its default.
        s->uvRect = {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
        s->name = texture->name;
    }
    // Moved only after the size and name have been read from it.
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    // worldSize() divides by this value, so zero and negative numbers are replaced.
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return s;
}

namespace {
// One ".png" file loads as a texture or as a sprite over the whole of it; the sprite shares the
// texture that Resources caches, so changing one shows in the other.
[[maybe_unused]] const bool kLoaders = [] {
    Resources::registerLoader(typeid(Texture2D), {".png"},
                              [](const std::filesystem::path& file, const std::string&) {
                                  // decodePNG() reports failure as null, which the loader turns
                                  // into an exception, as readFile() does for a file it cannot
                                  // open.
                                  auto t = Texture2D::decodePNG(readFile(file));
                                  if (!t) throw std::runtime_error("not a readable PNG file");
                                  t->name = file.stem().string();
                                  return std::static_pointer_cast<Asset>(t);
                              });
    Resources::registerLoader(typeid(Sprite), {".png"},
                              [](const std::filesystem::path& file, const std::string& path) {
                                  auto t = Resources::load<Texture2D>(path);
                                  if (!t) throw std::runtime_error("not a readable PNG file");
                                  auto s = Sprite::create(t);
                                  s->name = file.stem().string();
                                  return std::static_pointer_cast<Asset>(s);
                              });
    return true;
}();
} // namespace

} // namespace engine
