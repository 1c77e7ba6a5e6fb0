#pragma once
// The road car of a built layout, driven by the player: Up (or the gas pedal) accelerates, Down (or
// the brake pedal) brakes and then backs up slowly, Left and Right turn the front wheels, and the car
// turns as a car does, tighter the slower it rolls. Its wheels keep to the tarmac of the road pieces:
// at the kerb it is turned along the road instead of leaving it. It waits in front of a level crossing
// while the barriers are down or a train is on it.
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"

#include <cstdint>
#include <vector>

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
    /// Distance between the axles and the largest turn of the front wheels.
    float wheelBase = 2.7f;
    float maxSteerDegrees = 35.0f;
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
    /// @brief True if a world point lies on the tarmac of a road piece.
    bool onRoad(engine::Vec3 point);
    /// @brief True if the car may stand at this position with this heading (degrees about up): its
    /// wheels on the tarmac, clear of trains, and not newly over the rails of a closed level crossing.
    bool mayStand(engine::Vec3 position, float yawDegrees);
    /// @brief Where the car's four wheels touch the ground at a placement.
    static std::vector<engine::Vec3> wheels(engine::Vec3 position, float yawDegrees);

    static void declare(engine::TypeBuilder<RkRoadCarController>& t);

  private:
    struct Tarmac {
        engine::Vec3 centre, across, along;
        float halfWidth, halfLength;
        engine::Vec3 cellCentre, cellHalf; // the cell of the piece it belongs to
    };
    struct Crossing {
        engine::Ref<engine::GameObject> block;
        engine::Vec3 a, b; // the rails' line over the road
    };
    void showPedals(bool show);
    void survey();
    bool crossingClosed(const Crossing& c) const;
    static float distanceToLine(const Crossing& c, engine::Vec3 p);

    std::vector<Tarmac> tarmac_;
    std::vector<Crossing> crossings_;
    bool surveyed_ = false;
    float steerAngle_ = 0.0f;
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
