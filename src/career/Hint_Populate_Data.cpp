#include "career/Hint_Populate_Data.h"

#include "engine/ui/Text.h"
#include "menus/Menus_Script_Handler.h"

bool Hint_Populate_Data::enableHints = true;

void Hint_Populate_Data::Start() {
    // The menu lives in another scene, so its setting comes through the store.
    enableHints = Menus_Script_Handler::kLoadingScreenHintsKey.get() != 0;
    if (!enableHints) return;
    previousHint = -1;
    StartCoroutine(rotate());
}

engine::Routine Hint_Populate_Data::rotate() {
    const int count = static_cast<int>(hint_data.size());
    // The draw leaves the last hint out. With fewer than three hints no draw can differ from the one
    // shown after the first, and drawing again at once would never end: the first hint that can be
    // drawn (if any) is shown and kept.
    const bool rotates = count >= 3;
    while (true) {
        const int n = engine::Random::range(0, count - 1);
        display_hintNumber = n;
        if (n < 0 || n >= count - 1) co_return; // nothing can be drawn: one hint (the last) or none
        if (n != previousHint) {
            if (auto* t = getComponent<engine::Text>()) t->text = kPrefix + hint_data[static_cast<size_t>(n)];
            previousHint = n;
            if (!rotates) co_return;
            co_await engine::seconds(kHintSeconds);
        }
    }
}

void Hint_Populate_Data::declare(engine::TypeBuilder<Hint_Populate_Data>& t) {
    t.field("hint_data", &Hint_Populate_Data::hint_data)
        .field("display_hintNumber", &Hint_Populate_Data::display_hintNumber)
        .field("previousHint", &Hint_Populate_Data::previousHint);
}

SY_COMPONENT(Hint_Populate_Data);
