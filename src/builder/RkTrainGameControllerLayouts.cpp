#include "builder/RkTrainGameController.h"

#include "builder/BuilderNames.h"
#include "builder/GridThumbnail.h"
#include "builder/RkUIDragAndHide.h"
#include "builder/SceneLookup.h"
#include "engine/TextEscape.h"
#include "engine/render/Render.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UI.h"
#include "kit/BuilderResources.h"
#include "kit/NameFields.h"
#include "kit/Names.h"
#include "storage/AtomicFile.h"
#include "storage/CommonStaticData.h"
#include "storage/TrackNameRules.h"

#include <filesystem>
#include <optional>
#include <unistd.h>

#include <utility>

namespace Ardent::RailKit {

using engine::GameObject;
using engine::Ref;
using TrackType = CreatedRoadsAPI::TrackTypeAPI;
using namespace SceneLookup;

// --------------------------------------------------------------------------------- saved layouts

void RkTrainGameController::saveTrack(const std::string& trackName, TrackType type) {
    if (trackName.empty()) return;
    const std::string prefix = type == TrackType::RailAndRoad ? CreatedRoadsAPI::namePrefixRailAndRoad : "";
    // A loaded layout is saved back into its own file, whatever its name holds; only new names must keep to
    // the rules (a name cut at "_" or hidden for ".png" would replace or lose another layout).
    const bool backToLoaded = !loadedFileName_.empty() && trackName == loadedFieldText_;
    std::string fileName;
    if (backToLoaded) {
        if (loadFailed_) {
            showMessage(kMsgNotSavedUnread);
            return;
        }
        fileName = loadedFileName_;
    } else {
        // A name the data folder refuses would save nothing; restarting the scene then would throw the
        // player's grid away without a word, so the grid stays and says why.
        TrackNameRules::Problem problem = TrackNameRules::check(trackName, prefix);
        if (problem != TrackNameRules::Problem::None) {
            showMessage(problem == TrackNameRules::Problem::NotAFileName ? std::string(kMsgBadTrackName)
                                                                         : TrackNameRules::message(problem));
            return;
        }
        fileName = prefix + trackName;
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
    // Lines of the loaded file that the grid could not show stay in it.
    if (backToLoaded)
        for (const CreatedRoadsAPI::UnreadLine& u : unreadLines_)
            lines.push_back(u.text);

    // The old picture is set aside before the new layout is written, so a save cut short between the two
    // writes never shows the new layout with the old picture (the aside copy is a scratch file, swept at
    // the next start); it goes back if the layout cannot be written. Moving it needs no room on the disk.
    const std::string picture = fileName + ".png";
    std::optional<std::filesystem::path> oldPicture;
    try {
        oldPicture = moveAside(CommonStaticData::filePath(picture));
    } catch (const std::exception& e) {
        engine::logf("Save of ", fileName, ": the old picture stays: ", e.what());
    }
    try {
        CommonStaticData::saveStringList(lines, fileName);
    } catch (const std::exception& e) {
        engine::logf("Save of ", fileName, " failed: ", e.what());
        if (oldPicture) putBack(*oldPicture, CommonStaticData::filePath(picture));
        showMessage(kMsgSaveFailed);
        return;
    }
    if (oldPicture) ::unlink(oldPicture->c_str());
    // The layout is saved now; its picture is a nicety that may fail on its own (a full disk, a folder in its
    // place) and is reported apart.
    bool pictureSaved = false;
    try {
        // The list shows each layout with its picture: the grid drawn small, beside the layout file.
        if (auto thumb = GridThumbnail::draw(baseStationController.get(), kEmptyCellSprite)) {
            CommonStaticData::saveTexure(fileName, *thumb);
            pictureSaved = CommonStaticData::_fileExists(picture);
        }
    } catch (const std::exception& e) {
        engine::logf("Save of ", fileName, ": the layout is saved, its picture is not: ", e.what());
    }
    // The scene reloads with an empty grid; the message line of the next one says where the layout went.
    handover().message = savedMessage(trackName) + (pictureSaved ? "" : kMsgPictureNotSaved);
    engine::Engine::get().loadScene(engine::Engine::get().activeScene().name());
}

std::shared_ptr<engine::Texture2D> RkTrainGameController::thumbnailOf(const std::string& fileName) {
    auto it = thumbnails_.find(fileName);
    if (it != thumbnails_.end()) return it->second;
    std::shared_ptr<engine::Texture2D> t;
    if (CommonStaticData::_fileExists(fileName + ".png")) t = CommonStaticData::getTextureFromFile(fileName);
    thumbnails_[fileName] = t;
    return t;
}

void RkTrainGameController::popolateCreatedAssets(TrackType currentTrackType) {
    GameObject* root = GameObject::find(kContentCreatedassetDataRoot);
    if (!root) return;
    std::vector<std::string> names;
    try {
        names = CreatedRoadsAPI::getSingleCreatedRoads(currentTrackType);
    } catch (const std::exception& e) {
        engine::logf("Saved tracks cannot be listed: ", e.what());
    }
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
        // A name copied in from elsewhere may hold bytes that are no text; the button keeps the real name.
        // The list shows the name the player typed, as the delete dialog does, not the file's type prefix.
        if (auto* text = textOf(item->transform().find(kTextAssetName))) {
            const std::string prefix = CreatedRoadsAPI::namePrefixRailAndRoad;
            text->text = engine::escapeForLog(name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name);
        }
        if (auto picture = thumbnailOf(name)) {
            GameObject* img = item->transform().find(kImageTrackType);
            if (auto* raw = img ? img->getComponent<engine::RawImage>() : nullptr) {
                raw->texture = picture;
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
    // The field shows the whole name after the prefix: cut at a second "_" it would name another layout.
    const std::string prefix = CreatedRoadsAPI::namePrefixRailAndRoad;
    std::string shown =
        fileName.rfind(prefix, 0) == 0 ? fileName.substr(prefix.size()) : NameFields::field(fileName, '_', 1);
    shown = engine::escapeForLog(shown);
    if (GameObject* field = GameObject::find(kInputFieldTrackName))
        if (auto* input = field->getComponent<engine::InputField>()) {
            // The loaded name stands in the field; a new one saves a copy under that name.
            input->setText(shown);
        }
    // A second layout loaded replaces the first instead of mixing with it.
    for (GameObject* cell : gridCells())
        setCell(cell, defaultSpriteOnTrackContainer, true);
    std::vector<GameObject*> palette;
    if (GameObject* list = GameObject::find(kPanelToDragSpritesList))
        for (engine::CanvasGroup* g : list->getComponentsInChildren<engine::CanvasGroup>())
            palette.push_back(g->gameObject());
    loadedFileName_ = fileName;
    loadedFieldText_ = shown;
    loadFailed_ = false;
    try {
        unreadLines_ = CreatedRoadsAPI::loadTrackImagesKeepingUnread(fileName, palette);
        reportUnreadLines();
    } catch (const std::exception& e) {
        // Saving now would write the grid over a file that was never read: it is refused until a reload.
        engine::logf("Load of ", fileName, " failed: ", e.what());
        loadFailed_ = true;
        showMessage(kMsgLoadFailed);
    }
    // Undo reaches back only to the loaded layout: earlier edits belong to a grid that is gone.
    history_.clear();
    co_await engine::end_of_frame();
    // The list closes with the layout on the grid; opened again it offers the other layouts.
    for (RkUIDragAndHide* p : gameObject()->getComponentsInChildren<RkUIDragAndHide>())
        if (p->isOpen) p->gotButtonController();
}

void RkTrainGameController::reportUnreadLines() {
    if (unreadLines_.empty()) return;
    const CreatedRoadsAPI::UnreadLine& first = unreadLines_.front();
    const std::string why = engine::escapeForLog(first.why);
    if (unreadLines_.size() == 1)
        showMessage("Line " + std::to_string(first.number) + " Could Not Be Read (" + why +
                    "); It Stays In The File When You Save.");
    else
        showMessage(std::to_string(unreadLines_.size()) + " Lines Could Not Be Read, The First Is Line " +
                    std::to_string(first.number) + " (" + why + "); They Stay In The File When You Save.");
}

void RkTrainGameController::gotDeleteAssetButtonClick(GameObject* _go) {
    if (!_go || railGameMode != RailGameMode::Setting) return;
    GameObject* item = _go->parent();
    if (!item) return;
    // The item's load button carries the layout's file name.
    const std::string prefix = CreatedRoadsAPI::namePrefixRailAndRoad;
    for (GameObject* c : item->transform().children())
        if (c != _go && c->name().rfind(prefix, 0) == 0 && c->getComponent<engine::Button>()) {
            askToDelete(c->name());
            return;
        }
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
