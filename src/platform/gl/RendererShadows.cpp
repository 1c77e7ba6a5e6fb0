// The sun's shadows: which camera gets them, the maps fitted to its view, what casts into them.
#include "engine/Log.h"
#include "engine/render/Render.h"
#include "platform/gl/Renderer.h"
#include "platform/gl/ShadowFit.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace platform::gl {

namespace {

// Casters this far beyond a map's slice towards the sun still cast into it (a hill, a tall house).
constexpr float kBehind = 120.0f;

} // namespace

void Renderer::prepareShadows(const std::vector<engine::Camera*>& cameras) {
    const engine::Camera* lastCamera = shadows_.camera;
    const bool wasActive = shadows_.active;
    shadows_.active = false;
    shadows_.camera = nullptr;
    const int cascades = std::clamp(engine::QualitySettings::shadowCascades(), 0, 2);
    const int size = engine::QualitySettings::shadowMapSize();
    engine::Light* sun = engine::Light::mainLight();
    if (cascades == 0 || size <= 0 || !sun || sun->intensity <= 0) return;
    // The largest perspective view that draws something and shows the sky or a colour behind it: the
    // game's 3D view (not the builder's grid, not a small mirror, not a backdrop that draws no layer); of
    // two as large, the one drawn later, on top.
    const engine::Camera* best = nullptr;
    float bestArea = 0;
    for (const engine::Camera* c : cameras) {
        if (c->orthographic || c->cullingMask == 0 || c->clearFlags == engine::CameraClearFlags::Nothing)
            continue;
        engine::Rect r = c->pixelRect();
        float area = r.width * r.height;
        if (area > 0 && area >= bestArea * 0.99f) {
            best = c;
            bestArea = area;
        }
    }
    if (!best) return;

    ShadowCamera sc;
    sc.eye = best->transform().position();
    sc.forward = glm::normalize(best->transform().forward());
    sc.up = glm::normalize(best->transform().up());
    sc.right = glm::normalize(glm::cross(sc.up, sc.forward));
    sc.fieldOfView = best->fieldOfView;
    sc.aspect = best->aspect();
    const glm::vec3 sunDir = glm::normalize(sun->transform().forward());
    const float reach = std::min(engine::QualitySettings::shadowDistance(),
                                 best->farClipPlane * engine::QualitySettings::drawDistanceScale());
    const float nearDepth = std::max(best->nearClipPlane, 0.05f);
    if (reach <= nearDepth) return;
    // Two maps: the first takes the near part of the reach, where the eye looks closest.
    const float split =
        cascades > 1 ? nearDepth + (reach - nearDepth) * engine::QualitySettings::shadowSplit() : reach;
    const float from[2] = {nearDepth, split}, to[2] = {split, reach};

    shadows_.cascades = cascades;
    shadows_.size = size;
    shadows_.soft = engine::QualitySettings::softShadows();
    shadows_.camera = best;
    shadows_.range = glm::vec3(split, reach * 0.85f, reach);
    // The wide map of the last frame still serves if it was drawn for this camera, map size and sun (the
    // shader finds it from the sharp map's matrix, so both must share the sun's axes).
    const bool keepWide = cascades > 1 && wasActive && shadows_.wideValid && lastCamera == best &&
                          shadows_.wideSize == size && glm::dot(shadows_.wideSun, sunDir) > 0.999999f &&
                          ++shadows_.wideAge < 2;
    for (int i = 0; i < cascades; ++i) {
        shadows_.redraw[i] = !(i == 1 && keepWide);
        if (!shadows_.redraw[i]) continue;
        ShadowCascade fit = fitShadowCascade(sc, from[i], to[i], sunDir, size, kBehind);
        shadows_.viewProj[i] = fit.viewProj;
        shadows_.bias[i] = fit.texelWorld * 1.5f;
        MeshView v;
        v.cam = best;
        v.view = fit.viewProj;
        v.cameraPos = sc.eye;
        v.cameraForward = sunDir;
        v.orthographic = true;
        v.pixelsPerUnit = 1.0f / std::max(fit.texelWorld, 1e-6f);
        v.volume = viewVolume(fit.viewProj, sc.eye, sunDir, 0.0f);
        prepareMeshes(v, Pass::Casters, shadows_.casters[i]);
    }
    if (cascades > 1 && shadows_.redraw[1]) {
        shadows_.wideValid = true;
        shadows_.wideAge = 0;
        shadows_.wideSun = sunDir;
        shadows_.wideSize = size;
    } else if (cascades < 2) {
        shadows_.wideValid = false;
    }
    shadows_.active = true;
}

void Renderer::drawShadowMaps() {
    if (!shadows_.active) return;
    const int w = shadows_.size * shadows_.cascades, h = shadows_.size;
    GLint haveW = 0, haveH = 0;
    if (shadows_.depth) {
        glBindTexture(GL_TEXTURE_2D, shadows_.depth);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &haveW);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &haveH);
    }
    if (!shadows_.depth || haveW != w || haveH != h) {
        if (!shadows_.depth) glGenTextures(1, &shadows_.depth);
        glBindTexture(GL_TEXTURE_2D, shadows_.depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        // Compared in the lookup, four texels blended: edges a texel soft instead of stair-stepped.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        if (!shadows_.fbo) glGenFramebuffers(1, &shadows_.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadows_.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadows_.depth, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        shadows_.redraw[0] = shadows_.redraw[1] = true; // a new texture holds nothing yet
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            engine::logf("Renderer: no shadow map of ", w, " x ", h, " texels; drawing without shadows");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &shadows_.fbo);
            glDeleteTextures(1, &shadows_.depth);
            shadows_.fbo = shadows_.depth = 0;
            shadows_.active = false;
            return;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadows_.fbo);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    if (shadows_.redraw[0] && (shadows_.cascades < 2 || shadows_.redraw[1])) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, w, h);
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        // Only the maps drawn this frame are cleared; the kept one stays as it was.
        glEnable(GL_SCISSOR_TEST);
        for (int i = 0; i < shadows_.cascades; ++i) {
            if (!shadows_.redraw[i]) continue;
            glScissor(i * shadows_.size, 0, shadows_.size, shadows_.size);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // Only the faces towards the sun were kept; a slope-scaled offset keeps them off the surfaces they
    // shadow themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    depth_.use();
    glBindVertexArray(meshVao_);
    for (int i = 0; i < shadows_.cascades; ++i) {
        const PreparedMeshes& c = shadows_.casters[i];
        glViewport(i * shadows_.size, 0, shadows_.size, shadows_.size);
        if (!shadows_.redraw[i] || c.indices.empty()) continue;
        glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, glm::value_ptr(shadows_.viewProj[i]));
        glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(c.vertices.size() * sizeof(MeshVertex)),
                     c.vertices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(c.indices.size() * sizeof(uint32_t)),
                     c.indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indices.size()), GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        ++stats_.shadowMaps;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace platform::gl
