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

    // What the renderer draws at the current level. Levels 0 and 1 are the low setting.
    /// @brief Point lights lit per draw: 1 on the low setting, 4 above it.
    static int pointLightLimit();
    /// @brief Share of a camera's far plane that stays clear of fog: 0.5 on the low setting, 1 above it.
    static float drawDistanceScale();
};

} // namespace engine
