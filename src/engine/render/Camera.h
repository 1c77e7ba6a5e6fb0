#pragma once
// Cameras. Screen positions are pixels with the origin at the top-left corner of the window, x to the
// right, y down (the same as pointer positions). The world is left-handed: a camera looks along its
// object's +Z with +Y up.
//
// Drawing order: enabled cameras on active objects by "depth", lowest first (ties: hierarchy order).
// Each clears its viewport by "clearFlags" before drawing: Skybox (the scene's sky), SolidColor
// ("backgroundColor"), Depth (keep the colours, clear depth) or Nothing (draws over what is there,
// e.g. a grid camera over the 3D view).
#include "engine/core/Object.h"
#include "engine/render/RenderTypes.h"

#include <vector>

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
SY_NAMED_ENUM(CameraClearFlags, "Skybox", "SolidColor", "Depth", "Nothing");

/// @brief A ray in world space; direction has length 1.
struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0, 0, 1};
    Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  public:
    bool orthographic = false;
    /// @brief Half the height of the view in world units (orthographic).
    float orthographicSize = 5.0f;
    /// @brief Vertical field of view in degrees (perspective).
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    /// @brief Viewport as fractions of the screen: x, y, width, height, with (0, 0) the BOTTOM-left
    /// corner as in the classic engines; (0, 0, 1, 1) is the whole screen.
    Vec4 rect{0, 0, 1, 1};
    /// @brief Layers drawn (bit i = layer i); also the layers a pointer press can hit through this camera.
    int cullingMask = -1;
    /// @brief Shows the view turned left for right, as a mirror does (a rear-view mirror looking back).
    bool mirrored = false;

    /// @brief First enabled camera on an active object tagged "MainCamera" (hierarchy order); nullptr if
    /// none.
    static Camera* main();
    /// @brief Enabled cameras on active objects, by depth (lowest first), ties in hierarchy order.
    static std::vector<Camera*> allCameras();

    /// @brief The viewport in screen pixels (origin top-left).
    Rect pixelRect() const;
    /// @brief Viewport width / height.
    float aspect() const;
    /// @brief Ray from the camera through a screen pixel (origin top-left), starting on the near plane.
    Ray screenPointToRay(Vec2 pixel) const;
    /// @brief Screen pixel (origin top-left) of a world point; z = distance in front of the camera
    /// along its view direction (negative: behind it).
    Vec3 worldToScreenPoint(Vec3 world) const;
    /// @brief World point at a screen pixel, z units in front of the camera.
    Vec3 screenToWorldPoint(Vec3 pixelAndDepth) const;

    /// @brief World to view space: x right, y up, z forward (left-handed, as the world).
    glm::mat4 worldToCameraMatrix() const;
    /// @brief View space to OpenGL clip space (-1..1 in x, y and z), for the renderer. A mirrored camera's
    /// turns x round, so the renderer must take its triangles' other side as the front.
    glm::mat4 projectionMatrix() const;

    void OnEnable() override;
    void OnDisable() override;

    static void declare(TypeBuilder<Camera>& t);
};

} // namespace engine
