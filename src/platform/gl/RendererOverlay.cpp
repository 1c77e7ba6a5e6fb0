// The diagnostics overlay: a few lines of text on a dark box in the top-left corner, drawn straight
// into whatever framebuffer is bound (the window, or the frame target for a capture that asks for it).
#include "platform/gl/Renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace platform::gl {

void Renderer::drawOverlay(const std::vector<std::string>& lines, int width, int height) {
    if (lines.empty() || width <= 0 || height <= 0 || !quadVao_) return;
    // The overlay is not part of the frame it describes: its figures and batches stay as they were.
    Stats keep = stats_;
    std::vector<QuadVertex> vertices;
    std::vector<QuadBatch> batches;
    vertices.swap(quadVertices_);
    batches.swap(quadBatches_);
    bool scissorWas = scissorOn_;
    setScissor(nullptr, width, height);

    auto box = [&](float x, float y, float w, float h, engine::Color c, GLuint tex) {
        screenPicture(engine::Rect{x, y, w, h}, engine::Vec4(0, 0, 1, 1), c, tex);
    };

    const int px = std::max(12, height / 48);
    const float margin = std::round(static_cast<float>(px) * 0.6f);
    const float lineH = static_cast<float>(text_.lineHeight(px, engine::FontStyle::Normal));
    float widest = 0;
    for (const std::string& l : lines)
        widest = std::max(widest, static_cast<float>(text_.lineWidth(l, px, engine::FontStyle::Normal)));
    box(margin, margin, widest + 2 * margin, lineH * static_cast<float>(lines.size()) + 2 * margin,
        engine::Color{0.0f, 0.0f, 0.0f, 0.7f}, cache_.white());
    float y = 2 * margin;
    for (const std::string& l : lines) {
        if (const TextCache::Picture* pic = text_.picture(l, px, engine::FontStyle::Normal, 0, 0))
            box(2 * margin, y, static_cast<float>(pic->width), static_cast<float>(pic->height),
                engine::Color{1.0f, 1.0f, 0.85f, 1.0f}, pic->texture);
        y += lineH;
    }

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    flushQuads(glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f));
    glDisable(GL_BLEND);

    quadVertices_.swap(vertices);
    quadBatches_.swap(batches);
    if (scissorWas) scissorOn_ = true;
    stats_ = keep;
}

} // namespace platform::gl
