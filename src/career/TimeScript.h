#pragma once
// The count-down of a train level: once per second of game time, while not stopped, it takes a second
// off and redraws; below 30 seconds the display turns red and starts its animation; at exactly 0 the
// level fails.
#include "engine/Engine.h"

namespace engine {
class Text;
}

class TimeScript : public engine::Component {
  public:
    static constexpr const char* kFailReason =
        "Out of time: the clock ran out before the train came to rest in the end zone.";
    static constexpr float kWarningSeconds = 30.0f;

    float minutes = 0.0f;
    float seconds = 0.0f;
    engine::Ref<engine::Text> TimerText;
    float TimerVal = 0.0f;
    bool mm_ss = false;
    bool Stop = false;
    bool initalized = false;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    /// @brief One second of the count-down.
    void tickOnce();

    static void declare(engine::TypeBuilder<TimeScript>& t);

  private:
    engine::Routine countDown();
};
