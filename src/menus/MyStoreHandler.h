#pragma once
// The coin wallet. The coins live under "kTotalCoins"; this is the only writer of that key, and every read
// goes to the store, never to the copy in totalCoins. One wallet lives for the whole run: it survives scene
// loads, and a wallet in a later scene destroys itself. It also holds what each career level pays and what
// each locomotive costs.
//
//   if (MyStoreHandler::myStoreInstance) MyStoreHandler::myStoreInstance->setTotalCoins(coins + reward);
#include "engine/Engine.h"

#include <vector>

class MyStoreHandler : public engine::Component {
  public:
    /// What one watched video earns from the store buttons.
    static constexpr int kStoreButtonVideoReward = 1000;

    int totalCoins = 0;
    std::vector<int> totalRewardsPerLevel;
    std::vector<int> costOfProduct;
    bool inMyStoreRewardedAds = false;
    int videoReward = 0;

    static engine::Ref<MyStoreHandler> myStoreInstance;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    int getTotalCoins() const;
    void setTotalCoins(int value);
    /// Coins paid for a level, by index (level number - 1); 0 for an index the table does not hold.
    int assignCoinsPerLevel(int levelNumber) const;
    /// Price of a locomotive; a locomotive the table does not price cannot be bought.
    int returnCostOfProduct(int productNumber) const;
    bool returnCheckTotalCoinsForProduct(int productNumber) const;
    /// Whether the wallet holds the price; changes nothing.
    bool buyProduct(int productNumber) const;
    void showRewardedAd();

    /// A rewarded video was watched.
    void videoAdShown();

    static void declare(engine::TypeBuilder<MyStoreHandler>& t);

  private:
    int subscription_ = 0;
};
