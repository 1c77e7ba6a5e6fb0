// The button helpers of CommonStaticData.
#include "storage/CommonStaticData.h"

#include "engine/ui/Button.h"
#include "kit/RkUIButtonMessageForUUI.h"

namespace Ardent::RailKit {

// A button that cannot be pressed must not relay either: its relay would still send the message on a click.
void CommonStaticData::setButton(engine::GameObject* go, bool wantActive) {
    if (!go) return;
    if (auto* button = go->getComponent<engine::Button>()) button->interactable = wantActive;
    if (auto* relay = go->getComponent<RkUIButtonMessageForUUI>()) relay->setEnabled(wantActive);
}

void CommonStaticData::setButtonList(const std::vector<engine::Button*>& go, bool wantActive) {
    for (engine::Button* b : go)
        if (b) setButton(b->gameObject(), wantActive);
}

} // namespace Ardent::RailKit
