/*
 * Fills the station panel from layout lines and hides ground tiles for the shared build routine,
 * which reads the cells' sprite names and isEmpty flags back to choose the blocks, so the panel
 * must be filled first.
 */
#include "builder/PlayerBuild.h"

#include "builder/BuilderNames.h"

namespace Ardent::RailKit::PlayerBuild {

void putLinesOnPanel(engine::GameObject* gridRoot, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        // The index is the text in the line's first pair of brackets: "x(7)#abc" gives cell 7, and
        // the part below is "abc".
        auto idx = NameFields::cellIndexText(line);
        auto n = idx ? NameFields::parseInt(*idx) : std::nullopt;
        if (!n) {
            engine::logf("Layout line outside the format: ", line);
            continue;
        }
        engine::GameObject* cell = RunningMode::cellAt(gridRoot, *n);
        if (!cell) {
            engine::logf("Layout line for a cell this panel does not have: ", line);
            continue;
        }
        std::string part = NameFields::field(line, '#', 1);
        auto picture = engine::Resources::load<engine::Sprite>(BuilderNames::kPartPictureFolder + part);
        if (!picture) {
            engine::logf("Layout line with a part that has no picture: ", line);
            continue;
        }
        // Written only once index, cell and picture are all found, so a skipped line changes
        // nothing.
        if (auto* r = cell->getComponent<engine::SpriteRenderer>()) r->sprite = picture;
        if (auto* b = cell->getComponent<RkOnCreateBaseController>()) b->isEmpty = false;
    }
}

void hideBaseTrackTiles(engine::GameObject* baseTrack) {
    if (!baseTrack) return;
    for (engine::MeshRenderer* m : baseTrack->getComponentsInChildren<engine::MeshRenderer>(true))
        m->setEnabled(false);
}

// Needs a non-null block; the mesh is the fallback when the child is absent.
void hideBlockBasement(engine::GameObject* block) {
    if (engine::GameObject* tile = block->transform().find(kCanRemove))
        tile->setActive(false);
    else if (auto* m = block->getComponent<engine::MeshRenderer>())
        m->setEnabled(false);
}

} // namespace Ardent::RailKit::PlayerBuild
