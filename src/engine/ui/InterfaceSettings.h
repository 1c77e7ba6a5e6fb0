#pragma once
// The player's interface settings: the interface scale and the safe-area margin, kept in the store and
// applied to every canvas (see Canvas.h). The world's zoom is apart from them.
//
// InterfaceSettingSlider ties a Slider to one of them: the slider shows the stored percentage when it
// starts and every change of its value applies and stores the new one.
#include "engine/core/Object.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class Slider;

class InterfaceSettings {
  public:
    /// @brief Store key of the interface scale: an int, percent (75 to 150, default 100).
    static constexpr const char* kScaleKey = "uiScalePercent";
    /// @brief Store key of the safe-area margin: an int, percent of the screen width kept clear at the
    /// left and at the right edge (0 to 10, default 0).
    static constexpr const char* kSafeAreaKey = "safeAreaMarginPercent";
    static constexpr int kMinScalePercent = 75, kMaxScalePercent = 150, kMaxSafeAreaPercent = 10;

    /// @brief Reads both settings from the store and applies them; a value out of range is logged and
    /// clamped (the store keeps it until the player changes the setting).
    static void load();
    /// @brief Applies and stores (clamped).
    static void setScalePercent(int percent);
    static void setSafeAreaPercent(int percent);
    static int scalePercent();
    static int safeAreaPercent();
};

enum class InterfaceSetting { Scale, SafeArea };
SY_NAMED_ENUM(InterfaceSetting, "Scale", "SafeArea");

class InterfaceSettingSlider : public Component {
  public:
    InterfaceSetting setting = InterfaceSetting::Scale;

    void Start() override;
    static void declare(TypeBuilder<InterfaceSettingSlider>& t);

  private:
    Ref<Slider> heard_;
};

} // namespace engine
