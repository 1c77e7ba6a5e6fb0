/*
 * Keeps the coin balance in the saved progress, pays for watched videos and answers what levels
 * earn and locomotives cost. The first component to wake becomes the shared instance and outlives
 * scene loads; a later copy removes itself and never subscribes to the video event. Balances are
 * read through getTotalCoins() and changed through setTotalCoins(), so a payment always starts
 * from the stored amount.
 */
#include "menus/MyStoreHandler.h"

#include "kit/ProgressKeys.h"
#include "menus/MenuServices.h"
#include "menus/Menus_Script_Handler.h"

#include <limits>

engine::Ref<MyStoreHandler> MyStoreHandler::myStoreInstance;

SY_COMPONENT(MyStoreHandler);

void MyStoreHandler::declare(engine::TypeBuilder<MyStoreHandler>& t) {
    t.field("totalCoins", &MyStoreHandler::totalCoins)
        .field("totalRewardsPerLevel", &MyStoreHandler::totalRewardsPerLevel)
        .field("costOfProduct", &MyStoreHandler::costOfProduct)
        .field("inMyStoreRewardedAds", &MyStoreHandler::inMyStoreRewardedAds)
        .field("videoReward", &MyStoreHandler::videoReward);
    t.handler("showRewardedAd", &MyStoreHandler::showRewardedAd)
        .handler("videoAdShown", &MyStoreHandler::videoAdShown);
}

void MyStoreHandler::Awake() {
    if (!myStoreInstance) {
        myStoreInstance = this;
        engine::dontDestroyOnLoad(gameObject());
        return;
    }
    if (myStoreInstance.get() != this) engine::destroy(gameObject());
}

void MyStoreHandler::OnEnable() {
    // A copy about to go must not pay for videos as well.
    if (myStoreInstance && myStoreInstance.get() != this) return;
    // Zero means not subscribed, so enabling again without a disable between adds no second
    // callback that would pay the same video twice. The callback tests its own reference in case
    // the wallet is gone when the video ends.
    if (subscription_ == 0)
        subscription_ = MenuServices::onRewardedVideoShown([self = engine::Ref<MyStoreHandler>(this)] {
            if (self) self->videoAdShown();
        });
}

void MyStoreHandler::OnDisable() {
    MenuServices::stopRewardedVideoShown(subscription_);
    subscription_ = 0;
}

void MyStoreHandler::OnDestroy() {
    // A copy being destroyed must not clear the reference to the wallet that stays.
    if (myStoreInstance.get() == this) myStoreInstance.reset();
}

int MyStoreHandler::getTotalCoins() const {
    return ProgressKeys::kTotalCoins.get();
}

void MyStoreHandler::setTotalCoins(int value) {
    totalCoins = value;
    ProgressKeys::kTotalCoins.set(value);
}

int MyStoreHandler::assignCoinsPerLevel(int levelNumber) const {
    if (levelNumber < 0 || levelNumber >= static_cast<int>(totalRewardsPerLevel.size())) {
        engine::logf("MyStoreHandler: no reward set for level index ", levelNumber, "; paying 0");
        return 0;
    }
    return totalRewardsPerLevel[static_cast<size_t>(levelNumber)];
}

int MyStoreHandler::returnCostOfProduct(int productNumber) const {
    if (productNumber < 0 || productNumber >= static_cast<int>(costOfProduct.size())) {
        engine::logf("MyStoreHandler: no price set for locomotive ", productNumber, "; it cannot be bought");
        // The largest int serves as a price out of reach: with two prices in the table, product 2
        // lands here and any smaller balance fails the comparison.
        return std::numeric_limits<int>::max();
    }
    return costOfProduct[static_cast<size_t>(productNumber)];
}

bool MyStoreHandler::returnCheckTotalCoinsForProduct(int productNumber) const {
    // A balance equal to the price is enough: 800 coins pay for a price of 800, 799 do not.
    return getTotalCoins() >= returnCostOfProduct(productNumber);
}

bool MyStoreHandler::buyProduct(int productNumber) const {
    return returnCheckTotalCoinsForProduct(productNumber);
}

void MyStoreHandler::showRewardedAd() {
    MenuServices::rewardedVideo();
}

void MyStoreHandler::videoAdShown() {
    // Without the flag this component pays nothing, but the menu's counters are refreshed either
    // way.
    if (inMyStoreRewardedAds) setTotalCoins(getTotalCoins() + videoReward);
    if (Menus_Script_Handler::msh) Menus_Script_Handler::msh->updateAllCoins();
}
