#pragma once
// Running a built layout: following vehicles with the camera, the speed buttons, the station panel's
// train indicators and switch arrows, and throwing switches from the panel. The builder and the two
// players of built-in layouts run their layouts the same way; each keeps these fields itself, under the
// same names, and calls the templates below on itself.
#include "builder/NameFields.h"
#include "engine/Engine.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "rail/RkRotateRailSwitch.h"
#include "rail/SmoothFollow.h"
#include "rail/SplineWalker.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace Ardent::RailKit::RunningMode {

using SwitchState = RkRotateRailSwitch::SwitchState;

inline constexpr const char* kButtonSpeedDown = "TrainSpeedDown";
inline constexpr const char* kButtonSpeedUp = "TrainSpeedUp";
inline constexpr const char* kCarMark = "Car";
inline constexpr const char* kSwitchMark = "Swich";
inline constexpr const char* kCellPrefix = "base(";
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

template <class C> ArrowRotations arrowsOf(const C& c) {
    return {c.arrowRotationUp, c.arrowRotationRight, c.arrowRotationDown, c.arrowRotationleft};
}

template <class C> bool isCar(const C&, engine::GameObject* v) {
    return v && NameFields::contains(v->name(), kCarMark);
}

/// Collects the vehicles, points the camera at the first and tells the locomotives whether to report.
template <class C> void activateTrains(C& c, bool logEach) {
    c.playerVehicles.clear();
    c.playerVehiclesData.clear();
    for (engine::GameObject* g : engine::GameObject::findGameObjectsWithTag("Player")) {
        c.playerVehicles.emplace_back(g);
        typename decltype(c.playerVehiclesData)::value_type d;
        d.locomotorName = g->name();
        d.lastPos = -1;
        d.previousPos = -1;
        c.playerVehiclesData.push_back(d);
    }
    if (logEach)
        for (auto& v : c.playerVehicles)
            if (v) engine::logf("-> playerVehicles[x].name : ", v->name());
    if (c.playerVehicles.empty()) return;
    engine::GameObject* first = c.playerVehicles[0].get();
    if (SmoothFollow* f = c.smoothFollowOnCamera.get()) f->target = first;
    if (!isCar(c, first))
        c.currentCameraIsOnTrainIdx = NameFields::field(first->name(), '_', 1);
    else
        applyFollowSettings(c.smoothFollowOnCamera.get(), c.m_playerCarCameraSettings);
    for (auto& v : c.playerVehicles) {
        engine::GameObject* g = v.get();
        if (!g || isCar(c, g)) continue;
        if (auto* w = g->template getComponent<SplineWalker>())
            w->m_updateStationPanel = c.updateStationPanel;
    }
}

/// Follows the next vehicle, in the order they were collected, back to the first after the last.
template <class C> void changeCamera(C& c) {
    if (c.playerVehicles.empty()) return;
    c.activeCamera = c.activeCamera + 1;
    if (c.activeCamera >= static_cast<int>(c.playerVehicles.size()) || c.activeCamera < 0) c.activeCamera = 0;
    engine::GameObject* v = c.playerVehicles[static_cast<size_t>(c.activeCamera)].get();
    if (!v) return;
    if (SmoothFollow* f = c.smoothFollowOnCamera.get()) f->target = v;
    if (isCar(c, v)) {
        applyFollowSettings(c.smoothFollowOnCamera.get(), c.m_playerCarCameraSettings);
    } else {
        c.currentCameraIsOnTrainIdx = NameFields::field(v->name(), '_', 1);
        applyFollowSettings(c.smoothFollowOnCamera.get(), c.m_playerTrainLocomotorCameraSettings);
    }
}

/// A locomotive's report "trainLocomotor_5#17": its indicator moves to tile 17.
template <class C> void gotTrainChangeRailBlock(C& c, const std::string& blockId) {
    std::string name = NameFields::field(blockId, '#', 0);
    std::optional<int> n = NameFields::parseInt(NameFields::field(blockId, '#', 1));
    if (!n) return;
    auto it = std::find_if(c.playerVehiclesData.begin(), c.playerVehiclesData.end(),
                           [&](const auto& d) { return d.locomotorName == name; });
    if (it == c.playerVehiclesData.end()) return;
    auto& list = c.listOfTrainIndicatorOnStationPanel;
    auto at = [&](int i) -> engine::SpriteRenderer* {
        return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
    };
    if (it->previousPos != -1)
        if (auto* old = at(it->previousPos)) old->setEnabled(false);
    it->previousPos = *n;
    engine::SpriteRenderer* ind = at(*n);
    if (ind) ind->setEnabled(true);
    bool followed = NameFields::field(name, '_', 1) == c.currentCameraIsOnTrainIdx;
    if (ind) showIndicator(ind, followed);
    if (followed) {
        for (auto& v : c.playerVehicles)
            if (v && v->name() == name) {
                c.currentActiveLocomotor = v.get();
                break;
            }
    }
}

/// Turns the arrow of the tile of a switch block (named railBlock_N) to show a state.
template <class C> void updateSwitchArrow(C& c, engine::GameObject* block, SwitchState state) {
    if (!block) return;
    std::optional<int> n = NameFields::parseInt(NameFields::field(block->name(), '_', 1));
    if (!n) return;
    engine::GameObject* cell = cellAt(c.baseStationController.get(), *n);
    if (!cell) return;
    std::string type = NameFields::field(spriteName(cell->getComponent<engine::SpriteRenderer>()), '_', 1);
    engine::GameObject* arrow = cell->transform().find(kSwitchArrow);
    if (auto q = arrowFor(state, type, arrowsOf(c))) setArrow(arrow, *q);
}

/// A click on a switch tile while running: the arrow shows the state the switch is about to take and
/// the switch is thrown.
template <class C>
void setRailSwitchOnRunnigMode(C& c, const std::string& posIdx, engine::SpriteRenderer* switchName) {
    if (!switchName) return;
    std::optional<int> pos = NameFields::parseInt(posIdx);
    if (!pos) return;
    std::string type = NameFields::field(spriteName(switchName), '_', 1);
    engine::GameObject* arrow = switchName->gameObject()->transform().find(kSwitchArrow);
    for (auto& entry : c.listOfRotateSwitchController) {
        if (entry.positionIdx != *pos) continue;
        RkRotateRailSwitch* sw = entry.rkRotateRailSwitchScript.get();
        if (!sw) return;
        SwitchState next =
            sw->switchState == SwitchState::GoAhead ? SwitchState::GoTurn : SwitchState::GoAhead;
        if (auto q = arrowFor(next, type, arrowsOf(c))) setArrow(arrow, *q);
        engine::GameObject* root = sw->gameObject()->root();
        engine::Button* button = root->template getComponentInChildren<engine::Button>(true);
        sw->goyRailSwitchButton(button ? button->gameObject() : nullptr, false);
        return;
    }
}

} // namespace Ardent::RailKit::RunningMode
