#pragma once
// The points of a switch block: their state, the animation that moves them and the picture of their button.
#include "engine/Engine.h"

#include <cstdint>
#include <memory>

namespace engine {
class Animator;
class Canvas;
class Sprite;
} // namespace engine

namespace Ardent::RailKit {

class RkRotateRailSwitch : public engine::Component {
  public:
    /// @brief Setting of the points; a path's _nodeSwitchMode uses the same values.
    enum class SwitchState : std::int32_t { GoAhead = 0, GoTurn = 1 };

    /// @brief Sent with "updateSwitchRotaion" by a locomotive that set the points.
    struct SwitchMessageStruct {
        SwitchState switchState = SwitchState::GoAhead;
        engine::Ref<engine::GameObject> senderGameObject; // root of the switch block ("railBlock_N")
        template <class V> void visit(V& v) {
            v("switchState", switchState);
            v("senderGameObject", senderGameObject);
        }
    };

    // Animation triggers of the points.
    // Operations the switch's button and scenes call by name.
    static constexpr const char* kMsgGoyRailSwitchButton = "goyRailSwitchButton";
    static constexpr const char* kMsgGoTurnSwitch = "goTurnSwitch";
    static constexpr const char* kMsgGoStraightSwitch = "goStraightSwitch";
    static constexpr const char* kTriggerGoTurn = "goTurn";
    static constexpr const char* kTriggerGoStraight = "goStraight";

    SwitchState switchState = SwitchState::GoAhead;
    std::shared_ptr<engine::Sprite> imageGoAhead;
    std::shared_ptr<engine::Sprite> imageGoTurn;
    engine::Vec3 rotationGoTurn{0.0f};
    engine::Vec3 rotationGoAhead{0.0f};
    engine::Ref<engine::GameObject> angleReference;
    float angleToStopGoTurn = 163.1f;
    float startingGoAheadAngle = 0.0f;
    bool useManualSwitching = true;
    engine::Ref<engine::Canvas> controlCanvas;

    RkRotateRailSwitch();
    void Start() override;

    /// @brief The switch's own button: toggles the points and the picture on the button object.
    void goyRailSwitchButton(engine::GameObject* _go);
    /// @brief The station panel's throw; isRemoteCommand changes nothing.
    void goyRailSwitchButton(engine::GameObject* _go, bool isRemoteCommand);
    /// @brief Forced setting by a walker entering at the free end of the turn branch (replays the animation).
    void goTurnSwitch();
    /// @brief Forced setting by a walker entering at the free end of the straight branch.
    void goStraightSwitch();

    static void declare(engine::TypeBuilder<RkRotateRailSwitch>& t);

  private:
    void fire(int hash);
    void showOnCanvasButton(const std::shared_ptr<engine::Sprite>& picture);
    static void showOn(engine::GameObject* button, const std::shared_ptr<engine::Sprite>& picture);

    engine::Ref<engine::Animator> anim;
    int goTurnHash = 0;
    int goStraightHash = 0;
};

} // namespace Ardent::RailKit
