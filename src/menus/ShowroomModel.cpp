/*
 * Puts locomotives on show in the menu. One component copies the visual part of a locomotive
 * template under its own object when it wakes, and another turns its object at a steady rate. The
 * third follows the showroom's CurrentTrainNumber each frame and brings the name, the detail line
 * and the owned panel into step with it.
 */
#include "menus/ShowroomModel.h"

#include "engine/ui/Text.h"
#include "menus/TrainSelectionScript.h"

SY_COMPONENT(ShowroomModel);
SY_COMPONENT(ShowroomTurntable);
SY_COMPONENT(ShowroomNameplate);

void ShowroomModel::declare(engine::TypeBuilder<ShowroomModel>& t) {
    t.field("locomotiveTemplate", &ShowroomModel::locomotiveTemplate)
        .field("modelChild", &ShowroomModel::modelChild);
}

void ShowroomModel::Awake() {
    engine::GameObject* templ = engine::Resources::loadTemplate(locomotiveTemplate);
    if (!templ) {
        engine::logf("ShowroomModel: '", gameObject()->name(), "' has no locomotive template '",
                     locomotiveTemplate, "'; the platform stays empty");
        return;
    }
    engine::GameObject* part = templ->transform().find(modelChild);
    if (!part) {
        engine::logf("ShowroomModel: the template '", locomotiveTemplate, "' has no child '", modelChild,
                     "'; the platform stays empty");
        return;
    }
    // Only the visual child is copied, parented to this object, so nothing else of the template
    // enters the menu. model_ is set last, which leaves model() at nullptr after either early
    // return above.
    engine::GameObject* copy = engine::instantiate(part, gameObject(), false);
    copy->setActive(true);
    model_ = copy;
}

void ShowroomTurntable::declare(engine::TypeBuilder<ShowroomTurntable>& t) {
    t.field("degreesPerSecond", &ShowroomTurntable::degreesPerSecond);
}

void ShowroomTurntable::Update() {
    // Scaling by the frame time keeps the speed independent of the frame rate: at 12 degrees per
    // second, a frame of 0.5 s turns 6 degrees and a full turn takes 30 s.
    transform().rotate(engine::Vec3(0.0f, degreesPerSecond * engine::Time::deltaTime(), 0.0f));
}

void ShowroomNameplate::declare(engine::TypeBuilder<ShowroomNameplate>& t) {
    t.field("showroom", &ShowroomNameplate::showroom)
        .field("names", &ShowroomNameplate::names)
        .field("nameText", &ShowroomNameplate::nameText)
        .field("details", &ShowroomNameplate::details)
        .field("detailText", &ShowroomNameplate::detailText)
        .field("pricePanel", &ShowroomNameplate::pricePanel)
        .field("ownedPanel", &ShowroomNameplate::ownedPanel);
}

namespace {
// Returns a reference, so the empty fallback has to be static to outlive the call. With three
// names, index 3 or -1 yields the empty string, which clears the text instead of leaving the
// previous locomotive's name.
const std::string& entry(const std::vector<std::string>& list, int i) {
    static const std::string none;
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : none;
}
} // namespace

void ShowroomNameplate::Update() {
    if (!showroom) return;
    const int i = showroom->CurrentTrainNumber;
    // Polled every frame, so the text is written only when it differs.
    if (nameText && nameText->text != entry(names, i)) nameText->text = entry(names, i);
    if (detailText && detailText->text != entry(details, i)) detailText->text = entry(details, i);
    // The showroom alone decides locked or not; the owned panel only fills the price panel's place.
    if (pricePanel && ownedPanel) {
        const bool owned = !pricePanel->activeSelf();
        if (ownedPanel->activeSelf() != owned) ownedPanel->setActive(owned);
    }
}
