#pragma once
// A coin counter that counts up or down to a new value instead of jumping, so the player sees coins come
// and go. It sits beside the Text it drives. The first value it is given shows at once; later ones roll
// over `seconds` of real time (a paused game still counts).
#include "engine/Engine.h"

namespace engine {
class Text;
}

class CoinCounterText : public engine::Component {
  public:
    float seconds = 0.6f;
    /// The value the text shows now and the one it rolls toward.
    int shownValue = 0;
    int targetValue = 0;

    void Update() override;

    void showValue(int value);
    bool rolling() const { return rolling_; }

    /// Shows `value` in the text: rolling when the text has a counter, at once otherwise.
    static void show(engine::Text* text, int value);

    static void declare(engine::TypeBuilder<CoinCounterText>& t);

  private:
    void write(int value);
    bool started_ = false;
    bool rolling_ = false;
    int from_ = 0;
    float elapsed_ = 0;
};
