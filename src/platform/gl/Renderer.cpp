#include "platform/gl/Renderer.h"

#include "engine/Log.h"
#include "engine/render/Render.h"
#include "platform/Palette.h"
#include "platform/gl/Shaders.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <thread>
#include <tuple>

namespace platform::gl {

using engine::Color;
using engine::Vec3;

namespace {

glm::vec3 rgb(Color c) {
    return {c.r, c.g, c.b};
}

void setColor(float (&out)[4], Color c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

bool layerVisible(const engine::GameObject* go, int cullingMask) {
    int layer = std::clamp(go->layer, 0, 31);
    return (cullingMask & (1 << layer)) != 0;
}

} // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() {
    releaseTarget();
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteBuffers(1, &quadVbo_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &meshVao_);
    glDeleteBuffers(1, &meshVbo_);
    glDeleteBuffers(1, &meshIbo_);
    glDeleteTextures(1, &pictureTexture_);
}

bool Renderer::init(std::string& error) {
    if (!lit_.build(shaders::kLitVertex, shaders::kLitFragment, error)) return false;
    if (!quadProgram_.build(shaders::kQuadVertex, shaders::kQuadFragment, error)) return false;
    if (!sky_.build(shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
    if (!text_.init(error)) return false;

    litViewProj_ = lit_.uniform("uViewProj");
    litLightDir_ = lit_.uniform("uLightDir");
    litLightColor_ = lit_.uniform("uLightColor");
    litAmbient_ = lit_.uniform("uAmbient");
    litCameraPos_ = lit_.uniform("uCameraPos");
    litFogColor_ = lit_.uniform("uFogColor");
    litFogRange_ = lit_.uniform("uFogRange");
    litUseTexture_ = lit_.uniform("uUseTexture");
    litUnlit_ = lit_.uniform("uUnlit");
    litPointCount_ = lit_.uniform("uPointCount");
    litPointPos_ = lit_.uniform("uPointPos");
    litPointColor_ = lit_.uniform("uPointColor");
    quadViewProj_ = quadProgram_.uniform("uViewProj");
    skyInverse_ = sky_.uniform("uInverseViewProj");
    skyTop_ = sky_.uniform("uTop");
    skyBottom_ = sky_.uniform("uBottom");
    skyUseTexture_ = sky_.uniform("uUseTexture");
    lit_.use();
    glUniform1i(lit_.uniform("uTexture"), 0);
    quadProgram_.use();
    glUniform1i(quadProgram_.uniform("uTexture"), 0);
    sky_.use();
    glUniform1i(sky_.uniform("uTexture"), 0);

    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    auto field = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, field(offsetof(QuadVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, field(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, field(offsetof(QuadVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, field(offsetof(QuadVertex, local)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, field(offsetof(QuadVertex, params)));
    glBindVertexArray(0);
    glGenVertexArrays(1, &emptyVao_);

    glGenVertexArrays(1, &meshVao_);
    glBindVertexArray(meshVao_);
    glGenBuffers(1, &meshVbo_);
    glGenBuffers(1, &meshIbo_);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);
    const auto meshStride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, meshStride, field(offsetof(MeshVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, meshStride, field(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, meshStride, field(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, meshStride, field(offsetof(MeshVertex, color)));
    glBindVertexArray(0);

    glGenTextures(1, &pictureTexture_);
    glBindTexture(GL_TEXTURE_2D, pictureTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// ---- frame target ----

void Renderer::setMultisample(int samples) {
    wantSamples_ = samples;
}

void Renderer::releaseTarget() {
    glDeleteFramebuffers(1, &target_.fbo);
    glDeleteTextures(1, &target_.color);
    glDeleteRenderbuffers(1, &target_.depth);
    glDeleteFramebuffers(1, &target_.msFbo);
    glDeleteRenderbuffers(1, &target_.msColor);
    glDeleteRenderbuffers(1, &target_.msDepth);
    target_ = {};
}

void Renderer::ensureTarget(int width, int height) {
    int samples = wantSamples_;
    if (samples > 0) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples = std::min(samples, static_cast<int>(maxSamples));
        if (samples < 2) samples = 0;
    }
    if (target_.fbo && target_.width == width && target_.height == height && target_.samples == samples)
        return;
    releaseTarget();
    target_.width = width;
    target_.height = height;
    target_.samples = samples;
    glGenFramebuffers(1, &target_.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    glGenTextures(1, &target_.color);
    glBindTexture(GL_TEXTURE_2D, target_.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_.color, 0);
    glGenRenderbuffers(1, &target_.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target_.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target_.depth);
    if (samples > 0) {
        glGenFramebuffers(1, &target_.msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, target_.msFbo);
        glGenRenderbuffers(1, &target_.msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, target_.msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target_.msColor);
        glGenRenderbuffers(1, &target_.msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, target_.msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  target_.msDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            engine::logf("Renderer: ", samples, "x multisampling is not available; drawing without it");
            glDeleteFramebuffers(1, &target_.msFbo);
            glDeleteRenderbuffers(1, &target_.msColor);
            glDeleteRenderbuffers(1, &target_.msDepth);
            target_.msFbo = target_.msColor = target_.msDepth = 0;
            wantSamples_ = 0;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::bindDrawTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, target_.msFbo ? target_.msFbo : target_.fbo);
}

void Renderer::resolveTarget() {
    if (target_.msFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_.fbo);
        glBlitFramebuffer(0, 0, target_.width, target_.height, 0, 0, target_.width, target_.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    haveFrame_ = true;
    frameWidth_ = target_.width;
    frameHeight_ = target_.height;
}

void Renderer::present(int width, int height) {
    if (!target_.fbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    if (width != target_.width || height != target_.height) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBlitFramebuffer(0, 0, target_.width, target_.height, 0, 0, std::min(width, target_.width),
                      std::min(height, target_.height), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::shared_ptr<engine::Texture2D> Renderer::captureFrame() {
    if (!haveFrame_ || !target_.fbo) return nullptr;
    int w = frameWidth_, h = frameHeight_;
    if (!captureOverlay_.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
        drawOverlay(captureOverlay_, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    std::vector<uint8_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows start at the bottom; pictures at the top. A capture is opaque.
    std::vector<uint8_t> flipped(rows.size());
    const size_t stride = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[static_cast<size_t>(y) * stride], &rows[static_cast<size_t>(h - 1 - y) * stride],
                    stride);
    for (size_t i = 3; i < flipped.size(); i += 4)
        flipped[i] = 255;
    auto tex = engine::Texture2D::create(w, h);
    tex->setPixels(flipped);
    return tex;
}

// ---- the scene ----

void Renderer::drawScene(int width, int height) {
    stats_ = {};
    std::vector<engine::UIDrawItem> ui = engine::Canvas::drawList();
    std::vector<engine::Camera*> cameras = engine::Camera::allCameras();

    // First the work of this thread alone: what each camera draws, culled and batched.
    if (prepared_.size() < cameras.size() * 2) prepared_.resize(cameras.size() * 2);
    for (size_t i = 0; i < cameras.size(); ++i) {
        engine::Camera& cam = *cameras[i];
        float vh = std::round(cam.pixelRect().height);
        glm::mat4 view = cam.worldToCameraMatrix();
        glm::mat4 viewProj = cam.projectionMatrix() * view;
        prepareMeshes(cam, viewProj, view, vh, false, prepared_[2 * i]);
        prepareMeshes(cam, viewProj, view, vh, true, prepared_[2 * i + 1]);
    }
    // Then the previous frame goes to the window: a software rasteriser has shaded it meanwhile,
    // on its own threads, instead of holding this one.
    if (presenter_ && haveFrame_) presenter_();

    ensureTarget(width, height);
    bindDrawTarget();
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    Color empty = palette::kNoCamera;
    glClearColor(empty.r, empty.g, empty.b, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (size_t i = 0; i < cameras.size(); ++i)
        drawCamera(*cameras[i], width, height, ui, prepared_[2 * i], prepared_[2 * i + 1]);

    // Overlay canvases, and camera canvases whose camera draws nothing, go over every camera.
    std::vector<engine::UIDrawItem> overlay;
    for (const auto& item : ui) {
        const engine::Canvas* c = item.canvas;
        bool inCameraPass = c && c->renderMode == engine::CanvasRenderMode::ScreenSpaceCamera &&
                            c->worldCamera &&
                            std::find(cameras.begin(), cameras.end(), c->worldCamera.get()) != cameras.end();
        if (!inCameraPass) overlay.push_back(item);
    }
    glViewport(0, 0, width, height);
    drawUI(overlay, width, height);
    resolveTarget();
    glFlush(); // shading starts now

    text_.endFrame();
    ++frameNumber_;
    if (++framesSinceSweep_ >= 300) {
        framesSinceSweep_ = 0;
        std::erase_if(fits_, [this](const auto& e) { return e.second.lastUsed < frameNumber_ - 300; });
        cache_.sweep();
    }
}

void Renderer::drawCamera(engine::Camera& cam, int width, int height,
                          const std::vector<engine::UIDrawItem>& ui, const PreparedMeshes& opaque,
                          const PreparedMeshes& transparent) {
    engine::Rect r = cam.pixelRect();
    int vx = static_cast<int>(std::lround(r.x));
    int vw = static_cast<int>(std::lround(r.width));
    int vh = static_cast<int>(std::lround(r.height));
    int vy = height - static_cast<int>(std::lround(r.y)) - vh;
    if (vw <= 0 || vh <= 0) return;
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glDepthMask(GL_TRUE);

    glm::mat4 view = cam.worldToCameraMatrix();
    glm::mat4 proj = cam.projectionMatrix();
    glm::mat4 viewProj = proj * view;
    switch (cam.clearFlags) {
    case engine::CameraClearFlags::Skybox:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case engine::CameraClearFlags::SolidColor:
        glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case engine::CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case engine::CameraClearFlags::Nothing:
        break;
    }
    glDisable(GL_SCISSOR_TEST);

    submitMeshes(cam, viewProj, opaque, false);
    if (cam.clearFlags == engine::CameraClearFlags::Skybox) drawSky(viewProj);
    submitMeshes(cam, viewProj, transparent, true);
    drawWorldQuads(cam, viewProj, view);

    std::vector<engine::UIDrawItem> mine;
    for (const auto& item : ui) {
        const engine::Canvas* c = item.canvas;
        if (c && c->renderMode == engine::CanvasRenderMode::ScreenSpaceCamera && c->worldCamera.get() == &cam)
            mine.push_back(item);
    }
    if (!mine.empty()) {
        glViewport(0, 0, width, height);
        drawUI(mine, width, height);
    }
}

void Renderer::drawSky(const glm::mat4& viewProj) {
    std::shared_ptr<engine::Material> sky = engine::RenderSettings::skybox();
    engine::Material fallback;
    const engine::Material& m = sky ? *sky : fallback;
    sky_.use();
    glUniformMatrix4fv(skyInverse_, 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj)));
    glUniform3fv(skyTop_, 1, glm::value_ptr(rgb(m.skyTop)));
    glUniform3fv(skyBottom_, 1, glm::value_ptr(rgb(m.skyBottom)));
    glUniform1i(skyUseTexture_, m.texture ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cache_.texture(m.texture));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL); // the far plane itself, where nothing was drawn
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
}

Renderer::MeshView Renderer::meshView(const engine::Camera& cam, const glm::mat4& viewProj,
                                      const glm::mat4& view, float viewportHeight) {
    MeshView v;
    v.cam = &cam;
    v.view = view;
    v.cameraPos = cam.transform().position();
    v.cameraForward = cam.transform().forward();
    v.orthographic = cam.orthographic;
    // Pixels per world unit at distance 1 (perspective) or anywhere (orthographic).
    v.pixelsPerUnit = cam.orthographic
                          ? viewportHeight * 0.5f / std::max(cam.orthographicSize, 1e-4f)
                          : viewportHeight * 0.5f /
                                std::tan(glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f)) * 0.5f);
    // The view's six planes (a, b, c, d with inside = a x + b y + c z + d >= 0), from the matrix.
    glm::mat4 t = glm::transpose(viewProj);
    v.planes[0] = t[3] + t[0];
    v.planes[1] = t[3] - t[0];
    v.planes[2] = t[3] + t[1];
    v.planes[3] = t[3] - t[1];
    v.planes[4] = t[3] + t[2];
    v.planes[5] = t[3] - t[2];
    for (glm::vec4& p : v.planes)
        p /= glm::length(glm::vec3(p));
    return v;
}

// World matrices of parents are worked out once per pass: a block's forty parts share three.
glm::mat4 Renderer::worldMatrix(const engine::Transform& t) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                      glm::scale(glm::mat4(1.0f), t.localScale());
    const engine::Transform* parent = t.parent();
    if (!parent) return local;
    auto found = worldOfParent_.find(parent);
    if (found != worldOfParent_.end()) return found->second * local;
    glm::mat4 parentWorld = worldMatrix(*parent);
    worldOfParent_.emplace(parent, parentWorld);
    return parentWorld * local;
}

void Renderer::collectMeshItems(const MeshView& v, bool transparentPass) {
    const engine::Camera& cam = *v.cam;
    std::vector<MeshItem>& items = meshItems_;
    items.clear();
    worldOfParent_.clear();
    const engine::Mesh* lastMesh = nullptr;
    const MeshInfo* lastInfo = nullptr;
    for (engine::MeshRenderer* mr : engine::MeshRenderer::all()) {
        engine::GameObject* go = mr->gameObject();
        if (!layerVisible(go, cam.cullingMask)) continue;
        const engine::Material* mat = mr->material.get();
        bool transparent = mat && mat->shader == engine::MaterialShader::Transparent;
        if (transparent != transparentPass) continue;
        std::shared_ptr<const engine::Mesh> mesh = mr->currentMesh();
        if (!mesh || mesh->triangles.empty() || mesh->positions.empty()) continue;
        glm::mat4 model = worldMatrix(go->transform());
        // Neighbouring renderers mostly share a mesh (a block's boxes): skip the lookup then.
        if (mesh.get() != lastMesh) {
            lastMesh = mesh.get();
            lastInfo = &cache_.info(mesh);
        }
        const MeshInfo* info = lastInfo;
        const MeshInfo& b = *info;
        glm::vec3 center(model * glm::vec4(b.center, 1.0f));
        float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                glm::length(glm::vec3(model[2]))});
        float radius = b.radius * scale;
        bool outside = false;
        for (const glm::vec4& p : v.planes)
            if (glm::dot(glm::vec3(p), center) + p.w < -radius) {
                outside = true;
                break;
            }
        if (outside) continue;
        float depth = (v.view * glm::vec4(center, 1.0f)).z;
        // Small in the picture: a round primitive gets a coarse stand-in, and what would cover
        // less than a pixel is left out.
        if (v.orthographic || depth > radius) {
            float onScreen = radius * v.pixelsPerUnit / (v.orthographic ? 1.0f : depth);
            if (onScreen < 0.5f) continue;
            if (onScreen < 10.0f &&
                (mr->mesh == engine::PrimitiveMesh::Sphere || mr->mesh == engine::PrimitiveMesh::Cylinder)) {
                mesh = lowDetailMesh(mr->mesh);
                info = &cache_.info(mesh);
            }
        }
        MeshItem it{};
        it.mesh = mesh.get();
        it.info = info;
        it.texture = mat && mat->texture ? cache_.texture(mat->texture) : 0;
        it.unlit = mat && (mat->shader == engine::MaterialShader::Unlit ||
                           mat->shader == engine::MaterialShader::Skybox);
        it.depth = depth;
        it.model = model;
        it.color = mr->effectiveColor();
        if (!transparent) it.color.a = 1;
        items.push_back(it);
    }
}

void Renderer::orderMeshItems(bool transparentPass) {
    const std::vector<MeshItem>& items = meshItems_;
    // Sorted through small keys; the items themselves are large.
    std::vector<uint32_t>& order = meshOrder_;
    order.resize(items.size());
    if (transparentPass) {
        // Far to near, and drawn in that order: one batch keeps the order of its triangles.
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return items[a].depth > items[b].depth; });
        return;
    }
    // Few batches (by texture), and near to far inside each, so hidden pixels fail the depth
    // test before they are shaded. One 64-bit key each: batch, then depth (a positive float's
    // bits sort as the float does; what is behind the eye counts as depth 0).
    std::vector<std::pair<uint64_t, uint32_t>>& keys = meshKeys_;
    keys.resize(items.size());
    std::unordered_map<uint64_t, uint32_t> batchRank;
    for (uint32_t i = 0; i < items.size(); ++i) {
        const MeshItem& it = items[i];
        uint64_t batch = (static_cast<uint64_t>(it.texture) << 1) | (it.unlit ? 1u : 0u);
        auto rank = batchRank.try_emplace(batch, static_cast<uint32_t>(batchRank.size())).first->second;
        float d = std::max(it.depth, 0.0f);
        uint32_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        keys[i] = {(static_cast<uint64_t>(rank) << 32) | bits, i};
    }
    std::sort(keys.begin(), keys.end());
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].second;
}

// The vertices of the ordered items lo..hi in world space, one segment per texture. Runs on a helper
// thread beside others: it only reads the items and writes its own piece.
void Renderer::emitMeshPiece(const MeshView& v, MeshPiece& piece, size_t lo, size_t hi) const {
    piece.vertices.clear();
    piece.indices.clear();
    piece.segments.clear();
    auto byte = [](float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    for (size_t k = lo; k < hi; ++k) {
        const MeshItem& it = meshItems_[meshOrder_[k]];
        if (piece.segments.empty() || piece.segments.back().texture != it.texture ||
            piece.segments.back().unlit != it.unlit)
            piece.segments.push_back({it.texture, it.unlit, piece.indices.size(), 0});
        const engine::Mesh& m = *it.mesh;
        const MeshInfo& info = *it.info;
        const float* M = glm::value_ptr(it.model); // column-major
        const glm::mat3 turn3(it.model);
        const glm::mat3 faceTurn = glm::transpose(glm::inverse(turn3));
        // A face's area grows with the model's determinant over the normal's stretch.
        const float det = std::abs(glm::determinant(turn3));
        const bool closeUp = it.depth <= 0;
        const uint8_t color[4] = {byte(it.color.r), byte(it.color.g), byte(it.color.b), byte(it.color.a)};
        const bool hasNormals = m.normals.size() >= m.positions.size();
        const bool hasUvs = m.uvs.size() >= m.positions.size();
        if (piece.remap.size() < m.positions.size()) piece.remap.resize(m.positions.size(), -1);
        piece.touched.clear();
        // Pixels per world unit at this renderer, squared: for the size of its faces on screen.
        const float ppu = v.orthographic ? v.pixelsPerUnit : v.pixelsPerUnit / std::max(it.depth, 1e-3f);
        const float ppu2 = ppu * ppu * det;
        for (const MeshInfo::FaceGroup& g : info.groups) {
            // Faces turned away from the camera are not sent at all, nor faces that would cover
            // less than a third of a pixel (the far ends of sleepers and rails).
            glm::vec3 n = faceTurn * g.normal;
            glm::vec3 toEye = v.orthographic ? -v.cameraForward
                                             : v.cameraPos - glm::vec3(it.model * glm::vec4(g.point, 1.0f));
            float facing = n.x * toEye.x + n.y * toEye.y + n.z * toEye.z;
            if (facing <= 0) continue;
            if (!closeUp && g.area * facing * ppu2 < 0.33f * glm::length(toEye)) continue;
            for (uint32_t index : g.triangles) {
                int32_t& slot = piece.remap[index];
                if (slot < 0) {
                    slot = static_cast<int32_t>(piece.vertices.size());
                    piece.touched.push_back(index);
                    const engine::Vec3& p = m.positions[index];
                    const engine::Vec3 vn = hasNormals ? m.normals[index] : g.normal;
                    MeshVertex mv;
                    mv.pos[0] = M[0] * p.x + M[4] * p.y + M[8] * p.z + M[12];
                    mv.pos[1] = M[1] * p.x + M[5] * p.y + M[9] * p.z + M[13];
                    mv.pos[2] = M[2] * p.x + M[6] * p.y + M[10] * p.z + M[14];
                    mv.normal[0] = M[0] * vn.x + M[4] * vn.y + M[8] * vn.z;
                    mv.normal[1] = M[1] * vn.x + M[5] * vn.y + M[9] * vn.z;
                    mv.normal[2] = M[2] * vn.x + M[6] * vn.y + M[10] * vn.z;
                    mv.uv[0] = hasUvs ? m.uvs[index].x : 0.0f;
                    mv.uv[1] = hasUvs ? m.uvs[index].y : 0.0f;
                    std::memcpy(mv.color, color, 4);
                    piece.vertices.push_back(mv);
                }
                piece.indices.push_back(static_cast<uint32_t>(slot));
            }
        }
        for (uint32_t index : piece.touched)
            piece.remap[index] = -1;
        piece.segments.back().count = piece.indices.size() - piece.segments.back().first;
    }
}

// Large scenes are cut into pieces worked out side by side (the rasteriser's threads are idle until the
// draws come).
size_t Renderer::emitMeshPieces(const MeshView& v) {
    constexpr size_t kItemsPerPiece = 1500;
    const size_t count = meshOrder_.size();
    const size_t pieceCount = std::clamp<size_t>(count / kItemsPerPiece, 1, 6);
    if (meshPieces_.size() < pieceCount) meshPieces_.resize(pieceCount);
    std::vector<std::thread> helpers;
    for (size_t p = 1; p < pieceCount; ++p)
        helpers.emplace_back([this, &v, p, count, pieceCount] {
            emitMeshPiece(v, meshPieces_[p], count * p / pieceCount, count * (p + 1) / pieceCount);
        });
    emitMeshPiece(v, meshPieces_[0], 0, count / pieceCount);
    for (std::thread& t : helpers)
        t.join();
    return pieceCount;
}

// The pieces one after another, neighbouring segments of one texture joined into one batch.
void Renderer::joinMeshPieces(size_t pieceCount, PreparedMeshes& out) const {
    auto& batches = out.batches;
    for (size_t p = 0; p < pieceCount; ++p) {
        const MeshPiece& piece = meshPieces_[p];
        const auto base = static_cast<uint32_t>(out.vertices.size());
        const size_t indexBase = out.indices.size();
        out.vertices.insert(out.vertices.end(), piece.vertices.begin(), piece.vertices.end());
        for (uint32_t i : piece.indices)
            out.indices.push_back(base + i);
        for (const MeshPiece::Segment& seg : piece.segments) {
            if (!batches.empty() && batches.back().texture == seg.texture &&
                batches.back().unlit == seg.unlit)
                batches.back().indexCount += seg.count;
            else
                batches.push_back({seg.texture, seg.unlit, indexBase + seg.first, seg.count});
        }
    }
}

void Renderer::prepareMeshes(const engine::Camera& cam, const glm::mat4& viewProj, const glm::mat4& view,
                             float viewportHeight, bool transparentPass, PreparedMeshes& out) {
    out.vertices.clear();
    out.indices.clear();
    out.batches.clear();
    const MeshView v = meshView(cam, viewProj, view, viewportHeight);
    collectMeshItems(v, transparentPass);
    if (meshItems_.empty()) return;
    orderMeshItems(transparentPass);
    joinMeshPieces(emitMeshPieces(v), out);
    stats_.meshInstances += static_cast<int>(meshOrder_.size());
}

void Renderer::submitMeshes(const engine::Camera& cam, const glm::mat4& viewProj,
                            const PreparedMeshes& prepared, bool transparentPass) {
    if (prepared.batches.empty()) return;
    const glm::vec3 cameraPos = cam.transform().position();
    // The low graphics setting lights with fewer point lights and lets the fog close in sooner.
    const float farPlane = cam.farClipPlane * engine::QualitySettings::drawDistanceScale();
    const int pointLimit = std::min(4, engine::QualitySettings::pointLightLimit());
    // Lights: the first directional light is the sun; up to four point lights add to it.
    glm::vec3 sunDir = glm::normalize(glm::vec3(0.35f, -0.8f, 0.45f));
    glm::vec3 sunColor(0.85f);
    bool haveSun = false;
    glm::vec4 pointPos[4];
    glm::vec3 pointColor[4];
    int points = 0;
    for (engine::Light* l : engine::Light::all()) {
        glm::vec3 c = rgb(l->color) * l->intensity;
        if (l->type == engine::LightType::Directional && !haveSun) {
            sunDir = glm::normalize(l->transform().forward());
            sunColor = c;
            haveSun = true;
        } else if (l->type == engine::LightType::Point && points < pointLimit) {
            pointPos[points] = glm::vec4(l->transform().position(), l->range);
            pointColor[points] = c;
            ++points;
        }
    }
    std::shared_ptr<engine::Material> sky = engine::RenderSettings::skybox();
    Color fog = sky ? sky->skyBottom : engine::Material().skyBottom;

    lit_.use();
    glUniformMatrix4fv(litViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(litLightDir_, 1, glm::value_ptr(sunDir));
    glUniform3fv(litLightColor_, 1, glm::value_ptr(sunColor));
    glUniform3fv(litAmbient_, 1, glm::value_ptr(rgb(engine::RenderSettings::ambientLight())));
    glUniform3fv(litCameraPos_, 1, glm::value_ptr(cameraPos));
    glUniform3fv(litFogColor_, 1, glm::value_ptr(rgb(fog)));
    glUniform2f(litFogRange_, farPlane * 0.3f, farPlane);
    glUniform1i(litPointCount_, points);
    if (points > 0) {
        glUniform4fv(litPointPos_, points, glm::value_ptr(pointPos[0]));
        glUniform3fv(litPointColor_, points, glm::value_ptr(pointColor[0]));
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    if (transparentPass) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(meshVao_);

    stats_.meshTriangles += static_cast<int>(prepared.indices.size() / 3);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(prepared.vertices.size() * sizeof(MeshVertex)),
                 prepared.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(prepared.indices.size() * sizeof(uint32_t)),
                 prepared.indices.data(), GL_STREAM_DRAW);
    for (const MeshBatch& b : prepared.batches) {
        glUniform1i(litUseTexture_, b.texture ? 1 : 0);
        glUniform1i(litUnlit_, b.unlit ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : cache_.white());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(b.firstIndex * sizeof(uint32_t)));
        ++stats_.drawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

void Renderer::drawWorldQuads(engine::Camera& cam, const glm::mat4& viewProj, const glm::mat4& view) {
    quadVertices_.clear();
    quadBatches_.clear();
    scissorOn_ = false;
    const int mask = cam.cullingMask;
    glm::vec3 camRight(view[0][0], view[1][0], view[2][0]);
    glm::vec3 camUp(view[0][1], view[1][1], view[2][1]);
    glm::vec3 camPos = cam.transform().position();

    auto corner = [](QuadVertex& v, glm::vec3 p, float u, float t, Color c, float lx, float ly, float mode) {
        v = {};
        v.pos[0] = p.x;
        v.pos[1] = p.y;
        v.pos[2] = p.z;
        v.uv[0] = u;
        v.uv[1] = t;
        setColor(v.color, c);
        v.local[0] = lx;
        v.local[1] = ly;
        v.params[0] = mode;
    };

    // Sprites: by sorting order, then far to near.
    struct SpriteItem {
        engine::SpriteRenderer* sr;
        float depth;
    };
    std::vector<SpriteItem> sprites;
    for (engine::SpriteRenderer* sr : engine::SpriteRenderer::all()) {
        if (!sr->sprite || !layerVisible(sr->gameObject(), mask)) continue;
        sprites.push_back({sr, (view * glm::vec4(sr->transform().position(), 1.0f)).z});
    }
    std::stable_sort(sprites.begin(), sprites.end(), [](const SpriteItem& a, const SpriteItem& b) {
        if (a.sr->sortingOrder != b.sr->sortingOrder) return a.sr->sortingOrder < b.sr->sortingOrder;
        return a.depth > b.depth;
    });
    for (const SpriteItem& s : sprites) {
        const engine::Sprite& sp = *s.sr->sprite;
        engine::Vec2 size = sp.worldSize();
        if (size.x <= 0 || size.y <= 0) {
            if (!sp.texture) continue;
            size = {sp.texture->width() / sp.pixelsPerUnit, sp.texture->height() / sp.pixelsPerUnit};
        }
        float left = -sp.pivot.x * size.x, right = (1 - sp.pivot.x) * size.x;
        float top = sp.pivot.y * size.y, bottom = -(1 - sp.pivot.y) * size.y;
        glm::mat4 m = s.sr->transform().localToWorld();
        auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0, 1)); };
        float u0 = sp.uvRect.x, u1 = sp.uvRect.x + sp.uvRect.width;
        float t0 = sp.uvRect.y, t1 = sp.uvRect.y + sp.uvRect.height;
        if (s.sr->flipX) std::swap(u0, u1);
        if (s.sr->flipY) std::swap(t0, t1);
        QuadVertex q[4];
        corner(q[0], at(left, top), u0, t0, s.sr->color, 0, 0, 0);
        corner(q[1], at(right, top), u1, t0, s.sr->color, 0, 0, 0);
        corner(q[2], at(right, bottom), u1, t1, s.sr->color, 0, 0, 0);
        corner(q[3], at(left, bottom), u0, t1, s.sr->color, 0, 0, 0);
        quad(q, cache_.texture(sp.texture));
    }

    // Particles: squares facing the camera.
    for (engine::ParticleSystem* ps : engine::ParticleSystem::all()) {
        if (!layerVisible(ps->gameObject(), mask) || ps->particles.empty()) continue;
        GLuint tex = ps->texture ? cache_.texture(ps->texture) : cache_.white();
        float mode = ps->texture ? 0.0f : 1.0f;
        for (const engine::Particle& p : ps->particles) {
            glm::vec3 r = camRight * (p.size * 0.5f), u = camUp * (p.size * 0.5f);
            QuadVertex q[4];
            corner(q[0], p.position - r + u, 0, 0, p.color, -1, 1, mode);
            corner(q[1], p.position + r + u, 1, 0, p.color, 1, 1, mode);
            corner(q[2], p.position + r - u, 1, 1, p.color, 1, -1, mode);
            corner(q[3], p.position - r - u, 0, 1, p.color, -1, -1, mode);
            quad(q, tex);
        }
    }

    // Lines: a ribbon per segment, turned towards the camera.
    for (engine::LineRenderer* lr : engine::LineRenderer::all()) {
        if (!layerVisible(lr->gameObject(), mask)) continue;
        std::vector<Vec3> pts = lr->worldPoints();
        if (pts.size() < 2) continue;
        if (lr->loop) pts.push_back(pts.front());
        float half = lr->width * 0.5f;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            glm::vec3 a = pts[i], b = pts[i + 1];
            glm::vec3 along = b - a;
            if (glm::length(along) < 1e-6f) continue;
            glm::vec3 toCam = camPos - (a + b) * 0.5f;
            glm::vec3 side = glm::cross(along, toCam);
            if (glm::length(side) < 1e-6f) side = camRight;
            side = glm::normalize(side) * half;
            QuadVertex q[4];
            corner(q[0], a - side, 0, 0, lr->color, 0, 0, 0);
            corner(q[1], b - side, 1, 0, lr->color, 0, 0, 0);
            corner(q[2], b + side, 1, 1, lr->color, 0, 0, 0);
            corner(q[3], a + side, 0, 1, lr->color, 0, 0, 0);
            quad(q, cache_.white());
        }
    }

    if (quadVertices_.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    flushQuads(viewProj);
    glDepthMask(GL_TRUE);
}

// ---- quad batch ----

void Renderer::setScissor(const engine::Rect* clip, int width, int height) {
    (void)width;
    if (!clip) {
        scissorOn_ = false;
        return;
    }
    int x0 = static_cast<int>(std::floor(clip->x)), y0 = static_cast<int>(std::floor(clip->y));
    int x1 = static_cast<int>(std::ceil(clip->xMax())), y1 = static_cast<int>(std::ceil(clip->yMax()));
    scissorOn_ = true;
    scissorBox_[0] = x0;
    scissorBox_[1] = height - y1;
    scissorBox_[2] = std::max(0, x1 - x0);
    scissorBox_[3] = std::max(0, y1 - y0);
}

void Renderer::quad(const QuadVertex (&c)[4], GLuint texture) {
    bool extend =
        !quadBatches_.empty() && quadBatches_.back().texture == texture &&
        quadBatches_.back().scissor == scissorOn_ &&
        (!scissorOn_ || std::equal(std::begin(scissorBox_), std::end(scissorBox_), quadBatches_.back().clip));
    if (!extend) {
        QuadBatch b{texture, quadVertices_.size(), 0, scissorOn_, {}};
        std::copy(std::begin(scissorBox_), std::end(scissorBox_), b.clip);
        quadBatches_.push_back(b);
    }
    for (int i : {0, 1, 2, 0, 2, 3})
        quadVertices_.push_back(c[i]);
    quadBatches_.back().count += 6;
}

void Renderer::flushQuads(const glm::mat4& viewProj) {
    if (quadVertices_.empty()) return;
    quadProgram_.use();
    glUniformMatrix4fv(quadViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadVertices_.size() * sizeof(QuadVertex)),
                 quadVertices_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const QuadBatch& b : quadBatches_) {
        if (b.scissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.clip[0], b.clip[1], b.clip[2], b.clip[3]);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++stats_.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    quadVertices_.clear();
    quadBatches_.clear();
}

// ---- a full-screen picture ----

void Renderer::drawPicture(const std::vector<uint8_t>& rgba, int pw, int ph, int width, int height) {
    stats_ = {};
    ensureTarget(width, height);
    bindDrawTarget();
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    Color black = palette::kLetterbox;
    glClearColor(black.r, black.g, black.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (pw > 0 && ph > 0 && rgba.size() >= static_cast<size_t>(pw) * static_cast<size_t>(ph) * 4) {
        glBindTexture(GL_TEXTURE_2D, pictureTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (pw != pictureWidth_ || ph != pictureHeight_) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            pictureWidth_ = pw;
            pictureHeight_ = ph;
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        }
        // As large as fits, keeping the clip's proportions; black bars fill the rest.
        float scale = std::min(static_cast<float>(width) / static_cast<float>(pw),
                               static_cast<float>(height) / static_cast<float>(ph));
        float w = pw * scale, h = ph * scale;
        float x = (width - w) * 0.5f, y = (height - h) * 0.5f;
        Color white{1, 1, 1, 1};
        QuadVertex q[4] = {};
        auto set = [&](QuadVertex& v, float px, float py, float u, float t) {
            v.pos[0] = px;
            v.pos[1] = py;
            v.uv[0] = u;
            v.uv[1] = t;
            setColor(v.color, white);
        };
        set(q[0], x, y, 0, 0);
        set(q[1], x + w, y, 1, 0);
        set(q[2], x + w, y + h, 1, 1);
        set(q[3], x, y + h, 0, 1);
        scissorOn_ = false;
        quad(q, pictureTexture_);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        flushQuads(
            glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f));
    }
    resolveTarget();
}

} // namespace platform::gl
