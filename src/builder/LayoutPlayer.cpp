/*
 * Plays a stored layout by using the station panel as the working copy: text lines become pictures
 * and filled flags on the grid cells, and the build step reads those cells back to choose a block
 * for each. playLayout keeps this order, with one end-of-frame wait between filling and building,
 * and starts the vehicles last. The message handlers and Update then pass clicks, block reports
 * and keys to the inherited running code, or load the main menu.
 */
#include "builder/LayoutPlayer.h"

#include "builder/BuilderNames.h"
#include "builder/LayoutBuild.h"
#include "builder/RunningMode.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "kit/NameFields.h"
#include "kit/Names.h"
#include "kit/OnMouseEventController.h"
#include "kit/RkOnCreateBaseController.h"
#include "rail/pathNodes.h"
#include "storage/CreatedRoadsAPI.h"

#include <stdexcept>

namespace Ardent::RailKit {

using engine::GameObject;

void LayoutPlayer::declare(engine::TypeBuilder<LayoutPlayer>& t) {
    using C = LayoutPlayer;
    t.inherit<RunningLayout>();
    t.field("removeTilesBasement", &C::removeTilesBasement)
        .field("removeTrackContainerTiles", &C::removeTrackContainerTiles)
        .field("tracksDataContainer", &C::tracksDataContainer)
        .field("CameraStationPanel", &C::CameraStationPanel)
        .field("trackData", &C::trackData);
    t.handler(Names::kGotButtonClick, &C::gotButtonClick)
        .handler(Names::kGotClickOnTrackPartContainer, &C::gotClickOnTrackPartContainer)
        .handler(Names::kGotTrainChangeRailBlock, &C::gotTrainChangeRailBlock);
}

// A bad line is logged and skipped, so the rest of the layout still loads. Both writes to a cell
// come after all the checks, so a rejected line leaves its cell untouched; when two lines name the
// same cell, the later picture wins.
void LayoutPlayer::putLinesOnPanel(GameObject* gridRoot, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        CreatedRoadsAPI::LayoutLine l;
        std::optional<int> n;
        // An out_of_range leaves n empty, so a line the reader throws on and one whose index is
        // not a number end in the same log branch.
        try {
            l = CreatedRoadsAPI::readLayoutLine(line, false);
            n = NameFields::parseInt(l.cellIndex);
        } catch (const std::out_of_range&) {
        }
        if (!n) {
            engine::logf("Layout line outside the format: ", line);
            continue;
        }
        GameObject* cell = RunningMode::cellAt(gridRoot, *n);
        if (!cell) {
            engine::logf("Layout line for a cell this panel does not have: ", line);
            continue;
        }
        auto picture = engine::Resources::load<engine::Sprite>(BuilderNames::kPartPictureFolder + l.partName);
        if (!picture) {
            engine::logf("Layout line with a part that has no picture: ", line);
            continue;
        }
        if (auto* r = cell->getComponent<engine::SpriteRenderer>()) r->sprite = picture;
        if (auto* b = cell->getComponent<RkOnCreateBaseController>()) b->isEmpty = false;
    }
}

void LayoutPlayer::hideBaseTrackTiles(GameObject* baseTrack) {
    if (!baseTrack) return;
    // The true argument takes in inactive children too. Only rendering is switched off; the
    // objects keep their active state.
    for (engine::MeshRenderer* m : baseTrack->getComponentsInChildren<engine::MeshRenderer>(true))
        m->setEnabled(false);
}

// The block must not be null. When the child is found, the block's own mesh is left as it was.
void LayoutPlayer::hideBlockBasement(GameObject* block) {
    if (GameObject* tile = block->transform().find(kCanRemove))
        tile->setActive(false);
    else if (auto* m = block->getComponent<engine::MeshRenderer>())
        m->setEnabled(false);
}

engine::Routine LayoutPlayer::playLayout(bool detachBlocks) {
    LayoutBuild::BuildState st;
    std::vector<engine::Ref<OnMouseEventController>> newImageContainer;
    GameObject* grid = baseStationController.get();
    size_t relays = grid ? grid->getComponentsInChildren<OnMouseEventController>().size() : 0;
    for (size_t i = 0; i < relays; ++i) {
        GameObject* cell = RunningMode::cellAt(grid, static_cast<int>(i));
        // A cell without a relay still gets a null entry, so entry i belongs to cell i when the
        // build loop looks it up after the wait.
        newImageContainer.emplace_back(cell ? cell->getComponent<OnMouseEventController>() : nullptr);
    }
    // Has to come before the build loop, which skips cells still marked empty and takes the
    // block's name from the sprite set here.
    putLinesOnPanel(grid, trackData);
    if (CompleteRealBaseTrack) {
        // From here the field refers to the copy, so hiding the tiles leaves the renderers of the
        // source object alone.
        CompleteRealBaseTrack =
            engine::instantiate(CompleteRealBaseTrack.get(), engine::Vec3(0.0f), engine::Quat(1, 0, 0, 0));
        if (removeTrackContainerTiles) hideBaseTrackTiles(CompleteRealBaseTrack.get());
    }
    co_await engine::end_of_frame();

    for (int i = 0; i < static_cast<int>(newImageContainer.size()); ++i) {
        // Fetched again through the reference, because the raw grid pointer from before the wait
        // could be stale by now.
        GameObject* cell = RunningMode::cellAt(baseStationController.get(), i);
        auto* base = cell ? cell->getComponent<RkOnCreateBaseController>() : nullptr;
        if (!base || base->isEmpty) continue;
        GameObject* block = LayoutBuild::instantiateBlock(
            RunningMode::spriteName(cell->getComponent<engine::SpriteRenderer>()));
        if (!block) continue;
        if (removeTilesBasement) hideBlockBasement(block);
        OnMouseEventController* relay = newImageContainer[static_cast<size_t>(i)].get();
        GameObject* arrow =
            relay ? relay->gameObject()->transform().find(RunningMode::kSwitchArrow) : nullptr;
        LayoutBuild::buildBlock(*this, i, block, arrow, st, false);
    }

    // On false the routine ends here: the blocks keep their parent and setYValue is not called.
    if (!startVehicles(st, nullptr)) co_return;
    for (auto& b : st.trackPartsList) {
        GameObject* g = b.get();
        if (!g) continue;
        // Detaching comes before setYValue, so the path nodes are handled with the block already
        // in its final place in the hierarchy.
        if (detachBlocks) g->transform().setParent(static_cast<GameObject*>(nullptr), true);
        for (pathNodes* p : g->getComponentsInChildren<pathNodes>())
            p->setYValue();
    }
}

void LayoutPlayer::Update() {
    if (engine::Input::getKeyDown(engine::Key::Escape)) {
        engine::Engine::get().loadScene(std::string(Names::kSceneMainMenu));
        // Leaves at once, so a reverse key in the same frame is not acted on after the scene
        // change.
        return;
    }
    if (reverseKeyPressed()) reverseFollowedTrain();
}

void LayoutPlayer::gotButtonClick(GameObject* _go) {
    if (!_go) return;
    const std::string& n = _go->name();
    if (n == kButtonStationPanel) {
        if (GameObject* cam = CameraStationPanel.get()) cam->setActive(!cam->activeSelf());
    } else if (n == kButtonChangeCamera) {
        changeCamera();
    } else if (n == kButtonReverse) {
        reverseFollowedTrain();
    } else if (n == kButtonMainmenu) {
        engine::Engine::get().loadScene(std::string(Names::kSceneMainMenu));
    }
}

void LayoutPlayer::gotClickOnTrackPartContainer(GameObject* _go) {
    if (!_go) return;
    auto* r = _go->getComponent<engine::SpriteRenderer>();
    // The sprite's name decides whether the tile is a switch; without the mark the click is
    // ignored.
    if (!r || !NameFields::contains(RunningMode::spriteName(r), RunningMode::kSwitchMark)) return;
    auto idx = NameFields::cellIndexText(_go->name());
    if (!idx) return;
    setRailSwitchOnRunnigMode(*idx, r);
}

void LayoutPlayer::gotTrainChangeRailBlock(std::string blockId) {
    GameObject* cam = CameraStationPanel.get();
    // activeInHierarchy also depends on the parents, so a panel under a hidden parent drops the
    // report too.
    if (!cam || !cam->activeInHierarchy()) return;
    RunningLayout::gotTrainChangeRailBlock(std::move(blockId));
}

void LayoutPlayer::updateSwitchRotaion(GameObject* _switch, RkRotateRailSwitch::SwitchState _state) {
    engine::logf("[][][][][][][][][][][][]][][][][][][]][][][][][][][] updateSwitchRotaion : ",
                 _switch ? _switch->name() : std::string(), " : ",
                 _state == RkRotateRailSwitch::SwitchState::GoAhead ? "GoAhead" : "GoTurn");
    RunningLayout::updateSwitchRotaion(_switch, _state);
}

} // namespace Ardent::RailKit
