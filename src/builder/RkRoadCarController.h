#pragma once
// The road car of a built layout, driven by the player: Up (or the gas pedal) accelerates, Down (or
// the brake pedal) brakes and then backs up slowly, Left and Right steer while it rolls. It keeps to
// the cells that hold road, so it cannot leave the tarmac for the rails or the grass, and it waits in
// front of a level crossing while the barriers are down.
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"

#include <cstdint>

namespace Ardent::RailKit {

class RkRoadCarController : public engine::Component {
  public:
    /// Panel with the on-screen pedals; shown while a car is on the layout.
    static constexpr const char* kPedalPanel = "PanelCarPedals";
    /// Child of a block that marks it as road the car may drive on.
    static constexpr const char* kRoadMark = "road";

    float maxSpeed = 16.0f;
    float maxReverseSpeed = 4.0f;
    float acceleration = 6.0f;
    float brakeDeceleration = 14.0f;
    float rollingDeceleration = 2.0f;
    float steerDegreesPerSecond = 75.0f;
    /// Current speed along the car's heading, world units per second (negative backing up).
    float speed = 0.0f;
    bool gasPedal = false;
    bool brakePedal = false;
    /// The car stands in front of a level crossing whose barriers are down.
    bool waitingAtBarrier = false;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// @brief The block (a root tagged "railBlock") under a world point, or nullptr.
    static engine::GameObject* blockUnder(engine::Vec3 point);
    /// @brief True if the car may drive onto the block: it holds road, and a crossing's barriers are up
    /// (or the car is on that crossing already and clears it).
    bool mayEnter(engine::GameObject* block, engine::GameObject* current);

    static void declare(engine::TypeBuilder<RkRoadCarController>& t);

  private:
    void showPedals(bool show);
};

/// An on-screen pedal of the road car: held down, it works like the Up or Down key.
class RkCarPedal : public engine::Component, public engine::PointerHandler {
  public:
    enum class Pedal : int32_t { Gas = 0, Brake = 1 };
    Pedal pedal = Pedal::Gas;

    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;
    void OnDisable() override;

    static void declare(engine::TypeBuilder<RkCarPedal>& t) { t.field("pedal", &RkCarPedal::pedal); }

  private:
    void press(bool down);
};

} // namespace Ardent::RailKit
