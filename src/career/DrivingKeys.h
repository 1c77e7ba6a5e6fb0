#pragma once
// Keyboard and gamepad driving: every key works through the same operations as the on-screen controls,
// and only while those controls are shown.
//   throttle up / down   W, Up / S, Down        right trigger (its travel is the throttle)
//   brake                Space                  left trigger
//   steer at junctions   A, Left / D, Right     left stick, d-pad
//   horn H, headlights L, camera C, doors E, pause P (and Escape, the back key)   gamepad: Y, X, B, A, Start
// The bus takes throttle, brake and steering the same way, once the objective is closed. No key reaches the
// game while an ad covers the window. The game pauses when the window loses the focus, unless the player
// turned that off (stored under kPauseOnFocusLossKey, on by default).
#include "engine/Engine.h"

class HUD;
class BusDrive;

class DrivingKeys : public engine::Component {
  public:
    static constexpr const char* kPauseOnFocusLossKey = "PauseOnFocusLoss";
    /// @brief Throttle travel per second while W or Up is held.
    static constexpr float kThrottleRate = 0.6f;
    static constexpr float kTriggerDeadZone = 0.06f;
    static constexpr float kStickDeadZone = 0.25f;

    engine::Ref<HUD> hud;
    engine::Ref<BusDrive> bus;
    engine::Ref<engine::GameObject> focusToggle;

    void Start() override;
    void Update() override;

    /// @brief The stored setting: pause when the window loses the focus.
    static bool pauseOnFocusLoss();
    void setPauseOnFocusLoss(bool on);

    static void declare(engine::TypeBuilder<DrivingKeys>& t);

  private:
    void driveTrain();
    void driveBus();
    void buttons();
    bool pressed(int control); // went down this frame (key or pad button)
    bool released(int control);
    bool held(int control) const;
    bool wasHeld_[16] = {};
    bool isHeld_[16] = {};
    // A key that went down (or up) within one frame: a quick tap at a low frame rate is never seen held.
    bool wentDown_[16] = {};
    bool wentUp_[16] = {};
    bool focused_ = true;
    bool triggerBraking_ = false;
    bool steering_ = false;
    float lastTrigger_ = 0.0f;
};
