#pragma once
// The driving controls of a train level: the acceleration slider, the brake, the steering bar and the
// speed tick that turns the slider into the locomotive's speed one step at a time.
#include "engine/Engine.h"

namespace engine {
class RangeControl;
}
namespace Ardent::RailKit {
class SplineWalker;
}

class HUD : public engine::Component {
  public:
    static constexpr float kBrakeVolume = 0.1f;
    static constexpr float kBrakeStepPerPress = 0.05f;
    static constexpr float kTickShortening = 0.05f;
    static constexpr float kFinderDelay = 2.0f;
    static constexpr float kHornDelay = 1.0f;
    static constexpr float kEngineVolumeCap = 0.6f;

    engine::Ref<engine::GameObject> accel_Slider;
    engine::Ref<engine::GameObject> leftRight_scroll;
    engine::Ref<engine::GameObject> player;
    bool applyBrakesDown = false;
    int selectedLevel_Prefs = 1;
    float delayTimeForSpeed = 2.0f;
    float minDelayLimit = 1.0f;
    float slidingVal2 = 0.0f;
    float slidingIncreaingDecresingFactor = 0.1f;
    float slidingIncreaingDecresingFactorForBreak = 0.025f;

    void Start() override;
    void FixedUpdate() override;

    void applyBrakes_Down();
    void applyBrakes_Up();
    void MakeSpeedZero();
    void scrollBar_Up();
    /// @brief The speed tick: waits, shortens its wait, moves the speed fraction, sets the walker's speed.
    engine::Routine delayedSound_Increase();

    /// @brief Value of the acceleration slider (0 when there is none).
    float sliderValue() const;
    void setSliderValue(float v);
    /// @brief Value of the steering bar (0.5, straight ahead, when there is none).
    float steeringValue() const;
    void setSteeringValue(float v);
    /// @brief Speed ticks run so far (for the state dump and tests).
    int ticks() const { return ticks_; }

    static void declare(engine::TypeBuilder<HUD>& t);

  private:
    engine::Routine findPlayer();
    engine::Routine hornAfterStart();
    void tickOnce();
    Ardent::RailKit::SplineWalker* walker() const;
    engine::RangeControl* slider() const;
    engine::RangeControl* steering() const;
    int ticks_ = 0;
};
