#pragma once
// The game's only door to the ad network. Calls return at once; the one result the game relies on is
// onRewardedVideoAdShownEvent.
//
// There is no ad network on the desktop: a stand-in plays its part. It keeps the state a real network
// would (banners up, the interstitial turn, a rewarded video loading, ready or showing), logs every call
// as "Ads: ...", and in window mode shows each ad as a plainly labelled overlay the player can close, and
// toasts as text on the screen. Its clock is real (unscaled) time, so ads run while the game is paused.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AdsUtility {
  public:
    enum class BigBannerPosition : std::int32_t { Left = 0, Right = 1 };

    static constexpr int kBannerPlacement = 0;
    static constexpr int kRewardedVideoPlacement = 4;
    static constexpr const char* kNoVideoToast = "No Video is Availble, Please Try Later.";
    /// The exit dialog: its question and its two buttons (Quit ends the game, Cancel stays).
    static constexpr const char* kExitQuestion = "Quit the game?";
    static constexpr const char* kExitQuitButton = "ButtonExitQuit";
    static constexpr const char* kExitCancelButton = "ButtonExitCancel";

    /// A rectangle on the screen in density-independent pixels, origin top-left.
    struct BannerRect {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const BannerRect&) const = default;
    };

    /// Listeners of an ad event. Components subscribe in OnEnable and unsubscribe in OnDisable.
    class Event {
      public:
        using Token = int;
        Token subscribe(std::function<void()> listener);
        void unsubscribe(Token token);
        /// Calls every listener subscribed now; one that unsubscribes meanwhile is skipped. A listener
        /// that throws is logged and the others still run.
        void raise();
        int listenerCount() const { return static_cast<int>(listeners_.size()); }
        void clear() { listeners_.clear(); }

      private:
        std::vector<std::pair<Token, std::function<void()>>> listeners_;
        Token next_ = 1;
    };

    /// Raised once a rewarded video has been watched to its end.
    static Event onRewardedVideoAdShownEvent;

    /// Starts the network with the player's consent answer; the first rewarded video then loads.
    static void initialize(bool consentGiven);

    static void showBanner();
    static void hideBanner();
    static void showBigBanner(BigBannerPosition position);
    static void hideBigBanner();
    /// An interstitial; every third call shows placement 0 instead and starts counting again.
    static void showAd(int placement);
    /// Shows the rewarded video if one is ready (and loads the next); otherwise loads one and says so in a
    /// toast.
    static void showRewardedVideo();
    /// Asks "Quit the game?", then an interstitial.
    static void showExitAd();

    static std::string RateUsURL();
    static std::string MoreFunURL();

    /// Where the large banner goes on a screen of that size and density.
    static BannerRect bigBannerRect(BigBannerPosition position, int screenWidth, int screenHeight, float dpi);

    /// What the stand-in shows and holds right now.
    struct State {
        bool initialized = false;
        bool consentGiven = false;
        bool bannerShown = false;
        bool bigBannerShown = false;
        BigBannerPosition bigBannerPosition = BigBannerPosition::Left;
        BannerRect bigBanner;
        /// The screen the large banner was placed on, in pixels.
        int bigBannerScreenWidth = 0, bigBannerScreenHeight = 0;
        /// Placement of the interstitial on the screen, -1 when none.
        int interstitialShowing = -1;
        /// showAd calls since the count last started again (0, 1 or 2).
        int interstitialCount = 0;
        /// Every interstitial placement shown, in order.
        std::vector<int> interstitialsShown;
        bool rewardedLoading = false;
        bool rewardedReady = false;
        bool rewardedShowing = false;
        double rewardedReadyAt = 0;
        double rewardedEndsAt = 0;
        int rewardedWatched = 0;
        /// The toast on the screen, "" when none.
        std::string toast;
        double toastEndsAt = 0;
        bool exitDialogShown = false;
    };
    static const State& state();
    /// @brief True while an interstitial or a rewarded video fills the window, so the player sees and reaches
    /// nothing of the game under it; never in headless runs, where nothing is drawn.
    static bool coversScreen();

    // What the player does with the overlays.
    static void closeBanner();
    static void closeBigBanner();
    static void closeInterstitial();
    /// Closing a rewarded video before its end earns nothing.
    static void closeRewardedVideo();
    /// The exit dialog's answer: true leaves the game.
    static void answerExitDialog(bool leave);

    /// Back to a fresh start (tests): no ads, no listeners, the count at 0.
    static void reset();
};
