#pragma once
// Connects the menus to the outside services. The program calls it at start-up; tests of the menus call it
// too, so both run the menus against the same services.
#include "menus/MenuServices.h"
#include "services/AdsUtility.h"
#include "services/CustomAnalytics.h"

inline void connectMenusToServices() {
    MenuServices& m = MenuServices::get();
    m.showBanner = [] { AdsUtility::showBanner(); };
    m.showAd = [](int placement) { AdsUtility::showAd(placement); };
    m.showRewardedVideo = [] { AdsUtility::showRewardedVideo(); };
    m.showExitAd = [] { AdsUtility::showExitAd(); };
    m.exitDialogShown = [] { return AdsUtility::state().exitDialogShown; };
    m.answerExitDialog = [](bool quit) { AdsUtility::answerExitDialog(quit); };
    m.subscribeRewardedVideoShown = [](std::function<void()> listener) {
        return AdsUtility::onRewardedVideoAdShownEvent.subscribe(std::move(listener));
    };
    m.unsubscribeRewardedVideoShown = [](int token) {
        AdsUtility::onRewardedVideoAdShownEvent.unsubscribe(token);
    };
    m.logDesignEvent = [](const std::string& name) { CustomAnalytics::logDesignEvent(name); };
    m.rateUsURL = [] { return AdsUtility::RateUsURL(); };
    m.moreFunURL = [] { return AdsUtility::MoreFunURL(); };
}
