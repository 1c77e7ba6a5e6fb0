#pragma once
// Building a built-in layout in the two players: the layout's lines go onto the station panel, then
// every block is built in one step and the vehicles start at once. Both players keep the fields used
// here under the same names.
#include "builder/LayoutBuild.h"
#include "builder/NameFields.h"
#include "builder/OnMouseEventController.h"
#include "builder/RkOnCreateBaseController.h"
#include "builder/RunningMode.h"
#include "engine/Engine.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "rail/SmoothFollow.h"
#include "rail/pathNodes.h"

#include <string>
#include <vector>

namespace Ardent::RailKit::PlayerBuild {

inline constexpr const char* kCanRemove = "_canRemove";
inline constexpr const char* kButtonStationPanel = "ButtonStationPanel";
inline constexpr const char* kButtonChangeCamera = "ButtonChangeCamera";
inline constexpr const char* kButtonMainmenu = "ButtonMainmenu";

/// @brief Puts the pictures of a layout's lines on the panel's cells and marks them filled.
void putLinesOnPanel(engine::GameObject* gridRoot, const std::vector<std::string>& lines);
/// @brief Disables every mesh renderer of the base track.
void hideBaseTrackTiles(engine::GameObject* baseTrack);
/// @brief Hides the ground tile of a built block: its "_canRemove" child, or else its own mesh.
void hideBlockBasement(engine::GameObject* block);

/// The build routine of both players.
template <class C> engine::Routine startGame(C& c, bool detachBlocks) {
    LayoutBuild::BuildState st;
    std::vector<engine::Ref<OnMouseEventController>> newImageContainer;
    engine::GameObject* grid = c.baseStationController.get();
    size_t relays = grid ? grid->template getComponentsInChildren<OnMouseEventController>().size() : 0;
    for (size_t i = 0; i < relays; ++i) {
        engine::GameObject* cell = RunningMode::cellAt(grid, static_cast<int>(i));
        newImageContainer.emplace_back(cell ? cell->template getComponent<OnMouseEventController>()
                                            : nullptr);
    }
    putLinesOnPanel(grid, c.trackData);
    if (c.CompleteRealBaseTrack) {
        c.CompleteRealBaseTrack =
            engine::instantiate(c.CompleteRealBaseTrack.get(), engine::Vec3(0.0f), engine::Quat(1, 0, 0, 0));
        if (c.removeTrackContainerTiles) hideBaseTrackTiles(c.CompleteRealBaseTrack.get());
    }
    co_await engine::end_of_frame();

    for (int i = 0; i < static_cast<int>(newImageContainer.size()); ++i) {
        engine::GameObject* cell = RunningMode::cellAt(c.baseStationController.get(), i);
        auto* base = cell ? cell->template getComponent<RkOnCreateBaseController>() : nullptr;
        if (!base || base->isEmpty) continue;
        engine::GameObject* block = LayoutBuild::instantiateBlock(
            RunningMode::spriteName(cell->template getComponent<engine::SpriteRenderer>()));
        if (!block) continue;
        if (c.removeTilesBasement) hideBlockBasement(block);
        OnMouseEventController* relay = newImageContainer[static_cast<size_t>(i)].get();
        engine::GameObject* arrow =
            relay ? relay->gameObject()->transform().find(RunningMode::kSwitchArrow) : nullptr;
        LayoutBuild::buildBlock(c, i, block, arrow, st, false);
    }

    if (st.car) st.car->setActive(true);
    auto makeFollowCamera = [&]() {
        if (!c.MainCameraTrainPrefab) return;
        c.MainCameraTrainPrefab = engine::instantiate(c.MainCameraTrainPrefab.get());
        c.MainCameraTrainPrefab->setActive(true);
        c.smoothFollowOnCamera = c.MainCameraTrainPrefab->template getComponentInChildren<SmoothFollow>(true);
    };
    if (st.trains.empty() && st.car) {
        makeFollowCamera();
        if (SmoothFollow* f = c.smoothFollowOnCamera.get()) {
            f->target = st.car.get();
            RunningMode::applyFollowSettings(f, c.m_playerCarCameraSettings);
        }
        if (engine::GameObject* b = engine::GameObject::find(kButtonChangeCamera)) b->setActive(false);
    } else if (!st.trains.empty()) {
        makeFollowCamera();
        for (auto& w : st.wagons)
            if (w) w->setActive(true);
        for (auto& l : st.trains)
            if (l) l->setActive(true);
        c.activateTrains();
        for (auto& b : st.trackPartsList) {
            engine::GameObject* g = b.get();
            if (!g) continue;
            if (detachBlocks) g->transform().setParent(static_cast<engine::GameObject*>(nullptr), true);
            for (pathNodes* p : g->template getComponentsInChildren<pathNodes>())
                p->setYValue();
        }
    }
}

/// The buttons of both players, by the sender's name.
template <class C> void gotButtonClick(C& c, engine::GameObject* _go) {
    if (!_go) return;
    const std::string& n = _go->name();
    if (n == kButtonStationPanel) {
        if (engine::GameObject* cam = c.CameraStationPanel.get()) cam->setActive(!cam->activeSelf());
    } else if (n == kButtonChangeCamera) {
        c.changeCamera();
    } else if (n == kButtonMainmenu) {
        engine::Engine::get().loadScene(std::string("MainMenu"));
    }
}

/// A grid click on a switch tile is always a switch command in the players.
template <class C> void gotClickOnTrackPartContainer(C& c, engine::GameObject* _go) {
    if (!_go) return;
    auto* r = _go->template getComponent<engine::SpriteRenderer>();
    if (!r || !NameFields::contains(RunningMode::spriteName(r), RunningMode::kSwitchMark)) return;
    auto idx = NameFields::cellIndexText(_go->name());
    if (!idx) return;
    RunningMode::setRailSwitchOnRunnigMode(c, *idx, r);
}

/// Reports move the indicators only while the station panel is shown.
template <class C> void gotTrainChangeRailBlock(C& c, const std::string& blockId) {
    engine::GameObject* cam = c.CameraStationPanel.get();
    if (!cam || !cam->activeInHierarchy()) return;
    RunningMode::gotTrainChangeRailBlock(c, blockId);
}

/// The two-argument arrow update of the players, with its log line.
template <class C>
void updateSwitchRotaion(C& c, engine::GameObject* _switch, RkRotateRailSwitch::SwitchState _state) {
    engine::logf("[][][][][][][][][][][][]][][][][][][]][][][][][][][] updateSwitchRotaion : ",
                 _switch ? _switch->name() : std::string(), " : ",
                 _state == RkRotateRailSwitch::SwitchState::GoAhead ? "GoAhead" : "GoTurn");
    RunningMode::updateSwitchArrow(c, _switch, _state);
}

} // namespace Ardent::RailKit::PlayerBuild
