/*
 * Start copies the layout names out of the container and builds one list item for each, with a
 * picture and a play button. The button is renamed to its layout's name, and a click finds the
 * layout again by comparing that name. The chosen index travels through the container's
 * activeTrackToPlay, which StartGame reads back before playing.
 */
#include "builder/DemoGameControllerWithChoice.h"

#include "builder/BuilderNames.h"
#include "builder/RunningMode.h"
#include "engine/ui/UI.h"
#include "kit/BuilderResources.h"
#include "kit/Names.h"

namespace Ardent::RailKit {
SY_COMPONENT(DemoGameControllerWithChoice);

namespace {
using BuilderNames::kButtonPlayTrack;
using BuilderNames::kImageTrackType;
using BuilderNames::kTextAssetName;
constexpr const char* kContent = BuilderNames::kContentCreatedassetDataRoot;
} // namespace

void DemoGameControllerWithChoice::declare(engine::TypeBuilder<DemoGameControllerWithChoice>& t) {
    using C = DemoGameControllerWithChoice;
    t.inherit<LayoutPlayer>();
    t.field("ToPlayTrackDataItemPrefab", &C::ToPlayTrackDataItemPrefab)
        .field("tracksList", &C::tracksList)
        .field("CanvasTrackChoice", &C::CanvasTrackChoice)
        .field("GameCanvas", &C::GameCanvas);
    // Clicks arrive by this handler name, so it has to match the one the list items' buttons send.
    t.handler(Names::kGotLoadAssetButtonClick, &C::gotLoadAssetButtonClick);
}

void DemoGameControllerWithChoice::Start() {
    BuilderResources::ensureRoot();
    RunningMode::fillIndicatorLists(baseStationController.get(), numberOfTilesOnStationPanel,
                                    listOfTrainIndicatorOnStationPanel, listOfSwitchIndicatorOnStationPanel);
    // Names already in the field are dropped, so the list mirrors the container's order.
    tracksList.clear();
    if (const auto* container = tracksDataContainer.get())
        for (const auto& e : container->tracksDataList)
            tracksList.push_back(e.trackname);
    // Comes after the names are gathered, because an empty tracksList shows the "no data" item
    // instead.
    popolateCreatedAssets();
}

void DemoGameControllerWithChoice::popolateCreatedAssets() {
    engine::GameObject* root = engine::GameObject::find(kContent);
    if (!root) return;
    if (tracksList.empty()) {
        engine::GameObject* t = BuilderResources::loadTemplate(BuilderNames::kCreatedAssetNoDataTemplate);
        if (!t) return;
        engine::GameObject* item = engine::instantiate(t, root, false);
        engine::GameObject* img = item->transform().find(kImageTrackType);
        if (auto* i = img ? img->getComponent<engine::Image>() : nullptr) i->sprite.reset();
        return;
    }
    // Start fills tracksList from the container alone, so names in the list mean there is a
    // container to read below.
    if (!ToPlayTrackDataItemPrefab) return;
    const auto& entries = tracksDataContainer->tracksDataList;
    for (size_t i = 0; i < tracksList.size(); ++i) {
        engine::GameObject* item = engine::instantiate(ToPlayTrackDataItemPrefab.get(), root, false);
        engine::GameObject* label = item->transform().find(kTextAssetName);
        if (auto* text = label ? label->getComponent<engine::Text>() : nullptr) text->text = tracksList[i];
        // A small texture that the thumbnail's own size replaces.
        auto picture = engine::Texture2D::create(4, 4);
        // Index i means the same layout in both lists, as Start kept their order. An entry without
        // picture bytes keeps the small texture.
        if (i < entries.size() && !entries[i].bytes.empty()) picture->loadImage(entries[i].bytes);
        engine::GameObject* img = item->transform().find(kImageTrackType);
        if (auto* raw = img ? img->getComponent<engine::RawImage>() : nullptr) raw->texture = picture;
        // The name is the key that gotLoadAssetButtonClick compares with trackname, so it must be
        // the layout's exact name.
        if (engine::GameObject* b = item->transform().find(kButtonPlayTrack)) b->setName(tracksList[i]);
    }
}

void DemoGameControllerWithChoice::gotLoadAssetButtonClick(engine::GameObject* _go) {
    // One layout per visit: the choice screen is gone once a layout plays.
    if (!_go || started_ || !tracksDataContainer) return;
    const auto& entries = tracksDataContainer->tracksDataList;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].trackname == _go->name()) tracksDataContainer->activeTrackToPlay = static_cast<int>(i);
    // Set before the coroutine starts, so a second click returns at the check above and cannot
    // start another run.
    started_ = true;
    if (baseStationController) baseStationController->setActive(true);
    if (CanvasTrackChoice) CanvasTrackChoice->setActive(false);
    if (GameCanvas) GameCanvas->setActive(true);
    StartCoroutine(StartGame());
}

// Reads the index the click stored. One outside the list, such as -1, leaves trackData as it was.
engine::Routine DemoGameControllerWithChoice::StartGame() {
    if (const auto* container = tracksDataContainer.get()) {
        int i = container->activeTrackToPlay;
        if (i >= 0 && i < static_cast<int>(container->tracksDataList.size()))
            trackData = container->tracksDataList[static_cast<size_t>(i)].TracksData;
    }
    return playLayout(true);
}

} // namespace Ardent::RailKit
