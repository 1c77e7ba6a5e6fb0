/*
 * Turns presses, drops and undo or redo on the builder grid into changes of a cell's sprite and
 * its empty flag. Edits that lay a part go through layPart, which calls changeCell, which calls
 * setCell and adds the states before and after to a step; the caller then hands the finished step
 * to history_. Undo and redo replay a step through setCell alone, so replaying records nothing
 * new. The current selection and the pressed piece are members, kept between one mouse event and
 * the next.
 */
#include "builder/RkTrainGameController.h"

#include "builder/BuilderNames.h"
#include "builder/LayoutBuild.h"
#include "builder/RunningMode.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "kit/NameFields.h"
#include "kit/Names.h"
#include "kit/OnMouseEventController.h"
#include "kit/RkDragHandler.h"
#include "kit/RkOnCreateBaseController.h"

#include <algorithm>

#include <utility>

namespace Ardent::RailKit {

using engine::GameObject;
using engine::Ref;

// ----------------------------------------------------------------------------------- grid editing

std::vector<GameObject*> RkTrainGameController::gridCells() const {
    // An object below the station root counts as a cell when it carries an OnMouseEventController.
    // Without a root the list is empty and callers simply loop over nothing.
    std::vector<GameObject*> out;
    if (GameObject* root = baseStationController.get())
        for (OnMouseEventController* r : root->getComponentsInChildren<OnMouseEventController>())
            out.push_back(r->gameObject());
    return out;
}

// The index is read from the cell's name. A null cell, a name without an index or text that is no
// number all give -1, which callers must keep out of the history.
int RkTrainGameController::cellIndex(GameObject* cell) const {
    if (!cell) return -1;
    auto text = NameFields::cellIndexText(cell->name());
    auto n = text ? NameFields::parseInt(*text) : std::nullopt;
    return n ? *n : -1;
}

// A missing component leaves its field at the default of CellState, and so does a null cell.
GridEditHistory::CellState RkTrainGameController::cellState(GameObject* cell) const {
    GridEditHistory::CellState s;
    if (!cell) return s;
    if (auto* r = cell->getComponent<engine::SpriteRenderer>()) s.sprite = r->sprite;
    if (auto* b = cell->getComponent<RkOnCreateBaseController>()) s.isEmpty = b->isEmpty;
    return s;
}

// Writes the cell without recording anything; edits that must be undoable go through changeCell. A
// null cell is ignored, so applyHistoryStep can pass on the result of cellAt unchecked.
void RkTrainGameController::setCell(GameObject* cell, const std::shared_ptr<engine::Sprite>& sprite,
                                    bool isEmpty) {
    if (!cell) return;
    if (auto* r = cell->getComponent<engine::SpriteRenderer>()) r->sprite = sprite;
    if (auto* b = cell->getComponent<RkOnCreateBaseController>()) b->isEmpty = isEmpty;
}

// Every frame is reset first, so the clicked one ends as the only highlighted one. The part to lay
// is the sprite of the child named kPropImage, not of the frame itself.
void RkTrainGameController::gotClickOnTrackPartSelection(GameObject* _go) {
    if (!_go) return;
    for (auto& img : trackPartImageContainerList)
        if (img) img->color = kUnselected;
    if (auto* frame = _go->getComponent<engine::Image>()) frame->color = kSelected;
    GameObject* prop = _go->transform().find(kPropImage);
    if (auto* img = prop ? prop->getComponent<engine::Image>() : nullptr)
        currentSelectedTrackPartImage = img->sprite;
}

// The same click works points while the layout runs and edits the grid otherwise. In running mode
// only cells whose sprite name holds the switch mark react, and the text between the brackets of
// the cell's name says which switch is meant.
void RkTrainGameController::gotClickOnTrackPartContainer(GameObject* _go) {
    if (!canClickOnCreatePanel || !_go) return;
    auto* cellRenderer = _go->getComponent<engine::SpriteRenderer>();
    if (railGameMode == RailGameMode::Running) {
        if (cellRenderer &&
            NameFields::contains(RunningMode::spriteName(cellRenderer), RunningMode::kSwitchMark))
            setRailSwitchOnRunnigMode(getValueBetweenChar('(', ')', _go->name()), cellRenderer);
        return;
    }
    if (building_ || !cellRenderer) return;
    std::string cellSprite = RunningMode::spriteName(cellRenderer);
    // Whether a cell is free is judged by comparing sprite names, not by its isEmpty flag.
    std::string defaultName =
        defaultSpriteOnTrackContainer ? defaultSpriteOnTrackContainer->name : std::string();
    std::string selected =
        currentSelectedTrackPartImage ? currentSelectedTrackPartImage->name : std::string();
    engine::logf(cellSprite, " : ", defaultName, " : ", selected);

    GridEditHistory::Step step;
    if (cellSprite == defaultName) {
        layPart(_go, currentSelectedTrackPartImage, step);
    } else {
        // Let go over another cell, the piece moves there (see Update); let go here, it is just cleared.
        pressedPiece_ = cellRenderer->sprite;
        // The clearing is recorded at once as a step of its own. A move from cell 3 to cell 7
        // therefore reaches the history as two steps: 3 cleared here, then 7 laid by
        // dropPressedPiece.
        pressedCell_ = _go;
        changeCell(step, _go, defaultSpriteOnTrackContainer, true);
    }
    history_.record(std::move(step));
}

void RkTrainGameController::dropPressedPiece() {
    GameObject* from = pressedCell_.get();
    // The pressed piece is taken and forgotten before any check, so a release that hits nothing
    // cannot leave it behind for a later one.
    std::shared_ptr<engine::Sprite> piece = std::exchange(pressedPiece_, nullptr);
    pressedCell_ = nullptr;
    if (!from || !piece) return;
    auto* cam = cameraSettings ? cameraSettings->getComponent<engine::Camera>() : nullptr;
    if (!cam || !cam->gameObject()->activeInHierarchy()) return;
    engine::RaycastHit hit{};
    const engine::Ray ray = cam->screenPointToRay(engine::Input::mousePosition());
    if (!engine::Physics::raycast(ray.origin, ray.direction, hit)) return;
    GameObject* to = hit.collider->gameObject();
    // Only a direct child of the station root accepts the piece. Released over its own cell, the
    // piece is not laid again and the cell stays cleared.
    if (to == from || to->parent() != baseStationController.get()) return;
    GridEditHistory::Step step;
    layPart(to, piece, step);
    history_.record(std::move(step));
}

// The state after is read back from the cell instead of being taken from the arguments, so the
// step holds what the cell really shows. A cell without an index is still changed but not
// recorded, because replay finds cells by index.
void RkTrainGameController::changeCell(GridEditHistory::Step& step, GameObject* cell,
                                       const std::shared_ptr<engine::Sprite>& sprite, bool isEmpty) {
    GridEditHistory::CellChange c;
    c.cell = cellIndex(cell);
    c.before = cellState(cell);
    setCell(cell, sprite, isEmpty);
    c.after = cellState(cell);
    if (c.cell >= 0) step.push_back(c);
}

void RkTrainGameController::layPart(GameObject* cell, const std::shared_ptr<engine::Sprite>& part,
                                    GridEditHistory::Step& step) {
    std::string name = part ? part->name : std::string();
    if (NameFields::contains(name, LayoutBuild::kCarBlockMark)) {
        // At most one car part stands on the grid: placing one moves it.
        for (GameObject* g : GameObject::findGameObjectsWithTag(Names::kTrackBaseContainerTag)) {
            auto* r = g->getComponent<engine::SpriteRenderer>();
            if (r && NameFields::contains(RunningMode::spriteName(r), LayoutBuild::kCarBlockMark))
                changeCell(step, g, defaultSpriteOnTrackContainer, true);
        }
    }
    // This must follow the clearing loop, which would otherwise wipe the car part just laid. A car
    // part laid again on its own cell 4 thus gives two changes for that cell: car to empty, then
    // empty to car.
    changeCell(step, cell, part, false);
    auto* r = cell->getComponent<engine::SpriteRenderer>();
    // Cells share the sprite and with it the texture, so the new size reaches each cell showing
    // this part. The height test keeps later calls from resizing it again.
    if (r && r->sprite && r->sprite->texture && r->sprite->texture->height() == 256)
        r->sprite->texture->resize(512, 512);
}

void RkTrainGameController::setLastPartInserted(std::string cellIndexText) {
    auto n = NameFields::parseInt(cellIndexText);
    GameObject* cell = n ? RunningMode::cellAt(baseStationController.get(), *n) : nullptr;
    if (!cell) return; // dropped on something else with an index in its name
    // The picture just dropped is the cell's last child that can be dragged.
    RkDragHandler* picture = nullptr;
    const auto children = cell->transform().children();
    for (auto it = children.rbegin(); it != children.rend() && !picture; ++it)
        picture = (*it)->getComponent<RkDragHandler>();
    if (!picture) return;
    // The sprite and the original slot are read before the picture is destroyed, as both are
    // needed further down.
    auto* image = picture->getComponent<engine::Image>();
    std::shared_ptr<engine::Sprite> part = image ? image->sprite : nullptr;
    GameObject* slot = picture->originalParent.get();
    // A picture inside a grid cell is neither drawn nor within reach of the pointer: the cell shows
    // the part itself, so the picture goes.
    picture->gameObject()->setActive(false);
    engine::destroy(picture->gameObject());
    // The mode is tested only after the picture is gone, so a drop that may not edit the grid
    // still leaves no picture in the cell.
    if (!part || railGameMode != RailGameMode::Setting || building_) return;
    // The part dragged becomes the selection too, so that plain clicks go on laying the same part.
    if (slot && slot->tag() == Names::kTrackPartImageContainerTag) gotClickOnTrackPartSelection(slot);
    // A drop lays the part whatever the cell held: dropping is never meant to clear a cell.
    GridEditHistory::Step step;
    layPart(cell, part, step);
    history_.record(std::move(step));
}

// All cells go into one step, so a single undo brings the whole grid back.
void RkTrainGameController::cleanTrack() {
    GridEditHistory::Step step;
    for (GameObject* cell : gridCells()) {
        GridEditHistory::CellChange c;
        c.cell = cellIndex(cell);
        c.before = cellState(cell);
        setCell(cell, defaultSpriteOnTrackContainer, true);
        c.after = cellState(cell);
        if (c.cell >= 0) step.push_back(c);
    }
    history_.record(std::move(step));
}

// Take a step with car to empty and then empty to car, both on cell 4. Undo sets empty first and
// the car last, as it was; walked forwards, undo would end with an empty cell.
void RkTrainGameController::applyHistoryStep(const GridEditHistory::Step& step, bool forward) {
    // Undo walks the changes backwards, so a cell touched twice in one step ends as it started.
    auto apply = [&](const GridEditHistory::CellChange& c) {
        const auto& s = forward ? c.after : c.before;
        setCell(RunningMode::cellAt(baseStationController.get(), c.cell), s.sprite, s.isEmpty);
    };
    if (forward)
        std::for_each(step.begin(), step.end(), apply);
    else
        std::for_each(step.rbegin(), step.rend(), apply);
}

// Like redo, this works only in Setting mode and while building_ is not set. With nothing left to
// undo, the grid stays as it is.
void RkTrainGameController::undoGridEdit() {
    if (railGameMode != RailGameMode::Setting || building_) return;
    if (auto step = history_.undo()) applyHistoryStep(*step, false);
}

void RkTrainGameController::redoGridEdit() {
    if (railGameMode != RailGameMode::Setting || building_) return;
    if (auto step = history_.redo()) applyHistoryStep(*step, true);
}

} // namespace Ardent::RailKit
