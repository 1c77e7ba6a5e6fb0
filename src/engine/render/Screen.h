#pragma once
// The screen the game draws to: the window's size in pixels, or 1920 x 1080 headless.
namespace engine {

class Screen {
  public:
    static int width();
    static int height();
    /// @brief Set by the platform when the window opens or changes size (and by tests). Sizes below 1 are
    /// ignored.
    static void setSize(int width, int height);
    static constexpr int kHeadlessWidth = 1920;
    static constexpr int kHeadlessHeight = 1080;
};

/// @brief Graphics quality chosen by the player; the platform's renderer reads it.
class QualitySettings {
  public:
    /// @brief 0 (lowest) and up; what each level means is the renderer's business.
    static int level();
    static void setQualityLevel(int level, bool applyExpensiveChanges = true);
    /// @brief Multisampling: 0, 2, 4 or 8 samples.
    static int antiAliasing();
    static void setAntiAliasing(int samples);
    /// @brief 0: no vertical sync; 1: every vertical blank.
    static int vSyncCount();
    static void setVSyncCount(int n);

    // What the renderer draws at the current level: levels 0 and 1 are the low setting, 2 to 4 the
    // medium one (the menu's medium button picks 3), 5 and up the high one.
    /// @brief Point lights lit per draw: 1 on the low setting, 4 above it.
    static int pointLightLimit();
    /// @brief Share of a camera's far plane that is drawn, fading into the sky's colour towards its end:
    /// 0.5 low, 0.8 medium, 1 high.
    static float drawDistanceScale();
    /// @brief Sun shadow maps: none on the low setting; above it two, a sharp one fitted to the near view
    /// and a wider one behind it.
    static int shadowCascades();
    /// @brief Texels a side of each shadow map: 1024 medium, 2048 high (0 when there are no shadows).
    static int shadowMapSize();
    /// @brief Distance from the camera up to which shadows are drawn: 60 medium, 150 high.
    static float shadowDistance();
    /// @brief Share of shadowDistance() the sharp map covers: 0.3 medium, 0.15 high.
    static float shadowSplit();
    /// @brief Four shadow lookups per pixel for softer edges (high) instead of one.
    static bool softShadows();
    /// @brief Multisampling the level draws with by itself: 4 on the high setting, none below it (a
    /// software rasteriser takes twice as long with it); antiAliasing() can ask for more.
    static int levelMultisample();
    /// @brief Samples a frame is drawn with: the larger of antiAliasing() and levelMultisample().
    static int multisample();
    /// @brief Pixels a mesh must cover on screen before its full detail is drawn (fewer: its simplified
    /// stand-in): 60 low, 32 medium, 16 high.
    static float detailPixels();
};

} // namespace engine
