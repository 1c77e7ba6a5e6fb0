#pragma once
#include "engine/Engine.h"
#include "kit/Names.h"

namespace Ardent::RailKit {

/// The builder menu: opens the layout builder and the two players of built-in layouts.
class MainMenuController : public engine::Component {
  public:
    static constexpr const char* kButtonCreatePlayMode = "ButtonCreatePlayMode";
    static constexpr const char* kButtonPlayGameChooseTheTrack = "ButtonPlayGameChooseTheTrack";
    // The trailing blank is part of the button's object name.
    static constexpr const char* kButtonPlayGameManualSetTheTrack = "ButtonPlayGameManualSetTheTrack ";
    static constexpr const char* kButtonViewCreateTrackEditor = "ButtonViewCreateTrackEditor";

    engine::Ref<engine::GameObject> trackEditorImage;

    void gotButtonClick(engine::GameObject* _go);

    static void declare(engine::TypeBuilder<MainMenuController>& t) {
        t.field("trackEditorImage", &MainMenuController::trackEditorImage);
        t.handler(Names::kGotButtonClick, &MainMenuController::gotButtonClick);
    }
};

} // namespace Ardent::RailKit
