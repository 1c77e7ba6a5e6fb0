#pragma once
// The locomotive showroom: the menu camera glides between the four locomotives, the screen shows whether
// the one in view is unlocked and what it costs, buys it with coins from the wallet, and stores the one in
// view as the locomotive to drive ("Selected_Train"), locked or not.
#include "engine/Engine.h"

#include <vector>

namespace engine {
class Text;
}

class TrainSelectionScript : public engine::Component {
  public:
    static constexpr int kLocomotives = 4;
    /// Seconds the camera takes from one locomotive to the next.
    static constexpr float kCameraMoveSeconds = 2.0f;

    std::vector<engine::Ref<engine::GameObject>> camerapositions;
    engine::Ref<engine::GameObject> mainCamera;
    int CurrentTrainNumber = 0;
    engine::Ref<engine::GameObject> leftbutton;
    engine::Ref<engine::GameObject> rightbutton;
    int unlockedTrain = 0;
    int totalEarned_Coins = 0;
    engine::Ref<engine::Text> totalCoins_Text;
    /// Its parent object is the price panel.
    engine::Ref<engine::Text> coinsRequired;

    void Start() override;

    void Right_pressed();
    void Left_pressed();
    void unlockTrain();
    void unlockLock_Check();

    static void declare(engine::TypeBuilder<TrainSelectionScript>& t);

  private:
    void step(int by, const char* logLine);
    void showArrows();
};

/// Shows the showroom's objects when the screen is shown.
class EnableTrainSelectionStuff : public engine::Component {
  public:
    engine::Ref<engine::GameObject> Trainstuff;

    void OnEnable() override;

    static void declare(engine::TypeBuilder<EnableTrainSelectionStuff>& t);
};
