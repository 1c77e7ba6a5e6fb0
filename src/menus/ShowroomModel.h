#pragma once
// A locomotive on show: at start it copies the visual part (the child "Model") of the very template the
// gameplay scene spawns, so what the player buys is what they drive and there is one model to keep.
#include "engine/Engine.h"

#include <string>
#include <vector>

namespace engine {
class Text;
}
class TrainSelectionScript;

class ShowroomModel : public engine::Component {
  public:
    /// Resource path of the locomotive's template.
    std::string locomotiveTemplate;
    /// Name of the template's child that holds only what is seen.
    std::string modelChild = "Model";

    void Awake() override;

    /// The copy standing here; nullptr when the template or its model is missing.
    engine::GameObject* model() const { return model_.get(); }

    static void declare(engine::TypeBuilder<ShowroomModel>& t);

  private:
    engine::Ref<engine::GameObject> model_;
};

/// The name and a line about the locomotive in view, on the showroom's card; where a locked one shows
/// its price, one the player owns shows that it stands in their shed.
class ShowroomNameplate : public engine::Component {
  public:
    engine::Ref<TrainSelectionScript> showroom;
    /// One name per locomotive, by index.
    std::vector<std::string> names;
    engine::Ref<engine::Text> nameText;
    /// One line per locomotive, by index: what it is and how fast it runs.
    std::vector<std::string> details;
    engine::Ref<engine::Text> detailText;
    /// The price panel the showroom shows for a locked locomotive, and the panel that takes its place
    /// while it is hidden.
    engine::Ref<engine::GameObject> pricePanel;
    engine::Ref<engine::GameObject> ownedPanel;

    void Update() override;

    static void declare(engine::TypeBuilder<ShowroomNameplate>& t);
};

/// Turns its object slowly about the vertical axis, like a turntable with a locomotive on show.
class ShowroomTurntable : public engine::Component {
  public:
    float degreesPerSecond = 12.0f;

    void Update() override;

    static void declare(engine::TypeBuilder<ShowroomTurntable>& t);
};
