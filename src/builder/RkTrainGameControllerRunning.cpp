/*
 * Handles the controls used while a layout runs and carries the editor's state across a scene
 * reload. On the way back to the editor, goBack packs the grid lines, the track name and the state
 * of the loaded file into a static Handover and reloads the active scene; takeHandover empties
 * that static and puts everything back. Reversing and the end-of-line hint look at the followed
 * train and answer through showMessage.
 */
#include "builder/RkTrainGameController.h"

#include "builder/LayoutPlayer.h"
#include "builder/RkUIDragAndHide.h"
#include "builder/SceneLookup.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "kit/NameFields.h"
#include "kit/Names.h"
#include "rail/SplineWalker.h"
#include "rail/pathNodes.h"
#include "storage/CreatedRoadsAPI.h"

#include <utility>

namespace Ardent::RailKit {

using engine::GameObject;
using namespace SceneLookup;

// ------------------------------------------------------------------------ hand-over across a reload

RkTrainGameController::Handover& RkTrainGameController::handover() {
    // A function static outlives the scene, unlike the members of the controller, so its content
    // is still there after loadScene.
    static Handover h;
    return h;
}

std::string RkTrainGameController::savedMessage(const std::string& trackName) {
    return "Saved as " + trackName + " \u2014 find it under My tracks";
}

void RkTrainGameController::takeHandover() {
    Handover h;
    // Swapping with a fresh Handover empties the static, so the same layout or message is not
    // applied a second time by a later load.
    std::swap(h, handover());
    loadedFileName_ = h.loadedFileName;
    loadedFieldText_ = h.loadedFieldText;
    unreadLines_ = h.unreadLines;
    loadFailed_ = h.loadFailed;
    // The name field is filled only along with a layout; a hand-over that just brings a message
    // leaves it alone.
    if (!h.layout.empty()) {
        LayoutPlayer::putLinesOnPanel(baseStationController.get(), h.layout);
        if (GameObject* field = GameObject::find(kInputFieldTrackName))
            if (auto* input = field->getComponent<engine::InputField>()) input->setText(h.trackName);
    }
    if (!h.message.empty()) showMessage(h.message);
}

// Gives one layout line for each cell that shows a part; empty cells and cells without an index
// are left out. Lines of the loaded file that could not be read are not on the grid, so goBack
// hands them over separately.
std::vector<std::string> RkTrainGameController::gridLines() const {
    std::vector<std::string> lines;
    GameObject* root = baseStationController.get();
    if (!root) return lines;
    for (engine::SpriteRenderer* r : root->getComponentsInChildren<engine::SpriteRenderer>()) {
        const std::string& cell = r->gameObject()->name();
        if (!NameFields::contains(cell, Names::kGridCellPrefix) || !r->sprite) continue;
        if (r->sprite->name == kEmptyCellSprite) continue;
        if (auto index = NameFields::cellIndexText(cell))
            lines.push_back(CreatedRoadsAPI::writeLayoutLine(*index, r->sprite->name));
    }
    return lines;
}

// ------------------------------------------------------------------------------- running controls

void RkTrainGameController::showRunningControls() {
    // Clear, Undo, Redo, saving and the list of saved layouts act on the grid being edited; while the
    // layout runs they would look live and do nothing.
    for (const char* name : {kButtonCleanTrack, kButtonUndo, kButtonRedo, kButtonSaveRailTrack,
                             kButtonSavedTracks, kButtonCreateTrack})
        if (GameObject* g = GameObject::find(name)) g->setActive(false);
    if (GameObject* g = findIncludingInactive(kButtonReverse)) g->setActive(true);
}

void RkTrainGameController::pointsRefused() {
    showMessage(kMsgPointsLocked);
}

// The result of reverseFollowedTrain picks the message, and without a train nothing is shown.
void RkTrainGameController::reverseTrain() {
    if (railGameMode != RailGameMode::Running) return;
    switch (reverseFollowedTrain()) {
    case ReverseResult::Reversed:
        showMessage(kMsgReversed);
        break;
    case ReverseResult::Moving:
        showMessage(kMsgStopToReverse);
        break;
    case ReverseResult::TrackTaken:
        showMessage(kMsgReverseBlocked);
        break;
    case ReverseResult::NoTrain:
        break;
    }
}

void RkTrainGameController::hintAtEndOfLine() {
    GameObject* loco = followedLocomotive();
    SplineWalker* w = loco ? loco->getComponent<SplineWalker>() : nullptr;
    // The walker's index is checked against both ends of its path list; without a locomotive, a
    // walker or a valid index the train does not count as standing at the end.
    pathNodes* path =
        w && w->currentPathNode >= 0 && static_cast<size_t>(w->currentPathNode) < w->_pathNodes.size()
            ? w->_pathNodes[static_cast<size_t>(w->currentPathNode)].get()
            : nullptr;
    const bool standsAtEnd = path && path->isRailEndBlock && w->speed == 0.0f;
    if (standsAtEnd && !endOfLineHinted_) showMessage(kMsgEndOfLine);
    // Remembering the last answer shows the hint once per stop. Answers of no, yes, yes, no, yes
    // over five calls give two messages, because moving off arms the hint again.
    endOfLineHinted_ = standsAtEnd;
}

// One call undoes one layer: the delete dialog first, then an open panel, then the running layout,
// and only then the editor itself, for the main menu.
void RkTrainGameController::goBack() {
    if (GameObject* dialog = findIncludingInactive(kPanelConfirmDeleteTrack);
        dialog && dialog->activeInHierarchy()) {
        // Closing the dialog this way is a refusal, so the name waiting for confirmDelete is
        // dropped.
        pendingDeleteFileName_.clear();
        dialog->setActive(false);
        return;
    }
    // The panel drawn last is the one on top.
    RkUIDragAndHide* top = nullptr;
    for (RkUIDragAndHide* p : GameObject::findObjectsOfType<RkUIDragAndHide>())
        if (p->isOpen) top = p;
    if (top) {
        top->gotButtonController();
        return;
    }
    auto& engine = engine::Engine::get();
    if (railGameMode == RailGameMode::Running || building_) {
        // Back to the editor with the layout that runs, to change it and play again.
        Handover h;
        h.layout = gridLines();
        if (GameObject* field = findIncludingInactive(kInputFieldTrackName))
            if (auto* input = field->getComponent<engine::InputField>()) h.trackName = input->text();
        h.loadedFileName = loadedFileName_;
        h.loadedFieldText = loadedFieldText_;
        // Without these lines a later save into the loaded file would lose them, and without
        // loadFailed the save would no longer be refused after a failed load.
        h.unreadLines = unreadLines_;
        h.loadFailed = loadFailed_;
        // The hand-over must be stored before loadScene, as the grid it was read from goes with
        // the scene.
        handover() = std::move(h);
        engine.loadScene(engine.activeScene().name());
        return;
    }
    engine.loadScene(std::string(Names::kSceneMainMenu));
}

} // namespace Ardent::RailKit
