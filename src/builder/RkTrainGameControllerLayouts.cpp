#include "builder/RkTrainGameController.h"

#include "builder/BuilderNames.h"
#include "builder/GridThumbnail.h"
#include "builder/RkUIDragAndHide.h"
#include "builder/SceneLookup.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "kit/BuilderResources.h"
#include "kit/NameFields.h"
#include "kit/Names.h"
#include "storage/CommonStaticData.h"

#include <utility>

namespace Ardent::RailKit {

using engine::GameObject;
using engine::Ref;
using TrackType = CreatedRoadsAPI::TrackTypeAPI;
using namespace SceneLookup;

// --------------------------------------------------------------------------------- saved layouts

void RkTrainGameController::saveTrack(const std::string& trackName, TrackType type) {
    if (trackName.empty()) return;
    std::string fileName =
        type == TrackType::RailAndRoad ? CreatedRoadsAPI::namePrefixRailAndRoad + trackName : trackName;
    // A name the data folder refuses (a path separator, dots only) would save nothing; restarting the
    // scene then would throw the player's grid away without a word, so the grid stays and says why.
    if (!CommonStaticData::isAcceptedFileName(fileName) ||
        !CommonStaticData::isAcceptedFileName(fileName + ".png")) {
        showMessage(kMsgBadTrackName);
        return;
    }
    std::vector<std::string> lines;
    if (GameObject* root = baseStationController.get())
        for (engine::SpriteRenderer* r : root->getComponentsInChildren<engine::SpriteRenderer>()) {
            const std::string& cell = r->gameObject()->name();
            if (!NameFields::contains(cell, Names::kGridCellPrefix) || !r->sprite) continue;
            if (r->sprite->name == kEmptyCellSprite) continue;
            if (auto index = NameFields::cellIndexText(cell))
                lines.push_back(CreatedRoadsAPI::writeLayoutLine(*index, r->sprite->name));
        }
    try {
        CommonStaticData::saveStringList(lines, fileName);
        // The list shows each layout with its picture: the grid drawn small, beside the layout file.
        if (auto thumb = GridThumbnail::draw(baseStationController.get(), kEmptyCellSprite))
            CommonStaticData::saveTexure(fileName, *thumb);
    } catch (const std::exception& e) {
        engine::logf("Save of ", fileName, " failed: ", e.what());
        showMessage(kMsgSaveFailed);
        return;
    }
    // The scene reloads with an empty grid; the message line of the next one says where the layout went.
    handover().message = savedMessage(trackName);
    engine::Engine::get().loadScene(engine::Engine::get().activeScene().name());
}

void RkTrainGameController::popolateCreatedAssets(TrackType currentTrackType) {
    GameObject* root = GameObject::find(kContentCreatedassetDataRoot);
    if (!root) return;
    std::vector<std::string> names = CreatedRoadsAPI::getSingleCreatedRoads(currentTrackType);
    if (names.empty()) {
        GameObject* t = BuilderResources::loadTemplate(BuilderNames::kCreatedAssetNoDataTemplate);
        if (!t) return;
        GameObject* item = engine::instantiate(t, root, false);
        GameObject* img = item->transform().find(kImageTrackType);
        if (auto* i = img ? img->getComponent<engine::Image>() : nullptr) i->sprite.reset();
        return;
    }
    GameObject* t = BuilderResources::loadTemplate(BuilderNames::kCreatedAssetItemTemplate);
    if (!t) return;
    for (const std::string& name : names) {
        GameObject* item = engine::instantiate(t, root, false);
        if (auto* text = textOf(item->transform().find(kTextAssetName))) text->text = name;
        if (CommonStaticData::_fileExists(name + ".png")) {
            GameObject* img = item->transform().find(kImageTrackType);
            if (auto* raw = img ? img->getComponent<engine::RawImage>() : nullptr) {
                raw->texture = CommonStaticData::getTextureFromFile(name);
                raw->setEnabled(true);
            }
        }
        if (GameObject* b = item->transform().find(kButtonLoadAsset)) b->setName(name);
    }
}

void RkTrainGameController::gotLoadAssetButtonClick(GameObject* _go) {
    if (!_go || railGameMode != RailGameMode::Setting || building_) return;
    StartCoroutine(i_gotLoadAssetButtonClick(_go));
}

engine::Routine RkTrainGameController::i_gotLoadAssetButtonClick(Ref<GameObject> _go) {
    if (!_go) co_return;
    std::string fileName = _go->name();
    if (GameObject* field = GameObject::find(kInputFieldTrackName))
        if (auto* input = field->getComponent<engine::InputField>()) {
            // The loaded name stands in the field; a new one saves a copy under that name.
            input->setText(NameFields::field(fileName, '_', 1));
        }
    // A second layout loaded replaces the first instead of mixing with it.
    for (GameObject* cell : gridCells())
        setCell(cell, defaultSpriteOnTrackContainer, true);
    std::vector<GameObject*> palette;
    if (GameObject* list = GameObject::find(kPanelToDragSpritesList))
        for (engine::CanvasGroup* g : list->getComponentsInChildren<engine::CanvasGroup>())
            palette.push_back(g->gameObject());
    CreatedRoadsAPI::createTrackImagesFromFile(fileName, palette, "base", false, '_', false,
                                               TrackType::RailAndRoad);
    // Undo reaches back only to the loaded layout: earlier edits belong to a grid that is gone.
    history_.clear();
    co_await engine::end_of_frame();
    // The list closes with the layout on the grid; opened again it offers the other layouts.
    for (RkUIDragAndHide* p : gameObject()->getComponentsInChildren<RkUIDragAndHide>())
        if (p->isOpen) p->gotButtonController();
}

void RkTrainGameController::gotDeleteAssetButtonClick(GameObject* _go) {
    if (!_go || railGameMode != RailGameMode::Setting) return;
    GameObject* item = _go->parent();
    engine::Text* name = item ? textOf(item->transform().find(kTextAssetName)) : nullptr;
    if (!name || name->text.empty()) return;
    askToDelete(name->text);
}

void RkTrainGameController::askToDelete(const std::string& fileName) {
    GameObject* panel = findIncludingInactive(kPanelConfirmDeleteTrack);
    if (!panel) return;
    pendingDeleteFileName_ = fileName;
    if (engine::Text* t = textOf(descendant(panel, kTextConfirmDeleteTrack)))
        t->text = "Delete the track \"" + NameFields::field(fileName, '_', 1) + "\"?";
    panel->setActive(true);
}

void RkTrainGameController::confirmDelete() {
    if (GameObject* p = findIncludingInactive(kPanelConfirmDeleteTrack)) p->setActive(false);
    std::string fileName = std::exchange(pendingDeleteFileName_, std::string());
    const std::string prefix = CreatedRoadsAPI::namePrefixRailAndRoad;
    if (fileName.rfind(prefix, 0) != 0) return;
    CreatedRoadsAPI::deleteCompleteTracksFiles(TrackType::RailAndRoad, fileName.substr(prefix.size()));
    CommonStaticData::deleteFile(fileName + ".png");
    if (GameObject* root = GameObject::find(kContentCreatedassetDataRoot)) {
        for (GameObject* c : root->transform().children()) {
            c->setActive(false); // gone from view now, destroyed at the end of the frame
            engine::destroy(c);
        }
    }
    popolateCreatedAssets(TrackType::RailAndRoad);
}

} // namespace Ardent::RailKit
