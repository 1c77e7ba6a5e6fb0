#pragma once
// The OpenGL 3.3 renderer: every camera in depth order with its clear flags (meshes lit by the sun,
// the sky behind them, sprites, particles, lines, its camera canvases), then the overlay UI. Meshes
// are culled to the view and its draw distance; many copies of one mesh are drawn as instances, the rest
// in a few large batches of world-space vertices, detailed meshes far away by their simplified stand-ins.
// The main 3D camera gets the sun's shadows from one or two shadow maps fitted to its near view. Lighting
// is worked out in linear light and fogged into the sky's colour towards the draw distance. Without
// multisampling a frame is drawn straight into the window's back buffer (a software rasteriser saves a
// full-screen copy); with it, into an off-screen target that is resolved and copied there. Either holds the
// last frame for screen captures until it is shown.
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Canvas.h"
#include "platform/gl/Culling.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/GpuCache.h"
#include "platform/gl/TextCache.h"

#include <glm/mat4x4.hpp>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Camera;
class InputField;
class Transform;
} // namespace engine

namespace platform::gl {

class Renderer : public engine::ScreenCaptureBackend {
  public:
    Renderer();
    ~Renderer() override;

    /// @brief Builds shaders and buffers; needs a current GL 3.3 core context. False with a reason.
    bool init(std::string& error);

    /// @brief Draws the scene as it stands into the frame target of width x height pixels.
    void drawScene(int width, int height);
    /// @brief Draws a picture full screen, letterboxed on black, into the frame target.
    void drawPicture(const std::vector<uint8_t>& rgba, int pictureWidth, int pictureHeight, int width,
                     int height);
    /// @brief Puts the last frame into the window's back buffer (copies the frame target there, unless it
    /// was drawn there); the caller then swaps it onto the screen.
    void present(int width, int height);
    /// @brief Shows the last frame in the window (copy and swap). drawScene calls it once its own
    /// preparations are done and before it draws, so the window shows each frame one frame late
    /// while a software rasteriser's threads shade it alongside.
    void setPresenter(std::function<void()> presenter) { presenter_ = std::move(presenter); }
    /// @brief Multisample count of the frame target (0 = off; 2, 4 or 8).
    void setMultisample(int samples);

    /// @brief The last frame drawn, top row first.
    std::shared_ptr<engine::Texture2D> captureFrame() override;
    /// @brief Draws the diagnostics overlay's lines into the bound framebuffer (the window's, after present).
    void drawOverlay(const std::vector<std::string>& lines, int width, int height);
    /// @brief Lines the next captures draw over the frame (empty: captures show the frame alone). They
    /// stay in the frame target until the next frame is drawn.
    void setCaptureOverlay(std::vector<std::string> lines) { captureOverlay_ = std::move(lines); }

    struct Stats {
        int drawCalls = 0;
        int meshInstances = 0; // renderers drawn (after culling)
        int meshTriangles = 0; // triangles sent (after leaving out the faces turned away)
        int uiItems = 0;
        int instanced = 0;     // renderers drawn as instances (counted in meshInstances too)
        int farMeshes = 0;     // renderers drawn by their simplified stand-in
        int shadowCasters = 0; // renderers drawn into the shadow maps
        int shadowMaps = 0;
    };
    const Stats& stats() const { return stats_; }
    /// @brief Bytes of meshes uploaded once for instancing.
    size_t meshBytes() const { return cache_.meshBytes(); }

    /// @brief One textured, coloured vertex of the quad batch (world geometry and UI).
    struct QuadVertex {
        float pos[3];
        float uv[2];
        float color[4];
        float local[2];
        float params[4]; // x = mode (0 picture, 1 soft dot, 2 rounded box, 3 radial cut), yzw per mode
    };

  private:
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        GLuint msFbo = 0, msColor = 0, msDepth = 0;
        int width = 0, height = 0, samples = 0;
    };
    void ensureTarget(int width, int height);
    void releaseTarget();
    void bindDrawTarget();
    void resolveTarget();
    /// @brief Whether scenes are drawn straight into the window's back buffer (no multisampling, and the
    /// window has a depth buffer) instead of into the frame target and copied there.
    bool drawsIntoWindow() const;
    void bindWindow();

    struct PreparedMeshes;
    struct MeshPiece;
    void drawCamera(engine::Camera& cam, int width, int height, const std::vector<engine::UIDrawItem>& ui,
                    const PreparedMeshes& opaque, const PreparedMeshes& transparent);
    void drawSky(const glm::mat4& viewProj);
    /// @brief What a pass draws: the opaque meshes, the see-through ones (far to near), or the meshes that
    /// cast shadows (seen from the sun).
    enum class Pass { Opaque, Transparent, Casters };
    /// @brief What one pass of a camera needs to know of it: where it looks from, its culling planes and
    /// how large a world unit shows.
    struct MeshView {
        const engine::Camera* cam = nullptr;
        glm::mat4 view{1.0f};
        glm::vec3 cameraPos{0.0f}, cameraForward{0.0f, 0.0f, 1.0f};
        bool orthographic = false;
        float pixelsPerUnit = 1.0f;
        ViewVolume volume;
    };
    /// @brief Culls, sorts and batches what a view draws in one pass (no drawing; GL only for uploads):
    /// collectMeshItems, orderMeshItems, takeInstances, emitMeshPieces and joinMeshPieces in turn.
    void prepareMeshes(const MeshView& v, Pass pass, PreparedMeshes& out);
    static MeshView meshView(const engine::Camera& cam, const glm::mat4& viewProj, const glm::mat4& view,
                             float viewportHeight);
    /// @brief A transform's world matrix, its parents' kept in worldOfParent_ for the pass.
    glm::mat4 worldMatrix(const engine::Transform& t);
    /// @brief The mesh renderers of the pass that are in view and large enough to see, into meshItems_.
    void collectMeshItems(const MeshView& v, Pass pass);
    /// @brief meshOrder_: far to near for the transparent pass, by texture and then near to far otherwise.
    void orderMeshItems(bool transparentPass);
    /// @brief Moves the items of meshes drawn many times over out of meshOrder_ into out's instances.
    void takeInstances(PreparedMeshes& out);
    /// @brief World-space vertices of the ordered items lo..hi, with the faces that cannot show left out.
    void emitMeshPiece(const MeshView& v, MeshPiece& piece, size_t lo, size_t hi) const;
    /// @brief emitMeshPiece over all items, on several threads for large scenes; the number of pieces.
    size_t emitMeshPieces(const MeshView& v);
    /// @brief Appends the pieces to out, joining neighbouring segments of one texture into one batch.
    void joinMeshPieces(size_t pieceCount, PreparedMeshes& out) const;
    void submitMeshes(const engine::Camera& cam, const glm::mat4& viewProj, const PreparedMeshes& prepared,
                      bool transparentPass);
    /// @brief Picks the camera that gets shadows, fits the maps to its view and gathers their casters.
    void prepareShadows(const std::vector<engine::Camera*>& cameras);
    /// @brief Draws the casters into the shadow maps (before the cameras draw).
    void drawShadowMaps();
    /// @brief The lit program for a set of switches, built the first time it is asked for.
    struct LitProgram;
    LitProgram* litProgram(bool instanced, int shadows, bool soft, bool spots, bool textured);
    void drawWorldQuads(engine::Camera& cam, const glm::mat4& viewProj, const glm::mat4& view);

    // Quad batch.
    void quad(const QuadVertex (&corners)[4], GLuint texture);
    /// @brief One corner of a quad in screen pixels: where, its texture place, colour and local place.
    static void screenVertex(QuadVertex& v, float x, float y, float u, float t, engine::Color c, float lx = 0,
                             float ly = 0);
    /// @brief A picture (or a plain colour with the white texture) over a screen rectangle, showing the
    /// texture area uv (x, y, width, height; origin top-left): UI images, text and the overlay's lines.
    void screenPicture(const engine::Rect& r, engine::Vec4 uv, engine::Color c, GLuint texture);
    void flushQuads(const glm::mat4& viewProj);
    /// @brief Clips the quads that follow to a screen rectangle (nullptr: no clipping).
    void setScissor(const engine::Rect* clip, int width, int height);

    // UI.
    void drawUI(const std::vector<engine::UIDrawItem>& items, int width, int height);
    void buildRoles();
    /// @brief A label's size and line breaks inside its rectangle (kept while the label is drawn).
    struct FittedLabel {
        int pixelSize = 1;
        std::string lines;
        long long lastUsed = 0;
    };
    const FittedLabel& fitLabel(const engine::Text& text, const engine::Rect& r, float scale);

    struct LitProgram {
        Program program;
        GLint viewProj = -1, lightDir = -1, lightColor = -1, ambient = -1, cameraPos = -1, cameraForward = -1,
              fogColor = -1, fogRange = -1, unlit = -1, pointCount = -1, pointPos = -1, pointColor = -1,
              shadowMat = -1, shadowBias = -1, shadowTile = -1, shadowRange = -1, secondScale = -1,
              secondOffset = -1, shadowTexel = -1, spotCount = -1, spotPos = -1, spotDir = -1, spotColor = -1;
    };
    std::unordered_map<int, std::unique_ptr<LitProgram>> litPrograms_;
    Program quadProgram_, depth_;
    struct SkyProgram {
        Program program;
        GLint inverse = -1, top = -1, bottom = -1;
    };
    SkyProgram sky_[2]; // plain, textured
    GLint depthViewProj_ = -1;
    GLint quadViewProj_ = -1;
    GLuint quadVao_ = 0, quadVbo_ = 0, emptyVao_ = 0;
    GLuint pictureTexture_ = 0;
    int pictureWidth_ = 0, pictureHeight_ = 0;

    struct QuadBatch {
        GLuint texture;
        size_t first, count;
        bool scissor;
        int clip[4]; // GL scissor box: x, y from the bottom, width, height
    };
    bool scissorOn_ = false;
    int scissorBox_[4] = {0, 0, 0, 0};
    std::vector<QuadVertex> quadVertices_;
    std::vector<QuadBatch> quadBatches_;
    /// @brief One world-space vertex of the mesh batch.
    struct MeshVertex {
        float pos[3];
        float normal[3];
        float uv[2];
        uint8_t color[4];
        uint8_t emissive[4];
    };
    /// @brief One copy of an instanced mesh: its placement, how its normals turn, its colours.
    struct Instance {
        float model[16];
        float normal[9];
        uint8_t color[4];
        uint8_t emissive[4];
    };
    struct InstanceGroup {
        std::shared_ptr<const engine::Mesh> mesh;
        GLuint texture;
        bool unlit;
        bool shadowed; // drawn with the shadow lookup (see MeshItem)
        size_t first, count;
    };
    struct MeshBatch {
        GLuint texture;
        bool unlit;
        bool shadowed;
        size_t firstIndex, indexCount;
    };
    /// @brief One camera's meshes of one pass, in world space, ready to upload and draw.
    struct PreparedMeshes {
        std::vector<MeshVertex> vertices;
        std::vector<uint32_t> indices;
        std::vector<MeshBatch> batches;
        std::vector<Instance> instances;
        std::vector<InstanceGroup> groups;
    };
    std::vector<PreparedMeshes> prepared_; // two per camera: opaque, then transparent
    /// @brief A mesh renderer that passed culling, ready to be batched.
    struct MeshItem {
        std::shared_ptr<const engine::Mesh> mesh;
        const MeshInfo* info;
        GLuint texture;
        bool unlit;
        /// Lit, and not wholly past the reach of the view's shadows: only these look the shadow up.
        bool shadowed = false;
        float depth;
        glm::mat4 model;
        engine::Color color;
        engine::Color emissive;
    };
    std::vector<MeshItem> meshItems_;
    std::unordered_map<const engine::Transform*, glm::mat4> worldOfParent_;
    std::vector<uint32_t> meshOrder_;
    std::vector<std::pair<uint64_t, uint32_t>> meshKeys_;
    /// @brief Vertices and indices of a run of renderers, worked out on one thread.
    struct alignas(128) MeshPiece { // apart in memory: each is written by its own thread
        struct Segment {
            GLuint texture;
            bool unlit;
            bool shadowed;
            size_t first, count;
        };
        std::vector<MeshVertex> vertices;
        std::vector<uint32_t> indices;
        std::vector<Segment> segments;
        std::vector<int32_t> remap; // mesh vertex -> piece vertex while one renderer is emitted
        std::vector<uint32_t> touched;
    };
    std::vector<MeshPiece> meshPieces_;
    GLuint meshVao_ = 0, meshVbo_ = 0, meshIbo_ = 0, instanceVbo_ = 0;
    /// @brief Copies of one mesh in view before they are drawn as instances (0: never).
    size_t instanceMin_ = 12;

    struct Shadows {
        GLuint fbo = 0, depth = 0;
        int size = 0, cascades = 0; // the texture holds the maps side by side
        bool soft = false;
        const engine::Camera* camera = nullptr;
        glm::mat4 viewProj[2];
        float bias[2] = {0, 0};
        glm::vec3 range{0.0f}; // where the first map ends, where shadows fade, where they end
        PreparedMeshes casters[2];
        bool active = false;
        // The wide map is drawn every second frame: what it shows from afar hardly moves in one frame, and
        // its matrix stays the one it was drawn with. Drawn afresh whenever what it was fitted to changed.
        bool redraw[2] = {true, true};
        bool wideValid = false;
        int wideAge = 0;
        glm::vec3 wideSun{0.0f};
        int wideSize = 0;
    };
    Shadows shadows_;

    Target target_;
    int wantSamples_ = 0;
    int frameWidth_ = 0, frameHeight_ = 0;
    std::vector<std::string> captureOverlay_;
    bool haveFrame_ = false;
    bool windowDepth_ = false;   // the window's back buffer has a depth buffer
    bool frameInWindow_ = false; // the last frame is in the back buffer, not yet swapped
    Stats stats_;
    GpuCache cache_;
    TextCache text_;
    int framesSinceSweep_ = 0;
    long long frameNumber_ = 0;
    std::unordered_map<std::string, FittedLabel> fits_;
    std::function<void()> presenter_;

    // What plain UI images stand for this frame (see Palette.h).
    enum class Role { Panel, Button, Track, Fill, Handle, Field };
    std::unordered_map<const engine::GameObject*, Role> roles_;
    std::unordered_map<const engine::GameObject*, const engine::InputField*> fieldOfText_;
    std::unordered_map<const engine::GameObject*, const engine::InputField*> fieldOfBox_;
};

} // namespace platform::gl
