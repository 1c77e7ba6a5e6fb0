#pragma once
// The pieces of running a built layout that need no controller: switch arrows, follow-camera settings,
// speed steps, train indicators and the station panel's cells. RunningLayout puts them together.
#include "engine/Engine.h"
#include "rail/RkRotateRailSwitch.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class SpriteRenderer;
}

namespace Ardent::RailKit {
class SmoothFollow;
}

namespace Ardent::RailKit::RunningMode {

using SwitchState = RkRotateRailSwitch::SwitchState;

inline constexpr const char* kButtonSpeedDown = "TrainSpeedDown";
inline constexpr const char* kButtonSpeedUp = "TrainSpeedUp";
inline constexpr const char* kCarMark = "Car";
inline constexpr const char* kSwitchMark = "Swich";
inline constexpr const char* kTrainIndicator = "New Sprite";
inline constexpr const char* kSwitchArrow = "New Sprite (1)";
// Shapes of the train indicators, so that the followed train reads apart from the others without
// relying on red and yellow alone.
inline constexpr const char* kIndicatorFollowedSprite = "BuilderUI/trainIndicatorFollowed";
inline constexpr const char* kIndicatorOtherSprite = "BuilderUI/trainIndicatorOther";

inline constexpr float kSpeedStep = 5.0f;
inline constexpr float kTopSpeed = 55.0f;

/// @brief The four arrow rotations of a controller.
struct ArrowRotations {
    engine::Quat up, right, down, left;
};
/// @brief The arrow of a switch tile for a state and a switch type ("0" to "3"); none for other types.
std::optional<engine::Quat> arrowFor(SwitchState state, const std::string& type,
                                     const ArrowRotations& arrows);
/// @brief Turns an arrow; the stored rotations are not exactly of unit length, so they are normalised.
void setArrow(engine::GameObject* arrow, engine::Quat rotation);
/// @brief distance, height, rotationDamping, heightDamping from x, y, z, w.
void applyFollowSettings(SmoothFollow* follow, engine::Vec4 settings);
/// @brief Speed button press on a locomotive (see the step rules in the source).
void changeSpeed(engine::GameObject* locomotive, const std::string& buttonName);
/// @brief Lights an indicator for the followed train (red, solid shape) or another (yellow, ring).
void showIndicator(engine::SpriteRenderer* indicator, bool followed);
/// @brief The cell "base(" N ")" among the direct children of the grid root.
engine::GameObject* cellAt(engine::GameObject* gridRoot, int n);
/// @brief The indicator lists of a grid: "New Sprite" and "New Sprite (1)" of cells 0..count-1, one entry
/// per cell even when a cell is missing, so that index i is always cell i.
void fillIndicatorLists(engine::GameObject* gridRoot, int count,
                        std::vector<engine::Ref<engine::SpriteRenderer>>& trains,
                        std::vector<engine::Ref<engine::SpriteRenderer>>& switches);
/// @brief The sprite name of a renderer, "" when it shows none.
std::string spriteName(const engine::SpriteRenderer* r);

} // namespace Ardent::RailKit::RunningMode
