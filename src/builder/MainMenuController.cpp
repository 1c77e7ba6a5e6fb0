/*
 * Turns a button message into a scene change or a toggled picture, choosing by an exact match on
 * the sender's object name and ignoring other names.
 */
#include "builder/MainMenuController.h"

#include "kit/Names.h"

namespace Ardent::RailKit {
SY_COMPONENT(MainMenuController);

void MainMenuController::gotButtonClick(engine::GameObject* _go) {
    if (!_go) return;
    const std::string& n = _go->name();
    engine::Engine& e = engine::Engine::get();
    if (n == kButtonCreatePlayMode)
        e.loadScene(std::string(Names::kSceneBuilder));
    else if (n == kButtonPlayGameChooseTheTrack)
        e.loadScene(std::string(Names::kScenePlayerWithChoice));
    else if (n == kButtonPlayGameManualSetTheTrack)
        e.loadScene(std::string(Names::kScenePlayerFixed));
    else if (n == kButtonViewCreateTrackEditor) {
        // Flips the image's own flag; without an image the click does nothing.
        if (engine::GameObject* img = trackEditorImage.get()) img->setActive(!img->activeSelf());
    }
}

} // namespace Ardent::RailKit
