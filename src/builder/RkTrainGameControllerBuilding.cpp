/*
 * Builds the 3D layout from the grid as a coroutine spread over many frames, then starts the
 * vehicles and switches the controller to running mode. It first checks that a filled cell holds a
 * train or a car, and otherwise gives the controls back to the editor. Each block adds to one
 * BuildState, which startVehicles and levelPaths then work from, so they must come after the last
 * cell.
 */
#include "builder/RkTrainGameController.h"

#include "builder/LayoutBuild.h"
#include "builder/RunningMode.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "kit/NameFields.h"
#include "kit/Names.h"
#include "kit/OnMouseEventController.h"
#include "kit/RkOnCreateBaseController.h"

#include <algorithm>

namespace Ardent::RailKit {

using engine::GameObject;
using engine::Ref;

// ------------------------------------------------------------------------------------- building

engine::Routine RkTrainGameController::createTrack() {
    // Set before the first wait, so that other input already sees the build while this coroutine
    // is suspended.
    building_ = true;
    setButtons(false, true, true, false, true);
    showMessage(kMsgLoading);

    std::vector<OnMouseEventController*> collected;
    if (GameObject* root = baseStationController.get())
        collected = root->getComponentsInChildren<OnMouseEventController>();
    auto spriteOf = [](OnMouseEventController* r) {
        return RunningMode::spriteName(r->getComponent<engine::SpriteRenderer>());
    };
    // A cell without the base controller counts as empty, and the picture in an empty cell is
    // ignored by the two searches below.
    auto filled = [](OnMouseEventController* r) {
        auto* b = r->getComponent<RkOnCreateBaseController>();
        return b && !b->isEmpty;
    };
    bool anyTrain = std::any_of(collected.begin(), collected.end(), [&](auto* r) {
        return filled(r) && NameFields::contains(spriteOf(r), LayoutBuild::kTrainMark);
    });
    bool anyCar = std::any_of(collected.begin(), collected.end(), [&](auto* r) {
        return filled(r) && NameFields::contains(spriteOf(r), LayoutBuild::kCarPartMark);
    });
    if (!anyTrain && !anyCar) {
        showMessage(kMsgNothingToPlay);
        // Editing goes on: the player adds a train or a car and saves or plays again.
        setButtons(true, true, false, true, false);
        building_ = false;
        co_return;
    }

    showRunningControls();
    // The raw pointers in collected are used only before the first wait. The loop that builds runs
    // over many frames, in which a cell may be destroyed, so it goes through Refs and tests each
    // one.
    std::vector<Ref<OnMouseEventController>> relays;
    for (size_t i = 0; i < collected.size(); ++i) {
        if (auto* r = collected[i]->getComponent<engine::SpriteRenderer>()) r->color.a = 0.5f;
        // A missing cell still gets an entry, an empty one: the position in relays is the cell
        // index handed to buildBlock, and leaving one out would shift all that follow.
        GameObject* cell = RunningMode::cellAt(baseStationController.get(), static_cast<int>(i));
        relays.emplace_back(cell ? cell->getComponent<OnMouseEventController>() : nullptr);
    }

    if (!CompleteRealBaseTrack) {
        engine::log("Track: no base track is set; nothing is built");
        co_return;
    }
    // The member held the template and from here on holds its copy in the scene.
    CompleteRealBaseTrack =
        engine::instantiate(CompleteRealBaseTrack.get(), engine::Vec3(0.0f), engine::Quat(1, 0, 0, 0));
    LayoutBuild::BuildState st;
    co_await engine::end_of_frame();

    for (int x = 0; x < static_cast<int>(relays.size()); ++x) {
        // One frame per cell, empty ones included: 140 cells take at least 140 frames, a little
        // over two seconds at 60 frames a second.
        co_await engine::end_of_frame();
        OnMouseEventController* relay = relays[static_cast<size_t>(x)].get();
        if (!relay) continue;
        GameObject* cell = relay->gameObject();
        auto* base = cell->getComponent<RkOnCreateBaseController>();
        if (!base || base->isEmpty) continue;
        GameObject* block = LayoutBuild::instantiateBlock(
            RunningMode::spriteName(cell->getComponent<engine::SpriteRenderer>()));
        // A picture with no block to its name is passed over, and the rest of the layout is still
        // built.
        if (!block) continue;
        LayoutBuild::buildBlock(*this, x, block, cell->transform().find(RunningMode::kSwitchArrow), st, true);
    }

    if (GameObject* g = GameObject::find(kInputFieldTrackName)) g->setActive(false);
    if (GameObject* g = GameObject::find(kScrollViewCreatedDataView)) g->setActive(false);
    co_await engine::seconds(kVehiclesAfterSeconds);

    if (startVehicles(st, cameraSettings.get())) {
        BroadcastMessage(Names::kGotButtonController, engine::Value(), false);
        LayoutBuild::levelPaths(st);
    }

    // Both states change without a wait between them, so no frame sees a finished layout as
    // neither building nor running.
    railGameMode = RailGameMode::Running;
    building_ = false;
    // The layout runs: "Loading..." has said all it had to.
    if (engine::Text* t = TextMessageOnGameSettings.get(); t && t->text == kMsgLoading) t->text = "";
    if (GameObject* g = GameObject::find(kPanelTrackPartChoice)) g->setActive(false);
    closeAllPanels();
}

} // namespace Ardent::RailKit
