/*
 * Turns the engine's cameras, renderers, lights and canvases into OpenGL draws, one frame per
 * call. For each camera the visible meshes are first collected, ordered, batched or instanced on
 * the CPU; then the previous frame is shown, and the prepared data is submitted with sky,
 * see-through meshes, quads and UI on top. The frame ends up in the window's back buffer or in an
 * off-screen target, where it waits to be presented or captured. The passes reuse the same scratch
 * lists, so they run one after another, and helper threads make no GL calls. init must succeed
 * before anything is drawn.
 */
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
    // Keeps the shift below within the mask's 32 bits: layer 40 is tested as 31, a negative one as
    // 0.
    int layer = std::clamp(go->layer, 0, 31);
    return (cullingMask & (1 << layer)) != 0;
}

} // namespace

Renderer::Renderer() = default;

// Needs the GL context to be current still. GL ignores the name 0 in these deletes, so objects
// that were not created need no test.
Renderer::~Renderer() {
    releaseTarget();
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteBuffers(1, &quadVbo_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &meshVao_);
    glDeleteBuffers(1, &meshVbo_);
    glDeleteBuffers(1, &meshIbo_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteTextures(1, &pictureTexture_);
    glDeleteFramebuffers(1, &shadows_.fbo);
    glDeleteTextures(1, &shadows_.depth);
}

// Finds or builds the variant of the lit shader for one combination of features. Variants are
// built on first use, so an unusual combination costs a compile in the middle of a frame. A fresh
// build leaves its program bound, a cached one does not, so callers bind it themselves.
Renderer::LitProgram* Renderer::litProgram(bool instanced, int shadows, bool soft, bool spots,
                                           bool textured) {
    // Softness means nothing without a shadow map; dropping it here keeps two keys from standing
    // for the same program.
    if (shadows == 0) soft = false;
    // One bit per switch, with two bits for the shadow count, which must therefore stay below 4.
    // Instanced, two shadow maps and a texture give 1 + 4 + 16 = 21.
    const int key =
        (instanced ? 1 : 0) | (shadows << 1) | (spots ? 8 : 0) | (textured ? 16 : 0) | (soft ? 32 : 0);
    auto found = litPrograms_.find(key);
    if (found != litPrograms_.end()) return found->second.get();
    // GLSL wants the version line ahead of everything else, so the switches are put between it and
    // the shared source.
    std::string head = "#version 330 core\n";
    if (instanced) head += "#define INSTANCED 1\n";
    head += "#define SHADOWS " + std::to_string(shadows) + "\n";
    if (spots) head += "#define SPOTS 1\n";
    if (textured) head += "#define TEXTURED 1\n";
    if (soft) head += "#define SOFT 1\n";
    auto lp = std::make_unique<LitProgram>();
    std::string error;
    if (!lp->program.build((head + shaders::kLitVertex).c_str(), (head + shaders::kLitFragment).c_str(),
                           error)) {
        engine::logf("Renderer: the lit shader (instanced ", instanced, ", shadows ", shadows, ", spots ",
                     spots, ", textured ", textured, ") does not build: ", error);
        // The failure is remembered as an empty entry: later calls find it and return nullptr at
        // once, without compiling and logging again in each frame.
        litPrograms_[key] = nullptr;
        return nullptr;
    }
    // GL reports location -1 for a uniform that a variant lacks and ignores values set there, so
    // one list of lookups serves the variants alike.
    Program& pr = lp->program;
    lp->viewProj = pr.uniform("uViewProj");
    lp->lightDir = pr.uniform("uLightDir");
    lp->lightColor = pr.uniform("uLightColor");
    lp->ambient = pr.uniform("uAmbient");
    lp->cameraPos = pr.uniform("uCameraPos");
    lp->cameraForward = pr.uniform("uCameraForward");
    lp->fogColor = pr.uniform("uFogColor");
    lp->fogRange = pr.uniform("uFogRange");
    lp->unlit = pr.uniform("uUnlit");
    lp->pointCount = pr.uniform("uPointCount");
    lp->pointPos = pr.uniform("uPointPos");
    lp->pointColor = pr.uniform("uPointColor");
    lp->shadowMat = pr.uniform("uShadowMat");
    lp->shadowBias = pr.uniform("uShadowBias");
    lp->shadowTile = pr.uniform("uShadowTile");
    lp->shadowRange = pr.uniform("uShadowRange");
    lp->shadowTexel = pr.uniform("uShadowTexel");
    lp->secondScale = pr.uniform("uSecondScale");
    lp->secondOffset = pr.uniform("uSecondOffset");
    lp->spotCount = pr.uniform("uSpotCount");
    lp->spotPos = pr.uniform("uSpotPos");
    lp->spotDir = pr.uniform("uSpotDir");
    lp->spotColor = pr.uniform("uSpotColor");
    // Sampler units are stored in the program, so setting them once is enough: colour on unit 0,
    // shadow map on unit 1, as submitMeshes binds them. The program has to be in use for that.
    pr.use();
    glUniform1i(pr.uniform("uTexture"), 0);
    glUniform1i(pr.uniform("uShadowMap"), 1);
    // Taken before the move empties lp. The program stays at this address while the map grows, so
    // callers can hold the pointer during a draw.
    LitProgram* out = lp.get();
    litPrograms_[key] = std::move(lp);
    return out;
}

// Builds the shaders and creates the buffers and vertex arrays the draws share. It stops at the
// first shader that fails, with the reason in error, and what comes after it is then not created.
// The GL context must be current.
bool Renderer::init(std::string& error) {
    if (!quadProgram_.build(shaders::kQuadVertex, shaders::kQuadFragment, error)) return false;
    // Index 0 is the plain gradient, index 1 the textured sky; drawSky picks by the same rule.
    for (int textured = 0; textured < 2; ++textured) {
        SkyProgram& sp = sky_[textured];
        const std::string head =
            textured ? "#version 330 core\n#define SKY_TEXTURE 1\n" : "#version 330 core\n";
        if (!sp.program.build((head + shaders::kSkyVertex).c_str(), (head + shaders::kSkyFragment).c_str(),
                              error))
            return false;
        sp.inverse = sp.program.uniform("uInverseViewProj");
        sp.top = sp.program.uniform("uTop");
        sp.bottom = sp.program.uniform("uBottom");
        sp.program.use();
        glUniform1i(sp.program.uniform("uTexture"), 0);
    }
    if (!depth_.build(shaders::kDepthVertex, shaders::kDepthFragment, error)) return false;
    if (!text_.init(error)) return false;
    // The plainest lit program now, so a driver that cannot build it is told at start.
    if (!litProgram(false, 0, false, false, false) || !litProgram(true, 0, false, false, true)) {
        error = "the lit shader does not build (see the log)";
        return false;
    }
    {
        // Without multisampling the frame can be drawn straight into the window's back buffer, if that has
        // a depth buffer of its own.
        while (glGetError() != GL_NO_ERROR) {
        }
        // The depth size asked for below is that of the window itself, which is framebuffer 0.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GLint depthBits = 0;
        // The window's own framebuffer names its depth buffer GL_DEPTH; GL_DEPTH_ATTACHMENT is for
        // framebuffer objects and would raise an error here.
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                              &depthBits);
        // The error queue was emptied before the query, so an error now belongs to it. Then, or
        // with fewer than 16 bits, frames go through the off-screen target.
        windowDepth_ = glGetError() == GL_NO_ERROR && depthBits >= 16;
    }
    if (const char* v = std::getenv("SWITCHYARD_INSTANCING"))
        if (std::string(v) == "0") instanceMin_ = 0; // to measure what instancing saves
    // Looked up once and kept, since a location does not change as long as its program is not
    // linked again.
    depthViewProj_ = depth_.uniform("uViewProj");
    quadViewProj_ = quadProgram_.uniform("uViewProj");
    quadProgram_.use();
    glUniform1i(quadProgram_.uniform("uTexture"), 0);

    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    // With a buffer bound, GL reads this pointer argument as a byte offset into the buffer; the
    // cast only satisfies the signature.
    auto field = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(0);
    // This call also records the buffer bound to GL_ARRAY_BUFFER, so quadVbo_ has to be bound
    // before it. The attribute numbers 0 to 4 must agree with the quad shader's inputs.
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
    // The core profile refuses to draw without a vertex array, even when no attribute is read;
    // drawSky binds this one.
    glGenVertexArrays(1, &emptyVao_);

    glGenVertexArrays(1, &meshVao_);
    glBindVertexArray(meshVao_);
    glGenBuffers(1, &meshVbo_);
    glGenBuffers(1, &meshIbo_);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
    // The index buffer binding is part of the vertex array's state, so it is made while meshVao_
    // is bound and comes back with it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);
    const auto meshStride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, meshStride, field(offsetof(MeshVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, meshStride, field(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, meshStride, field(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    // Four bytes instead of four floats save 12 bytes per colour and vertex. GL_TRUE scales them,
    // so that 255 reaches the shader as 1.0.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, meshStride, field(offsetof(MeshVertex, color)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, meshStride, field(offsetof(MeshVertex, emissive)));
    glBindVertexArray(0);
    // Not attached to a vertex array here: submitMeshes ties it to each instanced mesh's own
    // array, at the place where the group's placements begin.
    glGenBuffers(1, &instanceVbo_);

    glGenTextures(1, &pictureTexture_);
    glBindTexture(GL_TEXTURE_2D, pictureTexture_);
    // The default filter expects mipmaps, and without them the texture would count as incomplete.
    // Its storage comes with the first drawPicture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// ---- frame target ----

void Renderer::setMultisample(int samples) {
    // Just noted here. The next frame compares it with what the target has and rebuilds the
    // target, or changes to or from drawing into the window.
    wantSamples_ = samples;
}

void Renderer::releaseTarget() {
    glDeleteFramebuffers(1, &target_.fbo);
    glDeleteTextures(1, &target_.color);
    glDeleteRenderbuffers(1, &target_.depth);
    glDeleteFramebuffers(1, &target_.msFbo);
    glDeleteRenderbuffers(1, &target_.msColor);
    glDeleteRenderbuffers(1, &target_.msDepth);
    // Forgetting the names makes ensureTarget build anew and keeps a second release from deleting
    // names that GL may have handed out again.
    target_ = {};
}

bool Renderer::drawsIntoWindow() const {
    // Both 0 and 1 mean no multisampling, as one sample per pixel smooths nothing.
    return windowDepth_ && wantSamples_ < 2;
}

// Makes the off-screen target match the size and sample count, and leaves it alone when it already
// does. With multisampling there are two framebuffers: one that is drawn into, and a plain one
// that receives the averaged picture and is read from.
void Renderer::ensureTarget(int width, int height) {
    int samples = wantSamples_;
    if (samples > 0) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // A wish for 8 samples on a driver that allows 4 becomes 4. The comparison below uses this
        // reduced number, otherwise the target would be rebuilt in every frame.
        samples = std::min(samples, static_cast<int>(maxSamples));
        if (samples < 2) samples = 0;
    }
    if (target_.fbo && target_.width == width && target_.height == height && target_.samples == samples)
        return;
    // From here on the old picture is gone, so the previous frame must have been presented before.
    releaseTarget();
    target_.width = width;
    target_.height = height;
    target_.samples = samples;
    glGenFramebuffers(1, &target_.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    glGenTextures(1, &target_.color);
    glBindTexture(GL_TEXTURE_2D, target_.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // No mipmaps exist here either, so the filter has to be set for the texture to be complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_.color, 0);
    glGenRenderbuffers(1, &target_.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target_.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    // One buffer holds depth and stencil together, hence the combined attachment point.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target_.depth);
    if (samples > 0) {
        glGenFramebuffers(1, &target_.msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, target_.msFbo);
        glGenRenderbuffers(1, &target_.msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, target_.msColor);
        // The same size and colour format as the plain target, which the averaging blit in
        // resolveTarget relies on.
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
            // Zeroed so that bindDrawTarget falls back to the plain framebuffer, which is still
            // there, and releaseTarget does not delete the names twice.
            target_.msFbo = target_.msColor = target_.msDepth = 0;
            // Dropping the wish keeps the failed attempt and its log line from coming back in each
            // frame until setMultisample asks again.
            wantSamples_ = 0;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::bindDrawTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, target_.msFbo ? target_.msFbo : target_.fbo);
}

void Renderer::bindWindow() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The draw buffer of the window is chosen explicitly, as captureFrame and present later expect
    // the picture in the back buffer.
    glDrawBuffer(GL_BACK);
}

// Ends an off-screen frame: averages the samples into the plain framebuffer if there are any, and
// notes the size, so that present and captureFrame find a finished picture in target_.fbo. Depth
// is not carried over.
void Renderer::resolveTarget() {
    frameInWindow_ = false;
    if (target_.msFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_.fbo);
        // Averaging samples by a blit does not allow scaling, so both rectangles are the whole
        // target.
        glBlitFramebuffer(0, 0, target_.width, target_.height, 0, 0, target_.width, target_.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    haveFrame_ = true;
    frameWidth_ = target_.width;
    frameHeight_ = target_.height;
}

// Brings the finished frame to the window; swapping the buffers is up to the caller. An off-screen
// frame stays in its target, so it can be presented again or captured later.
void Renderer::present(int width, int height) {
    if (frameInWindow_) {
        // Already in the back buffer; once swapped it is gone from there.
        frameInWindow_ = false;
        // With the flag down, captureFrame returns nullptr and drawScene does not present again
        // until a new frame has been drawn.
        haveFrame_ = false;
        return;
    }
    if (!target_.fbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Blits and clears obey the scissor, so one left on would cut the picture.
    glDisable(GL_SCISSOR_TEST);
    if (width != target_.width || height != target_.height) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // A frame larger than the window is shrunk to it, a smaller one keeps its size at the lower
    // left: 800 x 600 in a 1000 x 700 window leaves black at the right and on top.
    glBlitFramebuffer(0, 0, target_.width, target_.height, 0, 0, std::min(width, target_.width),
                      std::min(height, target_.height), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Reads the last frame back as a texture with its top row first, or returns nullptr when there is
// none. The read waits for the GPU to finish the frame. In window mode it has to come before
// present, which gives the frame up.
std::shared_ptr<engine::Texture2D> Renderer::captureFrame() {
    if (!haveFrame_ || (!frameInWindow_ && !target_.fbo)) return nullptr;
    int w = frameWidth_, h = frameHeight_;
    if (!captureOverlay_.empty()) {
        if (frameInWindow_)
            bindWindow();
        else
            glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
        // Drawn into the frame's own framebuffer before the pixels are read, so that the copy
        // contains it.
        drawOverlay(captureOverlay_, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    std::vector<uint8_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameInWindow_ ? 0 : target_.fbo);
    // The read buffer is chosen as well as the framebuffer, since the frame has not been swapped
    // to the front yet.
    if (frameInWindow_) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows start at the bottom; pictures at the top. A capture is opaque.
    std::vector<uint8_t> flipped(rows.size());
    // Row y is taken from row h - 1 - y: in a picture three rows high, GL's row 2 becomes row 0.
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
    // The preparation below already adds to the counters, so they are reset before it.
    stats_ = {};
    std::vector<engine::UIDrawItem> ui = engine::Canvas::drawList();
    std::vector<engine::Camera*> cameras = engine::Camera::allCameras();

    // First the work of this thread alone: what each camera draws, culled and batched. The shadows first:
    // the shadowed camera's meshes wholly past their reach are batched apart, drawn without lookups.
    prepareShadows(cameras);
    // Two slots per camera, opaque then transparent: camera 1 uses slots 2 and 3. The list only
    // grows, so the vectors inside keep their memory from frame to frame.
    if (prepared_.size() < cameras.size() * 2) prepared_.resize(cameras.size() * 2);
    for (size_t i = 0; i < cameras.size(); ++i) {
        engine::Camera& cam = *cameras[i];
        // Rounded as in drawCamera, so the pixel sizes used for leaving things out fit the
        // viewport that is drawn.
        float vh = std::round(cam.pixelRect().height);
        glm::mat4 view = cam.worldToCameraMatrix();
        glm::mat4 viewProj = cam.projectionMatrix() * view;
        const MeshView v = meshView(cam, viewProj, view, vh);
        // These calls share meshItems_ and meshOrder_, so each result has to be complete in its
        // own slot before the next call starts.
        prepareMeshes(v, Pass::Opaque, prepared_[2 * i]);
        prepareMeshes(v, Pass::Transparent, prepared_[2 * i + 1]);
    }
    // Then the previous frame goes to the window: a software rasteriser has shaded it meanwhile,
    // on its own threads, instead of holding this one.
    if (presenter_ && haveFrame_) presenter_();

    // Decided after the previous frame was handed over: that frame sits in the back buffer about
    // to be cleared, or in the target that is about to be resized or released.
    const bool direct = drawsIntoWindow();
    if (!direct)
        ensureTarget(width, height);
    else if (target_.fbo)
        releaseTarget(); // left from a clip or a multisampled quality
    // The maps have a framebuffer of their own, so this comes before the frame's target is bound
    // and its viewport is set.
    drawShadowMaps();
    if (direct)
        bindWindow();
    else
        bindDrawTarget();
    glViewport(0, 0, width, height);
    // Clearing obeys both the scissor and the depth mask; with either left over from earlier
    // draws, parts of the old frame or its depth would survive.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    Color empty = palette::kNoCamera;
    glClearColor(empty.r, empty.g, empty.b, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Cameras draw in list order, a later one over an earlier one, and slot pairs are matched to
    // cameras by position in the same list.
    for (size_t i = 0; i < cameras.size(); ++i)
        drawCamera(*cameras[i], width, height, ui, prepared_[2 * i], prepared_[2 * i + 1]);

    // Overlay canvases, and camera canvases whose camera draws nothing, go over every camera.
    std::vector<engine::UIDrawItem> overlay;
    for (const auto& item : ui) {
        const engine::Canvas* c = item.canvas;
        // The same condition as in drawCamera, plus the check that the camera is drawn in this
        // frame; it keeps a canvas from being painted again here. An item without a canvas counts
        // as overlay.
        bool inCameraPass = c && c->renderMode == engine::CanvasRenderMode::ScreenSpaceCamera &&
                            c->worldCamera &&
                            std::find(cameras.begin(), cameras.end(), c->worldCamera.get()) != cameras.end();
        if (!inCameraPass) overlay.push_back(item);
    }
    glViewport(0, 0, width, height);
    drawUI(overlay, width, height);
    if (direct) {
        // No copy is needed in this mode: the pixels already are in the back buffer, and the flags
        // tell present and captureFrame to look there.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        haveFrame_ = true;
        frameInWindow_ = true;
        frameWidth_ = width;
        frameHeight_ = height;
    } else {
        resolveTarget();
    }
    glFlush(); // shading starts now

    text_.endFrame();
    ++frameNumber_;
    if (++framesSinceSweep_ >= 300) {
        framesSinceSweep_ = 0;
        // Text layouts unused for 300 frames are dropped: at frame 900 an entry last used at 599
        // goes and one from 600 stays.
        std::erase_if(fits_, [this](const auto& e) { return e.second.lastUsed < frameNumber_ - 300; });
        cache_.sweep();
    }
}

// Draws one camera into its part of the frame. Opaque meshes fill the depth buffer, the sky then
// shades what they left open, and see-through meshes and quads blend over both. The camera's own
// canvases come last, so nothing of its scene covers them.
void Renderer::drawCamera(engine::Camera& cam, int width, int height,
                          const std::vector<engine::UIDrawItem>& ui, const PreparedMeshes& opaque,
                          const PreparedMeshes& transparent) {
    engine::Rect r = cam.pixelRect();
    int vx = static_cast<int>(std::lround(r.x));
    int vw = static_cast<int>(std::lround(r.width));
    int vh = static_cast<int>(std::lround(r.height));
    // The engine counts y from the top, GL from the bottom. In a frame 600 high, a rectangle at y
    // = 0 with height 300 starts at 300.
    int vy = height - static_cast<int>(std::lround(r.y)) - vh;
    if (vw <= 0 || vh <= 0) return;
    glViewport(vx, vy, vw, vh);
    // A clear ignores the viewport but obeys the scissor; without it this camera would wipe the
    // pictures of the cameras before it.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glDepthMask(GL_TRUE);

    glm::mat4 view = cam.worldToCameraMatrix();
    glm::mat4 proj = cam.projectionMatrix();
    glm::mat4 viewProj = proj * view;
    switch (cam.clearFlags) {
    case engine::CameraClearFlags::Skybox:
        // The colour is left alone because the sky is going to cover it wherever no mesh is drawn.
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case engine::CameraClearFlags::SolidColor:
        glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case engine::CameraClearFlags::Depth:
        // Keeps the colours below it, so this camera's scene is drawn over an earlier camera's,
        // whatever that one's depths were.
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
        // UI is laid out over the whole frame rather than this camera's rectangle. The next camera
        // sets its own viewport again.
        glViewport(0, 0, width, height);
        drawUI(mine, width, height);
    }
}

// Fills the background with one triangle that has no vertex data. The inverse matrix gives the
// shader the way back from a screen position to a direction in the world. Without a skybox the
// colours of a default material are used.
void Renderer::drawSky(const glm::mat4& viewProj) {
    std::shared_ptr<engine::Material> sky = engine::RenderSettings::skybox();
    engine::Material fallback;
    const engine::Material& m = sky ? *sky : fallback;
    const SkyProgram& sp = sky_[m.texture ? 1 : 0];
    sp.program.use();
    glUniformMatrix4fv(sp.inverse, 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj)));
    glUniform3fv(sp.top, 1, glm::value_ptr(rgb(m.skyTop)));
    glUniform3fv(sp.bottom, 1, glm::value_ptr(rgb(m.skyBottom)));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cache_.texture(m.texture));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL); // the far plane itself, where nothing was drawn
    // The sky lies on the far plane and has nothing to add to the depth buffer.
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    // Left off, it would also stop the next depth clear from working.
    glDepthMask(GL_TRUE);
}

// Gathers what culling and level of detail need to know about a camera. At a height of 600 and a
// 90 degree field of view there are 300 / tan(45) = 300 pixels per unit at distance 1; an
// orthographic size of 5 gives 60 anywhere. The clamps keep the divisor away from zero.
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
    // What lies past the draw distance has faded into the sky.
    const float drawDistance =
        cam.orthographic ? 0.0f : cam.farClipPlane * engine::QualitySettings::drawDistanceScale();
    // submitMeshes ends the fog at the same product of far plane and scale. Change both together,
    // or meshes would disappear before they have faded.
    v.volume = viewVolume(viewProj, v.cameraPos, v.cameraForward, drawDistance);
    return v;
}

// World matrices of parents are worked out once per pass: a block's forty parts share three.
glm::mat4 Renderer::worldMatrix(const engine::Transform& t) {
    // Read from the right: scale, then rotate, then move, all in the parent's space.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                      glm::scale(glm::mat4(1.0f), t.localScale());
    const engine::Transform* parent = t.parent();
    if (!parent) return local;
    auto found = worldOfParent_.find(parent);
    if (found != worldOfParent_.end()) return found->second * local;
    glm::mat4 parentWorld = worldMatrix(*parent);
    // Ancestors are stored but not t itself, so the recursion climbs only until it meets a stored
    // one. The results hold as long as nothing moves, and collectMeshItems empties the map at the
    // start of a pass.
    worldOfParent_.emplace(parent, parentWorld);
    return parentWorld * local;
}

// Fills meshItems_ with what this pass can see, each item with its matrix, colours, depth and the
// mesh version to draw. For the opaque pass shadows_ must be set beforehand, as its range decides
// which items need shadow lookups.
void Renderer::collectMeshItems(const MeshView& v, Pass pass) {
    const bool transparentPass = pass == Pass::Transparent;
    const float detailPixels = engine::QualitySettings::detailPixels();
    const engine::Camera& cam = *v.cam;
    std::vector<MeshItem>& items = meshItems_;
    items.clear();
    worldOfParent_.clear();
    const engine::Mesh* lastMesh = nullptr;
    const MeshInfo* lastInfo = nullptr;
    // Where the sun's shadows end in this view (0: it gets none).
    const float shadowReach =
        pass == Pass::Opaque && shadows_.active && shadows_.camera == v.cam ? shadows_.range.z : 0.0f;
    for (engine::MeshRenderer* mr : engine::MeshRenderer::all()) {
        engine::GameObject* go = mr->gameObject();
        if (!layerVisible(go, cam.cullingMask)) continue;
        const engine::Material* mat = mr->material.get();
        // A renderer without a material counts as opaque. One material belongs to one of the two
        // camera passes, so its mesh is not drawn in both.
        bool transparent = mat && mat->shader == engine::MaterialShader::Transparent;
        if (transparent != transparentPass) continue;
        const bool unlit = mat && (mat->shader == engine::MaterialShader::Unlit ||
                                   mat->shader == engine::MaterialShader::Skybox);
        // Glows and markers cast no shadow, nor flat primitives: one-sided, they lie on the ground (whose
        // shadow would fall on nothing) or face the camera.
        if (pass == Pass::Casters &&
            (unlit || mr->mesh == engine::PrimitiveMesh::Plane || mr->mesh == engine::PrimitiveMesh::Quad))
            continue;
        std::shared_ptr<const engine::Mesh> mesh = mr->currentMesh();
        if (!mesh || mesh->triangles.empty() || mesh->positions.empty()) continue;
        glm::mat4 model = worldMatrix(go->transform());
        // Neighbouring renderers mostly share a mesh (a block's boxes): skip the lookup then.
        if (mesh.get() != lastMesh) {
            lastMesh = mesh.get();
            // The pointer stays good while further meshes are added, because the cache keeps its
            // entries in an unordered_map, which does not move them. Entries are swept at the end
            // of a frame, after the items have been used.
            lastInfo = &cache_.info(mesh);
        }
        const MeshInfo* info = lastInfo;
        const MeshInfo& b = *info;
        glm::vec3 center(model * glm::vec4(b.center, 1.0f));
        // The longest column is the largest stretch, so the sphere still encloses the mesh under
        // uneven scaling: a radius of 0.5 scaled by (1, 2, 3) becomes 1.5, too large rather than
        // too small.
        float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                glm::length(glm::vec3(model[2]))});
        float radius = b.radius * scale;
        if (!mayBeSeen(v.volume, center, radius)) continue;
        if (pass == Pass::Casters && mr->mesh == engine::PrimitiveMesh::Box &&
            isGroundSlab(b.boxMin, b.boxMax, model))
            continue;
        // In this view space positive z lies ahead of the eye; zero or less means the centre is
        // beside or behind it.
        float depth = (v.view * glm::vec4(center, 1.0f)).z;
        // Small in the picture: a round primitive gets a coarse stand-in, a detailed mesh its simplified
        // one, and what would cover less than a pixel is left out.
        bool fullDetail = true;
        // With the eye inside the sphere, or right at it, dividing by the depth says nothing about
        // size, so the mesh keeps full detail.
        if (v.orthographic || depth > radius) {
            // This is a radius, so 0.5 is one pixel across. With 300 pixels per unit, a radius of
            // 1 shows as 3 pixels at depth 100 and is left out at depth 700, where it comes to
            // 0.43.
            float onScreen = radius * v.pixelsPerUnit / (v.orthographic ? 1.0f : depth);
            if (onScreen < 0.5f) continue;
            if (onScreen < 10.0f &&
                (mr->mesh == engine::PrimitiveMesh::Sphere || mr->mesh == engine::PrimitiveMesh::Cylinder)) {
                mesh = lowDetailMesh(mr->mesh);
                // The info has to change along with the mesh: its face groups hold indices into
                // that very mesh's points.
                info = &cache_.info(mesh);
                fullDetail = false;
            } else if (onScreen < detailPixels) {
                if (std::shared_ptr<const engine::Mesh> far = cache_.farMesh(mesh)) {
                    mesh = std::move(far);
                    info = &cache_.info(mesh);
                    fullDetail = false;
                    if (pass != Pass::Casters) ++stats_.farMeshes;
                }
            }
        }
        MeshItem it{};
        it.info = info;
        // 0 stands for no texture. It picks the shader variant without one, and the white texture
        // is bound in its place.
        it.texture = mat && mat->texture ? cache_.texture(mat->texture) : 0;
        it.unlit = unlit;
        it.depth = depth;
        it.model = model;
        it.color = mr->effectiveColor();
        it.emissive = mat ? mat->emissive : Color{0, 0, 0, 1};
        // Opaque draws do not blend, so a stray alpha is set to full.
        if (!transparent) it.color.a = 1;
        // Past the reach a pixel is in full sun whatever the map holds, and an unlit one ignores the sun.
        it.shadowed = !unlit && depth - radius < shadowReach;
        // A long stretch drawn in full detail goes part by part: what lies off the view or outside a
        // shadow map's slice is left out, and each part is sorted and thinned at its own distance.
        // See-through meshes stay whole, drawn far to near as one.
        const std::vector<std::shared_ptr<const engine::Mesh>>* parts =
            !transparent && fullDetail ? &cache_.parts(mesh) : nullptr;
        if (!parts || parts->empty()) {
            it.mesh = std::move(mesh);
            items.push_back(std::move(it));
            continue;
        }
        for (const std::shared_ptr<const engine::Mesh>& part : *parts) {
            const MeshInfo& pi = cache_.info(part);
            glm::vec3 pc(model * glm::vec4(pi.center, 1.0f));
            if (!mayBeSeen(v.volume, pc, pi.radius * scale)) continue;
            // Copies matrix, colours and texture from the whole; only mesh, info, depth and shadow
            // use differ by part.
            MeshItem p = it;
            p.mesh = part;
            p.info = &pi;
            p.depth = (v.view * glm::vec4(pc, 1.0f)).z;
            // Decided part by part, so the far end of a long stretch can do without lookups while
            // its near end gets them.
            p.shadowed = !unlit && p.depth - pi.radius * scale < shadowReach;
            items.push_back(std::move(p));
        }
    }
}

// Sets meshOrder_ to the sequence in which the items are drawn; meshItems_ itself stays as
// collected. The steps that follow go through meshOrder_, so this must run before takeInstances
// and emitMeshPieces.
void Renderer::orderMeshItems(bool transparentPass) {
    const std::vector<MeshItem>& items = meshItems_;
    // Sorted through small keys; the items themselves are large.
    std::vector<uint32_t>& order = meshOrder_;
    order.resize(items.size());
    if (transparentPass) {
        // Far to near, and drawn in that order: one batch keeps the order of its triangles.
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Stable, so items at equal depth keep their collected order and do not swap places from
        // frame to frame.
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
        // Whatever forces a separate draw goes into this number: texture 5 with shadows gives 20 +
        // 1 = 21, unlit without them 20 + 2 = 22.
        uint64_t batch =
            (static_cast<uint64_t>(it.texture) << 2) | (it.unlit ? 2u : 0u) | (it.shadowed ? 1u : 0u);
        // Batches are numbered in order of first appearance, the size being read before the
        // insert. The number fits the upper 32 bits of the key, which the batch value itself might
        // not.
        auto rank = batchRank.try_emplace(batch, static_cast<uint32_t>(batchRank.size())).first->second;
        float d = std::max(it.depth, 0.0f);
        uint32_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        // The item's index comes second and settles ties, so equal keys sort the same way each
        // time.
        keys[i] = {(static_cast<uint64_t>(rank) << 32) | bits, i};
    }
    std::sort(keys.begin(), keys.end());
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].second;
}

// The vertices of the ordered items lo..hi in world space, one segment per texture. Runs on a helper
// thread beside others: it only reads the items and writes its own piece.
void Renderer::emitMeshPiece(const MeshView& v, MeshPiece& piece, size_t lo, size_t hi) const {
    // Clearing keeps the memory, so a piece stops allocating once it has seen its largest load.
    piece.vertices.clear();
    piece.indices.clear();
    piece.segments.clear();
    auto byte = [](float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    for (size_t k = lo; k < hi; ++k) {
        const MeshItem& it = meshItems_[meshOrder_[k]];
        // A segment goes on as long as the draw state stays the same. Opaque items arrive grouped;
        // transparent ones come by depth and may switch back and forth between textures.
        if (piece.segments.empty() || piece.segments.back().texture != it.texture ||
            piece.segments.back().unlit != it.unlit || piece.segments.back().shadowed != it.shadowed)
            piece.segments.push_back({it.texture, it.unlit, it.shadowed, piece.indices.size(), 0});
        const engine::Mesh& m = *it.mesh;
        const MeshInfo& info = *it.info;
        const float* M = glm::value_ptr(it.model); // column-major
        const glm::mat3 turn3(it.model);
        // Under uneven scaling a normal turned by the plain matrix would no longer stand upright
        // on its face; the transposed inverse keeps it so.
        const glm::mat3 faceTurn = glm::transpose(glm::inverse(turn3));
        // A face's area grows with the model's determinant over the normal's stretch.
        const float det = std::abs(glm::determinant(turn3));
        // The item's centre is level with the eye or behind it, so its depth says nothing about
        // the size of its faces and the size test below is skipped.
        const bool closeUp = it.depth <= 0;
        const uint8_t color[4] = {byte(it.color.r), byte(it.color.g), byte(it.color.b), byte(it.color.a)};
        const uint8_t emissive[4] = {byte(it.emissive.r), byte(it.emissive.g), byte(it.emissive.b), 255};
        const bool hasNormals = m.normals.size() >= m.positions.size();
        const bool hasUvs = m.uvs.size() >= m.positions.size();
        // Maps a mesh point to its vertex in this piece, -1 meaning not written yet. Between items
        // all entries are -1; the list of touched ones lets them be reset without going over the
        // whole table.
        if (piece.remap.size() < m.positions.size()) piece.remap.resize(m.positions.size(), -1);
        piece.touched.clear();
        // Pixels per world unit at this renderer, squared: for the size of its faces on screen.
        const float ppu = v.orthographic ? v.pixelsPerUnit : v.pixelsPerUnit / std::max(it.depth, 1e-3f);
        const float ppu2 = ppu * ppu * det;
        for (const MeshInfo::FaceGroup& g : info.groups) {
            // Faces turned away from the camera are not sent at all, nor faces that would cover
            // less than a third of a pixel (the far ends of sleepers and rails).
            glm::vec3 n = faceTurn * g.normal;
            // One point of the plane is enough, since every point in it gives the same sign. An
            // orthographic view has one direction for all faces.
            glm::vec3 toEye = v.orthographic ? -v.cameraForward
                                             : v.cameraPos - glm::vec3(it.model * glm::vec4(g.point, 1.0f));
            float facing = n.x * toEye.x + n.y * toEye.y + n.z * toEye.z;
            if (facing <= 0) continue;
            // facing holds the normal's stretch, the eye distance and the cosine of the tilt;
            // comparing with the eye distance times 0.33 saves a division. An unscaled face of
            // area 0.01 seen head-on covers 1 pixel at 10 pixels per unit and is kept; at 5 it
            // covers 0.25 and is dropped.
            if (!closeUp && g.area * facing * ppu2 < 0.33f * glm::length(toEye)) continue;
            for (uint32_t index : g.triangles) {
                int32_t& slot = piece.remap[index];
                // A point shared by several triangles is transformed once per item, and points
                // whose faces were all left out are not transformed.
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
                    std::memcpy(mv.emissive, emissive, 4);
                    piece.vertices.push_back(mv);
                }
                piece.indices.push_back(static_cast<uint32_t>(slot));
            }
        }
        // Restores the -1 entries the next item counts on, whichever mesh it uses.
        for (uint32_t index : piece.touched)
            piece.remap[index] = -1;
        // Set again after each item, so the segment covers the items added to it so far.
        piece.segments.back().count = piece.indices.size() - piece.segments.back().first;
    }
}

// Large scenes are cut into pieces worked out side by side (the rasteriser's threads are idle until the
// draws come).
size_t Renderer::emitMeshPieces(const MeshView& v) {
    constexpr size_t kItemsPerPiece = 1500;
    const size_t count = meshOrder_.size();
    // 1000 items make one piece, 4600 make three, and from 9000 on there are six. A single piece
    // starts no thread.
    const size_t pieceCount = std::clamp<size_t>(count / kItemsPerPiece, 1, 6);
    // Grown before the helpers start; resizing later would move pieces they are writing to.
    if (meshPieces_.size() < pieceCount) meshPieces_.resize(pieceCount);
    std::vector<std::thread> helpers;
    for (size_t p = 1; p < pieceCount; ++p)
        helpers.emplace_back([this, &v, p, count, pieceCount] {
            // A piece ends where the next begins, so no item is missed or done twice: 4600 items
            // in three pieces split at 1533 and 3066.
            emitMeshPiece(v, meshPieces_[p], count * p / pieceCount, count * (p + 1) / pieceCount);
        });
    // This thread does the first piece itself while the helpers work.
    emitMeshPiece(v, meshPieces_[0], 0, count / pieceCount);
    // The helpers refer to v and to the shared lists, so they must be finished before this returns
    // and the pieces are read.
    for (std::thread& t : helpers)
        t.join();
    // Returned because meshPieces_ may hold more pieces, left from a larger pass.
    return pieceCount;
}

// The pieces one after another, neighbouring segments of one texture joined into one batch.
void Renderer::joinMeshPieces(size_t pieceCount, PreparedMeshes& out) const {
    auto& batches = out.batches;
    for (size_t p = 0; p < pieceCount; ++p) {
        const MeshPiece& piece = meshPieces_[p];
        // Pieces number their vertices from 0. If the first has 100, index 7 of the second becomes
        // 107.
        const auto base = static_cast<uint32_t>(out.vertices.size());
        const size_t indexBase = out.indices.size();
        out.vertices.insert(out.vertices.end(), piece.vertices.begin(), piece.vertices.end());
        for (uint32_t i : piece.indices)
            out.indices.push_back(base + i);
        for (const MeshPiece::Segment& seg : piece.segments) {
            // A batch cut in two at a piece border is put together again. Adding the count is
            // enough, because the indices were appended in the same order and follow directly.
            if (!batches.empty() && batches.back().texture == seg.texture &&
                batches.back().unlit == seg.unlit && batches.back().shadowed == seg.shadowed)
                batches.back().indexCount += seg.count;
            else
                batches.push_back({seg.texture, seg.unlit, seg.shadowed, indexBase + seg.first, seg.count});
        }
    }
}

// Turns one pass of one view into data ready for upload, without touching GL's drawing state. The
// order is fixed: collect, order, take out the instanced items, then work out vertices for the
// rest.
void Renderer::prepareMeshes(const MeshView& v, Pass pass, PreparedMeshes& out) {
    // Emptied before the early return below, so a view without meshes does not draw last frame's.
    out.vertices.clear();
    out.indices.clear();
    out.batches.clear();
    out.instances.clear();
    out.groups.clear();
    collectMeshItems(v, pass);
    if (meshItems_.empty()) return;
    orderMeshItems(pass == Pass::Transparent);
    // Must come before the vertices are worked out, as it removes items from meshOrder_.
    // Transparent items are kept out of it, since grouping by mesh would break their far to near
    // order.
    if (pass == Pass::Opaque) takeInstances(out);
    // meshOrder_ holds just the items that were not instanced by now, so the sum counts each drawn
    // item once.
    const int drawn = static_cast<int>(meshOrder_.size() + out.instances.size());
    if (pass == Pass::Casters)
        stats_.shadowCasters += drawn;
    else
        stats_.meshInstances += drawn;
    stats_.instanced += static_cast<int>(out.instances.size());
    if (!meshOrder_.empty()) joinMeshPieces(emitMeshPieces(v), out);
}

// Many copies of one mesh in view (sleepers, fence posts, trees) are drawn from one copy of the mesh on
// the GPU with a placement each, instead of each copy's vertices being worked out and sent every frame.
void Renderer::takeInstances(PreparedMeshes& out) {
    // 0 switches instancing off, and every item then goes through the batches.
    if (instanceMin_ == 0) return;
    // What the copies in one instanced draw must have in common. Colour and placement may differ,
    // as they are sent per copy.
    struct Key {
        const engine::Mesh* mesh;
        GLuint texture;
        bool unlit;
        bool shadowed;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            // The multiplication spreads small texture names over the whole word. A collision
            // costs a comparison, not a wrong match, since the full key is compared too.
            return std::hash<const void*>()(k.mesh) ^
                   (static_cast<size_t>(k.texture) * 0x9e3779b97f4a7c15ull) ^ (k.unlit ? 1u : 0u) ^
                   (k.shadowed ? 2u : 0u);
        }
    };
    // Counted in a pass of its own, because the first copy can be sorted out only when the total
    // is known.
    std::unordered_map<Key, size_t, KeyHash> count;
    for (uint32_t i : meshOrder_) {
        const MeshItem& it = meshItems_[i];
        ++count[{it.mesh.get(), it.texture, it.unlit, it.shadowed}];
    }
    std::unordered_map<Key, size_t, KeyHash> groupOf;
    auto byte = [](float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    std::vector<std::vector<Instance>> perGroup;
    size_t kept = 0;
    for (uint32_t i : meshOrder_) {
        const MeshItem& it = meshItems_[i];
        Key k{it.mesh.get(), it.texture, it.unlit, it.shadowed};
        if (count[k] < instanceMin_) {
            // The list is compacted while it is read. kept does not get ahead of the read
            // position, so no unread entry is overwritten, and the rest stays ordered near to far.
            meshOrder_[kept++] = i;
            continue;
        }
        // The value is the group's position in out.groups; perGroup grows in step with it, so one
        // number serves both lists.
        auto [g, added] = groupOf.try_emplace(k, out.groups.size());
        if (added) {
            out.groups.push_back({it.mesh, it.texture, it.unlit, it.shadowed, 0, 0});
            perGroup.emplace_back();
        }
        Instance in;
        std::memcpy(in.model, glm::value_ptr(it.model), sizeof in.model);
        // Worked out once per copy here, so the vertex shader need not invert a matrix for each
        // vertex.
        const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(it.model)));
        std::memcpy(in.normal, glm::value_ptr(normal), sizeof in.normal);
        in.color[0] = byte(it.color.r);
        in.color[1] = byte(it.color.g);
        in.color[2] = byte(it.color.b);
        // Only opaque items get here, so alpha is full.
        in.color[3] = 255;
        in.emissive[0] = byte(it.emissive.r);
        in.emissive[1] = byte(it.emissive.g);
        in.emissive[2] = byte(it.emissive.b);
        in.emissive[3] = 255;
        perGroup[g->second].push_back(in);
    }
    meshOrder_.resize(kept);
    // The groups' placements go into one array for a single upload: groups of 30 and 12 copies
    // start at 0 and 30.
    for (size_t g = 0; g < out.groups.size(); ++g) {
        out.groups[g].first = out.instances.size();
        out.groups[g].count = perGroup[g].size();
        out.instances.insert(out.instances.end(), perGroup[g].begin(), perGroup[g].end());
    }
}

namespace {

// An approximate sRGB decoding: 0.5 becomes about 0.22. Negative input is raised to 0, as a power
// of a negative number with a fractional exponent is not a number.
float toLinear(float c) {
    return std::pow(std::max(c, 0.0f), 2.2f);
}
glm::vec3 linear(Color c) {
    return {toLinear(c.r), toLinear(c.g), toLinear(c.b)};
}

} // namespace

// Gathers lights, fog and shadow data for a camera and draws what prepareMeshes left for it. It is
// called once for the opaque and once for the transparent meshes, and sets the GL state that
// differs between the two.
void Renderer::submitMeshes(const engine::Camera& cam, const glm::mat4& viewProj,
                            const PreparedMeshes& prepared, bool transparentPass) {
    if (prepared.batches.empty() && prepared.groups.empty()) return;
    const glm::vec3 cameraPos = cam.transform().position();
    const glm::vec3 cameraForward = cam.transform().forward();
    // The low graphics setting lights with fewer point lights and draws less far.
    const float farPlane = cam.farClipPlane * engine::QualitySettings::drawDistanceScale();
    // At most 4, which is the size of the arrays below, whatever the quality setting says.
    const int pointLimit = std::min(4, engine::QualitySettings::pointLightLimit());
    // Lights: the first directional light is the sun; up to four point lights add to it, and the two
    // spot lights nearest the camera (headlights) light what they shine on pixel by pixel.
    glm::vec3 sunDir = glm::normalize(glm::vec3(0.35f, -0.8f, 0.45f));
    // This colour and the direction above apply when the scene has no directional light.
    glm::vec3 sunColor(0.7f);
    bool haveSun = false;
    glm::vec4 pointPos[4];
    glm::vec3 pointColor[4];
    int points = 0;
    // The fourth component of pos is the range, that of dir the cosine of half the cone's angle.
    // The distance is there for choosing the nearest.
    struct Spot {
        float distance;
        glm::vec4 pos, dir;
        glm::vec3 color;
    };
    std::vector<Spot> spots;
    for (engine::Light* l : engine::Light::all()) {
        // Intensities were chosen by eye on sRGB colours: a sun at half strength at night should look
        // half as bright, so the intensity scales the colour before it is made linear.
        Color scaled = l->color;
        scaled.r *= l->intensity;
        scaled.g *= l->intensity;
        scaled.b *= l->intensity;
        glm::vec3 c = linear(scaled);
        // Further directional lights match none of the branches and add nothing; point lights
        // beyond the limit are passed over in list order, not by distance.
        if (l->type == engine::LightType::Directional && !haveSun) {
            sunDir = glm::normalize(l->transform().forward());
            sunColor = c;
            haveSun = true;
        } else if (l->type == engine::LightType::Point && points < pointLimit) {
            pointPos[points] = glm::vec4(l->transform().position(), l->range);
            pointColor[points] = c;
            ++points;
        } else if (l->type == engine::LightType::Spot && l->intensity > 0) {
            glm::vec3 at = l->transform().position();
            // The clamp keeps half the angle below 90 degrees, so its cosine stays positive: a 60
            // degree cone gives cos(30) = 0.87.
            float half = glm::radians(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f);
            spots.push_back({glm::length(at - cameraPos), glm::vec4(at, l->range),
                             glm::vec4(glm::normalize(l->transform().forward()), std::cos(half)), c});
        }
    }
    std::sort(spots.begin(), spots.end(),
              [](const Spot& a, const Spot& b) { return a.distance < b.distance; });
    // Matches the arrays of two that setUp fills.
    if (spots.size() > 2) spots.resize(2);
    std::shared_ptr<engine::Material> sky = engine::RenderSettings::skybox();
    // The fog is the sky's colour at the horizon, so what fades out meets the sky behind it.
    Color fog = sky ? sky->skyBottom : engine::Material().skyBottom;
    Color ambient = sky && sky->skyAmbient ? *sky->skyAmbient : engine::RenderSettings::ambientLight();
    // The maps were fitted to one camera's view, so other cameras draw without them, as do
    // see-through meshes.
    const bool shadowed = shadows_.active && shadows_.camera == &cam && !transparentPass;
    const int cascades = shadowed ? shadows_.cascades : 0;

    // Uniform values belong to a program, so each variant needs the full set before its first draw
    // in this call.
    auto setUp = [&](LitProgram& lp) {
        lp.program.use();
        glUniformMatrix4fv(lp.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(lp.lightDir, 1, glm::value_ptr(sunDir));
        glUniform3fv(lp.lightColor, 1, glm::value_ptr(sunColor));
        glUniform3fv(lp.ambient, 1, glm::value_ptr(linear(ambient)));
        glUniform3fv(lp.cameraPos, 1, glm::value_ptr(cameraPos));
        glUniform3fv(lp.cameraForward, 1, glm::value_ptr(cameraForward));
        glUniform3fv(lp.fogColor, 1, glm::value_ptr(linear(fog)));
        // With a far plane of 1000 the fog range runs from 350 to 1000.
        glUniform2f(lp.fogRange, farPlane * 0.35f, farPlane);
        glUniform1i(lp.pointCount, points);
        if (points > 0) {
            glUniform4fv(lp.pointPos, points, glm::value_ptr(pointPos[0]));
            glUniform3fv(lp.pointColor, points, glm::value_ptr(pointColor[0]));
        }
        if (cascades > 0) {
            // The maps lie side by side in one texture, each tile given as offset and size: two
            // maps give (0, 0, 0.5, 1) and (0.5, 0, 0.5, 1).
            glm::vec4 tiles[2];
            for (int i = 0; i < cascades; ++i)
                tiles[i] = glm::vec4(static_cast<float>(i) / static_cast<float>(cascades), 0.0f,
                                     1.0f / static_cast<float>(cascades), 1.0f);
            // Clip space -1..1 to 0..1.
            const glm::mat4 half = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                                   glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
            const glm::mat4 first = half * shadows_.viewProj[0];
            glUniformMatrix4fv(lp.shadowMat, 1, GL_FALSE, glm::value_ptr(first));
            // One push for both maps: the first's, unless the second needs much more.
            glUniform1f(lp.shadowBias, cascades > 1 ? std::max(shadows_.bias[0], 0.5f * shadows_.bias[1])
                                                    : shadows_.bias[0]);
            // Both maps look along the same light, so their coordinates differ by a scale and an
            // offset per axis, and the shader can derive the second from the first. If the second
            // covers four times the width, its scale is 0.25. This would fail if the maps were
            // turned differently.
            if (cascades > 1) {
                const glm::mat4 second = half * shadows_.viewProj[1];
                glm::vec3 scale, offset;
                for (int k = 0; k < 3; ++k) {
                    const float a =
                        glm::length(glm::vec3(second[0][k], second[1][k], second[2][k])) /
                        std::max(glm::length(glm::vec3(first[0][k], first[1][k], first[2][k])), 1e-12f);
                    scale[k] = a;
                    offset[k] = second[3][k] - a * first[3][k];
                }
                glUniform3fv(lp.secondScale, 1, glm::value_ptr(scale));
                glUniform3fv(lp.secondOffset, 1, glm::value_ptr(offset));
            }
            glUniform4fv(lp.shadowTile, cascades, glm::value_ptr(tiles[0]));
            glUniform3fv(lp.shadowRange, 1, glm::value_ptr(shadows_.range));
            // The texture is as wide as its maps together: two maps of 1024 have texels of 1/2048
            // by 1/1024.
            glUniform2f(lp.shadowTexel, 1.0f / static_cast<float>(shadows_.size * cascades),
                        1.0f / static_cast<float>(shadows_.size));
        }
        // Skipped without spot lights; use asks for a variant without spots then.
        if (!spots.empty()) {
            glm::vec4 pos[2], dir[2];
            glm::vec3 col[2];
            for (size_t i = 0; i < spots.size(); ++i) {
                pos[i] = spots[i].pos;
                dir[i] = spots[i].dir;
                col[i] = spots[i].color;
            }
            const auto n = static_cast<GLsizei>(spots.size());
            glUniform1i(lp.spotCount, n);
            glUniform4fv(lp.spotPos, n, glm::value_ptr(pos[0]));
            glUniform4fv(lp.spotDir, n, glm::value_ptr(dir[0]));
            glUniform3fv(lp.spotColor, n, glm::value_ptr(col[0]));
        }
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // A mirror's view is turned left for right, which turns every triangle's winding round with it.
    glFrontFace(cam.mirrored ? GL_CCW : GL_CW);
    // See-through meshes are hidden by what is nearer but write no depth themselves, so they do
    // not cut holes into others drawn after them.
    if (transparentPass) {
        glEnable(GL_BLEND);
        // Alpha adds up with its own factors: half-transparent over opaque gives 0.5 + 1 * 0.5 =
        // 1. With the colour's factors it would come out as 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    if (cascades > 0) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadows_.depth);
    }
    // Back to unit 0, because the draws below bind their colour textures to whichever unit is
    // active.
    glActiveTexture(GL_TEXTURE0);

    // One program per kind of draw; the uniforms are set again only when the program changes.
    LitProgram* current = nullptr;
    // Picks the variant for a draw and returns nullptr if it could not be built, in which case the
    // caller skips the draw. Draws marked as beyond the shadows' reach get the cheaper variant
    // with no maps.
    auto use = [&](bool instanced, bool textured, bool shadowedDraw) {
        LitProgram* lp =
            litProgram(instanced, shadowedDraw ? cascades : 0, shadows_.soft, !spots.empty(), textured);
        if (lp && lp != current) setUp(*lp);
        current = lp;
        return lp;
    };
    auto drawBatches = [&] {
        if (!prepared.batches.empty()) {
            glBindVertexArray(meshVao_);
            stats_.meshTriangles += static_cast<int>(prepared.indices.size() / 3);
            glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
            // Giving the buffer new storage lets the driver leave the old one to draws still under
            // way, rather than wait for them.
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(prepared.vertices.size() * sizeof(MeshVertex)),
                         prepared.vertices.data(), GL_STREAM_DRAW);
            // Goes into the state of the bound vertex array, so meshVao_ must be bound first or
            // another mesh's index buffer would be replaced.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(prepared.indices.size() * sizeof(uint32_t)),
                         prepared.indices.data(), GL_STREAM_DRAW);
            for (const MeshBatch& b : prepared.batches) {
                LitProgram* lp = use(false, b.texture != 0, b.shadowed);
                if (!lp) continue;
                glUniform1i(lp->unlit, b.unlit ? 1 : 0);
                glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : cache_.white());
                // The last argument is a byte offset into the index buffer: index 300 starts at
                // byte 1200.
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(b.firstIndex * sizeof(uint32_t)));
                ++stats_.drawCalls;
            }
        }
    };
    // Draws the instanced groups. The placements of all of them are uploaded at once, and each
    // group then points the mesh's vertex array at its own stretch of them.
    auto drawGroups = [&] {
        if (!prepared.groups.empty()) {
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(prepared.instances.size() * sizeof(Instance)),
                         prepared.instances.data(), GL_STREAM_DRAW);
            const auto stride = static_cast<GLsizei>(sizeof(Instance));
            for (const InstanceGroup& g : prepared.groups) {
                const GpuCache::GpuMesh& gm = cache_.gpuMesh(g.mesh);
                LitProgram* lp = use(true, g.texture != 0, g.shadowed);
                if (gm.indexCount == 0 || !lp) continue;
                // Bound after gpuMesh, which uploads the mesh on first use and may have changed
                // the bindings, as may the buffer below.
                glBindVertexArray(gm.vao);
                glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
                // GL 3.3 has no draw call that takes a first instance, so the attributes
                // themselves start at the group's first placement.
                const size_t base = g.first * sizeof(Instance);
                auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
                glEnableVertexAttribArray(3);
                glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Instance, color)));
                // A divisor of 1 moves on once per copy instead of once per vertex, so one
                // placement serves the whole mesh.
                glVertexAttribDivisor(3, 1);
                glEnableVertexAttribArray(4);
                glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                      at(offsetof(Instance, emissive)));
                glVertexAttribDivisor(4, 1);
                // An attribute holds at most four floats, so the matrix goes in by columns at 5 to
                // 8, and the normal matrix below at 9 to 11.
                for (GLuint c = 0; c < 4; ++c) {
                    glEnableVertexAttribArray(5 + c);
                    glVertexAttribPointer(5 + c, 4, GL_FLOAT, GL_FALSE, stride,
                                          at(offsetof(Instance, model) + c * 4 * sizeof(float)));
                    glVertexAttribDivisor(5 + c, 1);
                }
                for (GLuint c = 0; c < 3; ++c) {
                    glEnableVertexAttribArray(9 + c);
                    glVertexAttribPointer(9 + c, 3, GL_FLOAT, GL_FALSE, stride,
                                          at(offsetof(Instance, normal) + c * 3 * sizeof(float)));
                    glVertexAttribDivisor(9 + c, 1);
                }
                glUniform1i(lp->unlit, g.unlit ? 1 : 0);
                glBindTexture(GL_TEXTURE_2D, g.texture ? g.texture : cache_.white());
                // The null pointer means the start of the index buffer recorded in the mesh's
                // vertex array.
                glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_INT, nullptr,
                                        static_cast<GLsizei>(g.count));
                stats_.meshTriangles += static_cast<int>(g.count) * (gm.indexCount / 3);
                ++stats_.drawCalls;
            }
        }
    };
    // The instanced copies first (the ground tiles under the track, ballast, trees): drawn near to far before
    // the batches, they hide more of the batches than the batches hide of them, and a hidden pixel fails the
    // depth test before it is shaded (in level 15 under way about 30 % fewer pixels shaded).
    drawGroups();
    drawBatches();
    glBindVertexArray(0);
    // Quads drawn later may be wound either way, for instance when a sprite is mirrored by its
    // scale, and must not be culled.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

// Draws sprites, particles and lines, in that order, as blended quads in world space. They are
// hidden by meshes in front of them but not by each other's depth, so what comes later in the list
// is drawn on top. It uses the same quad lists as the UI and so starts by emptying them.
void Renderer::drawWorldQuads(engine::Camera& cam, const glm::mat4& viewProj, const glm::mat4& view) {
    quadVertices_.clear();
    quadBatches_.clear();
    scissorOn_ = false;
    const int mask = cam.cullingMask;
    // glm indexes column first, so this picks the first row of the view's rotation, which is the
    // camera's right in world space; the second row is its up.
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
        // Tells the shader how to colour the quad: 1 for particles without a texture, which also
        // get corner coordinates from -1 to 1, and 0 for the rest.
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
    // Stable, so sprites equal in order and depth keep the engine's order.
    std::stable_sort(sprites.begin(), sprites.end(), [](const SpriteItem& a, const SpriteItem& b) {
        if (a.sr->sortingOrder != b.sr->sortingOrder) return a.sr->sortingOrder < b.sr->sortingOrder;
        return a.depth > b.depth;
    });
    for (const SpriteItem& s : sprites) {
        const engine::Sprite& sp = *s.sr->sprite;
        engine::Vec2 size = sp.worldSize();
        // A sprite without a size of its own takes the texture's: 64 pixels at 32 per unit make 2
        // units. With neither there is nothing to draw.
        if (size.x <= 0 || size.y <= 0) {
            if (!sp.texture) continue;
            size = {sp.texture->width() / sp.pixelsPerUnit, sp.texture->height() / sp.pixelsPerUnit};
        }
        // The pivot lies at the local origin and is counted from the left and the top: a width of
        // 2 with pivot 0.5 runs from -1 to 1, and a pivot y of 0 hangs the sprite below the
        // origin.
        float left = -sp.pivot.x * size.x, right = (1 - sp.pivot.x) * size.x;
        float top = sp.pivot.y * size.y, bottom = -(1 - sp.pivot.y) * size.y;
        glm::mat4 m = s.sr->transform().localToWorld();
        auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0, 1)); };
        float u0 = sp.uvRect.x, u1 = sp.uvRect.x + sp.uvRect.width;
        float t0 = sp.uvRect.y, t1 = sp.uvRect.y + sp.uvRect.height;
        // Flipping swaps texture coordinates rather than corners, so the sprite stays in place
        // even when its pivot is off centre.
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
        // Repeating the first point adds the closing segment to the loop below.
        if (lr->loop) pts.push_back(pts.front());
        float half = lr->width * 0.5f;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            glm::vec3 a = pts[i], b = pts[i + 1];
            glm::vec3 along = b - a;
            // Two points in one place have no direction to build a ribbon from.
            if (glm::length(along) < 1e-6f) continue;
            glm::vec3 toCam = camPos - (a + b) * 0.5f;
            // At right angles to both the line and the way to the camera, so the ribbon shows its
            // full width.
            glm::vec3 side = glm::cross(along, toCam);
            // A line pointing straight at the camera has no such direction, and normalising the
            // zero vector would give invalid corners.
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
    // Quads are tested against the depth buffer but leave it alone; the clear corners of a
    // particle would otherwise hide what is drawn behind it.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    flushQuads(viewProj);
    glDepthMask(GL_TRUE);
}

// ---- quad batch ----

void Renderer::setScissor(const engine::Rect* clip, int width, int height) {
    (void)width;
    // No rectangle means no clipping for the quads that follow. The setting is just noted here and
    // stored with each batch, and GL sees it in flushQuads.
    if (!clip) {
        scissorOn_ = false;
        return;
    }
    // Rounded outwards, so a pixel the rectangle covers in part is still drawn.
    int x0 = static_cast<int>(std::floor(clip->x)), y0 = static_cast<int>(std::floor(clip->y));
    int x1 = static_cast<int>(std::ceil(clip->xMax())), y1 = static_cast<int>(std::ceil(clip->yMax()));
    scissorOn_ = true;
    scissorBox_[0] = x0;
    // Turned over for GL, which counts from the bottom: in a height of 600, a clip from 10 to 50
    // starts at 550 and is 40 high.
    scissorBox_[1] = height - y1;
    // A rectangle turned inside out becomes empty, since GL rejects negative sizes.
    scissorBox_[2] = std::max(0, x1 - x0);
    scissorBox_[3] = std::max(0, y1 - y0);
}

// Adds a quad, its corners given in order around the edge. It joins the last batch if texture and
// clipping agree. Earlier batches are not searched, because joining one of those would change the
// order in which quads cover each other.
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
    // Two triangles that share the diagonal from corner 0 to corner 2.
    for (int i : {0, 1, 2, 0, 2, 3})
        quadVertices_.push_back(c[i]);
    quadBatches_.back().count += 6;
}

// Uploads the collected quads, draws them batch by batch and empties the lists. Depth test and
// blending are left as the caller set them.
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
    // The last batch may have left clipping on, which would cut later clears and blits.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    quadVertices_.clear();
    quadBatches_.clear();
}

// ---- a full-screen picture ----

void Renderer::drawPicture(const std::vector<uint8_t>& rgba, int pw, int ph, int width, int height) {
    // A picture replaces the scene for this frame. It goes through the off-screen target even
    // where scenes are drawn into the window, and resolveTarget marks it as the frame to present.
    stats_ = {};
    ensureTarget(width, height);
    bindDrawTarget();
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    Color black = palette::kLetterbox;
    glClearColor(black.r, black.g, black.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With an empty size or too few bytes the upload is skipped, and the frame shows the bars'
    // colour alone.
    if (pw > 0 && ph > 0 && rgba.size() >= static_cast<size_t>(pw) * static_cast<size_t>(ph) * 4) {
        glBindTexture(GL_TEXTURE_2D, pictureTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // New storage is allocated just when the size changes; pictures of the same size, such as
        // a running clip, overwrite the old one.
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
        // A 640 x 480 picture in a 1920 x 1080 frame is scaled by min(3, 2.25) = 2.25 to 1440 x
        // 1080, and x becomes 240 for equal bars on both sides.
        float w = pw * scale, h = ph * scale;
        float x = (width - w) * 0.5f, y = (height - h) * 0.5f;
        Color white{1, 1, 1, 1};
        QuadVertex q[4] = {};
        // The picture's first row is its top one, so a texture coordinate of 0 goes to the upper
        // edge, where y is 0 as well.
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
        // The picture has to replace what is under it, so it is neither tested against depth nor
        // mixed with the bars' colour.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        // The projection puts y = 0 at the top and height at the bottom, in pixels, to suit the
        // corners set above.
        flushQuads(
            glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f));
    }
    resolveTarget();
}

} // namespace platform::gl
