#pragma once
// Gives a camera the part of the screen a UI element stands for: the camera's viewport follows the
// element's screen rectangle at every layout (window resized, interface scale changed), so a world
// view (a map, a grid) takes what the bars and panels around it leave.
// With "aspect" > 0 the viewport is the largest rectangle of that width / height inside the element,
// centred, so an orthographic view shows the same content at every screen shape.
#include "engine/core/Object.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class Camera;

class CameraViewportFit : public Component {
  public:
    /// @brief The UI element whose screen rectangle the viewport takes.
    Ref<GameObject> area;
    /// @brief Width / height kept inside the area; 0: the whole area.
    float aspect = 0.0f;

    /// @brief Sets the camera's viewport now; nothing when there is no camera or no area on the screen.
    void fit();
    void OnEnable() override;
    void LateUpdate() override;
    static void declare(TypeBuilder<CameraViewportFit>& t);
};

/// @brief The viewport (fractions of the screen, origin bottom-left, as Camera::rect) of a screen
/// rectangle (pixels, origin top-left) on a screen of the given size, narrowed to the aspect if > 0.
Vec4 viewportOf(const Rect& screenRect, float screenWidth, float screenHeight, float aspect);

} // namespace engine
