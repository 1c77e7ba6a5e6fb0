/*
 * Forwards each menu request to the matching hook of one shared object, and answers with a neutral
 * value when that hook is empty.
 */
#include "menus/MenuServices.h"

MenuServices& MenuServices::get() {
    // Created at the first call and kept for the whole run, so hooks set through get() are the
    // ones the wrappers below read.
    static MenuServices s;
    return s;
}

void MenuServices::banner() {
    if (get().showBanner) get().showBanner();
}
void MenuServices::interstitial(int placement) {
    if (get().showAd) get().showAd(placement);
}
void MenuServices::rewardedVideo() {
    if (get().showRewardedVideo) get().showRewardedVideo();
}
void MenuServices::exitAd() {
    if (get().showExitAd) get().showExitAd();
}
bool MenuServices::exitQuestionOpen() {
    return get().exitDialogShown && get().exitDialogShown();
}
void MenuServices::answerExit(bool quit) {
    if (get().answerExitDialog) get().answerExitDialog(quit);
}
int MenuServices::onRewardedVideoShown(std::function<void()> listener) {
    // A token of 0 means no subscription was made, and stopRewardedVideoShown ignores it, so
    // callers can pass it back unchecked.
    return get().subscribeRewardedVideoShown ? get().subscribeRewardedVideoShown(std::move(listener)) : 0;
}
void MenuServices::stopRewardedVideoShown(int token) {
    if (token != 0 && get().unsubscribeRewardedVideoShown) get().unsubscribeRewardedVideoShown(token);
}
void MenuServices::designEvent(const std::string& name) {
    if (get().logDesignEvent) get().logDesignEvent(name);
}
std::string MenuServices::rateUs() {
    return get().rateUsURL ? get().rateUsURL() : std::string();
}
std::string MenuServices::moreGames() {
    return get().moreFunURL ? get().moreFunURL() : std::string();
}
