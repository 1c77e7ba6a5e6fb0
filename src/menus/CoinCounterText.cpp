/*
 * Writes a number into a Text, either at once or as a roll that slows toward its end. showValue
 * picks the way and sets the roll's start, and Update carries it on frame by frame through write.
 */
#include "menus/CoinCounterText.h"

#include "engine/ui/Text.h"

#include <cmath>
#include <string>

SY_COMPONENT(CoinCounterText);

void CoinCounterText::declare(engine::TypeBuilder<CoinCounterText>& t) {
    t.field("seconds", &CoinCounterText::seconds)
        .field("shownValue", &CoinCounterText::shownValue)
        .field("targetValue", &CoinCounterText::targetValue);
}

void CoinCounterText::show(engine::Text* text, int value) {
    if (!text) return;
    if (auto* counter = text->gameObject()->getComponent<CoinCounterText>()) {
        counter->showValue(value);
        return;
    }
    text->text = std::to_string(value);
}

void CoinCounterText::write(int value) {
    shownValue = value;
    if (auto* t = getComponent<engine::Text>()) t->text = std::to_string(value);
}

void CoinCounterText::showValue(int value) {
    targetValue = value;
    if (!started_ || seconds <= 0 || !gameObject()->activeInHierarchy()) {
        // Nothing to watch roll: a hidden counter is simply right when it shows.
        started_ = true;
        rolling_ = false;
        write(value);
        return;
    }
    // During a roll, even the value now shown must restart it, or Update would run on to the old
    // target.
    if (value == shownValue && !rolling_) return;
    from_ = shownValue;
    elapsed_ = 0;
    rolling_ = true;
}

void CoinCounterText::Update() {
    if (!rolling_) return;
    elapsed_ += engine::Time::unscaledDeltaTime();
    float f = elapsed_ / seconds;
    if (f >= 1.0f) {
        rolling_ = false;
        write(targetValue);
        return;
    }
    // Halfway, f = 0.5 gives eased = 0.75, so a roll from 100 to 200 shows 175.
    float eased = 1.0f - (1.0f - f) * (1.0f - f);
    double v = from_ + (static_cast<double>(targetValue) - from_) * eased;
    write(static_cast<int>(std::lround(v)));
}
