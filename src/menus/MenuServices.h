#pragma once
// What the menus ask of the outside services (the ad network and the design-event log). The menus sit
// beside the services, not above them, so they reach them through these hooks, which the program fills in
// at start-up (app/ServiceHooks.h). A hook left empty does nothing, so a menu still works with no network.
#include <functional>
#include <string>

struct MenuServices {
    std::function<void()> showBanner;
    std::function<void(int placement)> showAd;
    std::function<void()> showRewardedVideo;
    /// The exit question ("Quit the game?") with interstitial placement 0.
    std::function<void()> showExitAd;
    /// True while the exit question waits for an answer.
    std::function<bool()> exitDialogShown;
    /// The player's answer to the exit question: true quits the game.
    std::function<void(bool quit)> answerExitDialog;
    /// Calls `listener` each time a rewarded video has been watched; returns a token for unsubscribe.
    std::function<int(std::function<void()> listener)> subscribeRewardedVideoShown;
    std::function<void(int token)> unsubscribeRewardedVideoShown;
    std::function<void(const std::string& name)> logDesignEvent;
    std::function<std::string()> rateUsURL;
    std::function<std::string()> moreFunURL;

    static MenuServices& get();

    // Calls that skip an empty hook.
    static void banner();
    static void interstitial(int placement);
    static void rewardedVideo();
    static void exitAd();
    static bool exitQuestionOpen();
    static void answerExit(bool quit);
    static int onRewardedVideoShown(std::function<void()> listener);
    static void stopRewardedVideoShown(int token);
    static void designEvent(const std::string& name);
    static std::string rateUs();
    static std::string moreGames();
};
