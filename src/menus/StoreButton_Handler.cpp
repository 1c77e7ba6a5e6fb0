/*
 * Offers a rewarded video from a store button and pays a fixed number of coins for it.
 * watchVideo() only asks for the video; the coins come later through videoAdShown(), which runs
 * from a subscription held while the component is enabled.
 */
#include "menus/StoreButton_Handler.h"

#include "menus/MenuServices.h"
#include "menus/Menus_Script_Handler.h"
#include "menus/MyStoreHandler.h"
#include "menus/SoundManager_Script.h"

SY_COMPONENT(StoreButton_Handler);

void StoreButton_Handler::declare(engine::TypeBuilder<StoreButton_Handler>& t) {
    t.handler("watchVideo", &StoreButton_Handler::watchVideo);
}

void StoreButton_Handler::OnEnable() {
    // The stored id guards against a second subscription, which would pay one video twice.
    if (subscription_ == 0)
        subscription_ = MenuServices::onRewardedVideoShown([self = engine::Ref<StoreButton_Handler>(this)] {
            if (self) self->videoAdShown();
        });
}

void StoreButton_Handler::OnDisable() {
    MenuServices::stopRewardedVideoShown(subscription_);
    subscription_ = 0;
}

void StoreButton_Handler::watchVideo() {
    if (SoundManager_Script::_instance) SoundManager_Script::_instance->buttonClickSound();
    MenuServices::rewardedVideo();
}

void StoreButton_Handler::videoAdShown() {
    MyStoreHandler* wallet = MyStoreHandler::myStoreInstance.get();
    if (!wallet) {
        engine::log("StoreButton_Handler: no wallet to pay the video into");
        return;
    }
    // Adds to the stored balance, so 500 coins become 1500. The counters are refreshed only after
    // this write.
    wallet->setTotalCoins(wallet->getTotalCoins() + MyStoreHandler::kStoreButtonVideoReward);
    if (Menus_Script_Handler::msh) Menus_Script_Handler::msh->updateAllCoins();
}
