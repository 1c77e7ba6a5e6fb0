#include "builder/MainMenuController.h"

#include "builder/BuilderNames.h"

namespace Ardent::RailKit {
SY_COMPONENT(MainMenuController);

void MainMenuController::gotButtonClick(engine::GameObject* _go) {
    if (!_go) return;
    const std::string& n = _go->name();
    engine::Engine& e = engine::Engine::get();
    if (n == kButtonCreatePlayMode)
        e.loadScene(std::string(BuilderNames::kSceneBuilder));
    else if (n == kButtonPlayGameChooseTheTrack)
        e.loadScene(std::string(BuilderNames::kScenePlayerWithChoice));
    else if (n == kButtonPlayGameManualSetTheTrack)
        e.loadScene(std::string(BuilderNames::kScenePlayerFixed));
    else if (n == kButtonViewCreateTrackEditor) {
        if (engine::GameObject* img = trackEditorImage.get()) img->setActive(!img->activeSelf());
    }
}

} // namespace Ardent::RailKit
