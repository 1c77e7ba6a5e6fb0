#include "builder/GridThumbnail.h"

#include "engine/render/Render.h"
#include "kit/Names.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Ardent::RailKit::GridThumbnail {
namespace {

const engine::Color kGround{0.16f, 0.19f, 0.22f, 1.0f};
const engine::Color kGridLine{0.28f, 0.32f, 0.36f, 1.0f};

// Rounded coordinate, so that cells of one row or column share a key despite float noise.
long key(float v) {
    return std::lround(v * 100.0f);
}

engine::Color average(const engine::Texture2D& tex, const engine::Rect& uv, float u0, float v0, float u1,
                      float v1) {
    // 4 x 4 samples spread over the source area of one destination pixel: a picture of 512 pixels
    // shrinks to a cell of two dozen without the cost of reading every source pixel.
    constexpr int kSamples = 4;
    float r = 0, g = 0, b = 0, a = 0;
    for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
            float u = u0 + (u1 - u0) * (sx + 0.5f) / kSamples;
            float v = v0 + (v1 - v0) * (sy + 0.5f) / kSamples;
            int x = static_cast<int>((uv.x + u * uv.width) * tex.width());
            int y = static_cast<int>((uv.y + v * uv.height) * tex.height());
            engine::Color c =
                tex.getPixel(std::clamp(x, 0, tex.width() - 1), std::clamp(y, 0, tex.height() - 1));
            r += c.r * c.a;
            g += c.g * c.a;
            b += c.b * c.a;
            a += c.a;
        }
    if (a <= 0) return {0, 0, 0, 0};
    return {r / a, g / a, b / a, a / (kSamples * kSamples)};
}

engine::Color over(engine::Color top, engine::Color under) {
    float a = top.a;
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a),
            1.0f};
}

} // namespace

std::shared_ptr<engine::Texture2D> draw(engine::GameObject* gridRoot, const std::string& emptySpriteName,
                                        int cellPixels) {
    if (!gridRoot || cellPixels < 2) return nullptr;
    struct Cell {
        engine::Vec3 pos;
        const engine::SpriteRenderer* renderer;
    };
    std::vector<Cell> cells;
    for (engine::GameObject* c : gridRoot->transform().children()) {
        if (c->name().rfind(Names::kGridCellPrefix, 0) != 0) continue;
        cells.push_back({c->transform().localPosition(), c->getComponent<engine::SpriteRenderer>()});
    }
    if (cells.empty()) return nullptr;
    std::map<long, int> cols, rows;
    for (const Cell& c : cells) {
        cols[key(c.pos.x)] = 0;
        rows[-key(c.pos.y)] = 0; // the top row (highest y) first
    }
    int i = 0;
    for (auto& [k, v] : cols)
        v = i++;
    i = 0;
    for (auto& [k, v] : rows)
        v = i++;
    const int w = static_cast<int>(cols.size()) * cellPixels;
    const int h = static_cast<int>(rows.size()) * cellPixels;
    auto tex = engine::Texture2D::create(w, h, kGround);
    tex->name = "layoutThumbnail";
    for (const Cell& c : cells) {
        int cx = cols[key(c.pos.x)] * cellPixels;
        int cy = rows[-key(c.pos.y)] * cellPixels;
        const engine::Sprite* sp = c.renderer ? c.renderer->sprite.get() : nullptr;
        bool filled = sp && sp->texture && sp->name != emptySpriteName;
        for (int y = 0; y < cellPixels; ++y)
            for (int x = 0; x < cellPixels; ++x) {
                engine::Color px = kGround;
                if (x == 0 || y == 0) px = kGridLine;
                if (filled) {
                    float u0 = static_cast<float>(x) / cellPixels,
                          u1 = static_cast<float>(x + 1) / cellPixels;
                    float v0 = static_cast<float>(y) / cellPixels,
                          v1 = static_cast<float>(y + 1) / cellPixels;
                    px = over(average(*sp->texture, sp->uvRect, u0, v0, u1, v1), px);
                }
                tex->setPixel(cx + x, cy + y, px);
            }
    }
    return tex;
}

} // namespace Ardent::RailKit::GridThumbnail
