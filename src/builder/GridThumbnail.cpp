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

// The part of the grid the picture shows, in cells: the filled cells with a cell of ground around them,
// widened to the grid's own shape so every picture has the same size and no cell is stretched, and
// centred on them (what falls beyond the grid's edge is plain ground). A small layout then fills the
// middle of its picture instead of a corner of it.
struct Window {
    float x0, y0, w, h;
};

Window frame(int cols, int rows, int c0, int r0, int c1, int r1) {
    const float aspect = static_cast<float>(cols) / rows;
    if (c1 < c0) return {0, 0, static_cast<float>(cols), static_cast<float>(rows)};
    // At least six cells across: a lone piece stays a piece on the ground, not a picture of its own.
    float w = std::max(static_cast<float>(c1 - c0 + 3), std::min(6.0f, static_cast<float>(cols)));
    float h = static_cast<float>(r1 - r0 + 3);
    if (w / h < aspect)
        w = h * aspect;
    else
        h = w / aspect;
    if (w > cols || h > rows) return {0, 0, static_cast<float>(cols), static_cast<float>(rows)};
    const float cx = (c0 + c1 + 1) * 0.5f, cy = (r0 + r1 + 1) * 0.5f;
    return {cx - w / 2, cy - h / 2, w, h};
}

} // namespace

std::shared_ptr<engine::Texture2D> draw(engine::GameObject* gridRoot, const std::string& emptySpriteName,
                                        int cellPixels) {
    if (!gridRoot || cellPixels < 2) return nullptr;
    struct Cell {
        engine::Vec3 pos;
        const engine::Sprite* sprite;
    };
    std::vector<Cell> cells;
    for (engine::GameObject* c : gridRoot->transform().children()) {
        if (c->name().rfind(Names::kGridCellPrefix, 0) != 0) continue;
        const auto* r = c->getComponent<engine::SpriteRenderer>();
        const engine::Sprite* sp = r ? r->sprite.get() : nullptr;
        bool filled = sp && sp->texture && sp->name != emptySpriteName;
        cells.push_back({c->transform().localPosition(), filled ? sp : nullptr});
    }
    if (cells.empty()) return nullptr;
    std::map<long, int> colOf, rowOf;
    for (const Cell& c : cells) {
        colOf[key(c.pos.x)] = 0;
        rowOf[-key(c.pos.y)] = 0; // the top row (highest y) first
    }
    int i = 0;
    for (auto& [k, v] : colOf)
        v = i++;
    i = 0;
    for (auto& [k, v] : rowOf)
        v = i++;
    const int cols = static_cast<int>(colOf.size()), rows = static_cast<int>(rowOf.size());
    std::vector<const engine::Sprite*> grid(static_cast<size_t>(cols) * rows, nullptr);
    int c0 = cols, r0 = rows, c1 = -1, r1 = -1;
    for (const Cell& c : cells) {
        int col = colOf[key(c.pos.x)], row = rowOf[-key(c.pos.y)];
        grid[static_cast<size_t>(row) * cols + col] = c.sprite;
        if (!c.sprite) continue;
        c0 = std::min(c0, col);
        c1 = std::max(c1, col);
        r0 = std::min(r0, row);
        r1 = std::max(r1, row);
    }
    const Window win = frame(cols, rows, c0, r0, c1, r1);
    const int w = cols * cellPixels, h = rows * cellPixels;
    const float step = win.w / w; // cells per picture pixel, the same down as across
    auto tex = engine::Texture2D::create(w, h, kGround);
    tex->name = "layoutThumbnail";
    auto cellAt = [](float g) { return static_cast<int>(std::floor(g)); };
    for (int y = 0; y < h; ++y) {
        const float gy = win.y0 + y * step;
        const int row = cellAt(gy + step * 0.5f);
        // The first pixel row of a cell draws its edge.
        const bool edgeY = y == 0 || cellAt(gy) != cellAt(gy - step);
        for (int x = 0; x < w; ++x) {
            const float gx = win.x0 + x * step;
            const int col = cellAt(gx + step * 0.5f);
            if (row < 0 || row >= rows || col < 0 || col >= cols) continue; // beyond the grid
            const bool edgeX = x == 0 || cellAt(gx) != cellAt(gx - step);
            engine::Color px = edgeX || edgeY ? kGridLine : kGround;
            if (const engine::Sprite* sp = grid[static_cast<size_t>(row) * cols + col]) {
                float u0 = gx - col, v0 = gy - row;
                px = over(average(*sp->texture, sp->uvRect, u0, v0, u0 + step, v0 + step), px);
            }
            tex->setPixel(x, y, px);
        }
    }
    return tex;
}

} // namespace Ardent::RailKit::GridThumbnail
