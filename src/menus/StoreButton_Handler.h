#pragma once
// A store button that offers a rewarded video. While enabled it pays 1000 coins for every video watched,
// whichever button asked for it, so two enabled buttons pay twice.
#include "engine/Engine.h"

class StoreButton_Handler : public engine::Component {
  public:
    void OnEnable() override;
    void OnDisable() override;

    void watchVideo();
    void videoAdShown();

    static void declare(engine::TypeBuilder<StoreButton_Handler>& t);

  private:
    int subscription_ = 0;
};
