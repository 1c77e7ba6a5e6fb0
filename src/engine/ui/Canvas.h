#pragma once
// Canvases: roots of the UI. A root canvas covers the screen; its children are laid out in reference
// pixels and scaled to the screen:
//   ScaleWithScreenSize (default), reference resolution 1920 x 1080:
//     screenMatchMode Expand (default): the match between width and height is chosen from the aspect,
//       scale = min(screenW / refW, screenH / refH): a screen narrower than the reference (4:3) follows
//       its width, a wider one (21:9) its height, so the canvas is never smaller than the reference in
//       either direction and what is laid out inside the reference stays on the screen.
//     MatchWidthOrHeight: scale = 2 ^ lerp(log2(screenW / refW), log2(screenH / refH), match) with
//       "matchWidthOrHeight" 0 following the width, 1 the height, 0.5 the geometric mean.
//     At 1280 x 720 both give 2/3.
//   ConstantPixelSize: scale = "scaleFactor" (1: one unit = one pixel).
// The player's interface scale (interfaceScale, 0.75 to 1.5) multiplies either. Growing it gives way
// where a canvas would get fewer units than its "minimumSize" (default: the reference), so a layout is
// never pushed off the screen by a large interface scale.
// The canvas's local space is W/scale x H/scale units with the pivot in the middle: the canvas's object
// sits at the screen centre with that scale. Its children are laid out inside the safe area: the canvas
// less the safe-area margin kept clear at the left and right edges (phones with a notch).
//
// Render modes: ScreenSpaceOverlay draws over everything after all cameras; ScreenSpaceCamera is laid
// out the same way but drawn in the pass of "worldCamera" (after its 3D content), so overlay canvases
// cover camera canvases. Among canvases of the same kind "sortingOrder" decides (higher on top), then
// hierarchy order. A canvas inside another canvas is part of its parent's drawing.
#include "engine/core/Object.h"
#include "engine/render/RenderTypes.h"

#include <vector>

namespace engine {

class Camera;
class Canvas;
class Graphic;

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
SY_NAMED_ENUM(CanvasRenderMode, "ScreenSpaceOverlay", "ScreenSpaceCamera");
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
SY_NAMED_ENUM(CanvasScaleMode, "ConstantPixelSize", "ScaleWithScreenSize");
enum class ScreenMatchMode { MatchWidthOrHeight, Expand };
SY_NAMED_ENUM(ScreenMatchMode, "MatchWidthOrHeight", "Expand");

/// @brief One element to draw, back to front. Everything the UI renderer needs.
struct UIDrawItem {
    /// @brief An Image, RawImage or Text (dynamic_cast to tell).
    const Graphic* graphic = nullptr;
    GameObject* object = nullptr;
    const Canvas* canvas = nullptr;
    /// @brief Screen pixels, origin top-left.
    Rect rect;
    /// @brief Only what lies inside this screen rectangle is drawn (the whole screen when nothing clips).
    Rect clip;
    /// @brief Final colour: the graphic's colour x its tint (button states) x the canvas groups' alpha.
    Color color;
    /// @brief False for a Mask's own graphic with showMaskGraphic off: not drawn, but it still catches rays.
    bool visible = true;
    /// @brief It catches pointer rays at this place (raycastTarget, groups blocking, not clipped away).
    bool catchesRays = false;
};

class Canvas : public Component {
  public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    /// @brief Camera of a ScreenSpaceCamera canvas (none: drawn as an overlay).
    Ref<Camera> worldCamera;
    int sortingOrder = 0;
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1920.0f, 1080.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1.0f;
    /// @brief Fewest units the canvas may have across and down when the interface scale grows; zero or
    /// less: the reference resolution.
    Vec2 minimumSize{0.0f, 0.0f};

    /// @brief Screen pixels per canvas unit at the current screen size and interface scale.
    float scale() const;
    /// @brief Size of the canvas in its own units (screen / scale).
    Vec2 size() const;
    /// @brief The canvas's rectangle in its own units less the safe-area margins (pivot in the middle).
    Rect safeRect() const;

    /// @brief The player's interface scale for every canvas, clamped to [kMinInterfaceScale,
    /// kMaxInterfaceScale]; apart from the world's zoom.
    static void setInterfaceScale(float scale);
    static float interfaceScale();
    static constexpr float kMinInterfaceScale = 0.75f;
    static constexpr float kMaxInterfaceScale = 1.5f;
    /// @brief Fraction of the screen width kept clear at the left and at the right edge, clamped to
    /// [0, kMaxSafeAreaMargin].
    static void setSafeAreaMargin(float fractionOfWidth);
    static float safeAreaMargin();
    static constexpr float kMaxSafeAreaMargin = 0.1f;
    /// @brief False for a canvas inside another canvas.
    bool isRootCanvas() const;
    /// @brief Places the canvas's object over the screen (position, scale) for the current screen size.
    void layout() const;

    /// @brief Root canvases on active objects, enabled, in drawing order (first drawn first).
    static std::vector<Canvas*> rootCanvases();
    /// @brief Every visible UI graphic of every root canvas, back to front, laid out for this moment.
    /// The one list serves the pointer routing and the renderer; it is worked out again only when
    /// something that places or draws the UI changed since (see UIChanges.h).
    static const std::vector<UIDrawItem>& drawList();
    /// @brief Brings every UI Transform and anchored position into step, when something changed since
    /// the last layout; makes no draw list.
    static void layoutAll();
    /// @brief The next drawList or layoutAll works everything out again (for a change made where the
    /// UI's fingerprints do not look).
    static void markChanged();

    void OnEnable() override;
    void OnDisable() override;
    static void declare(TypeBuilder<Canvas>& t);
};

} // namespace engine
