/*
 * Exercises the ad layer: where the large banner goes, how interstitials are counted, how a
 * rewarded video loads, plays and pays out, and how the exit dialog ends the game. Calls go to the
 * static functions of AdsUtility, time is moved on with runFor and frame, and the outcome is read
 * from the state behind ads(), from a listener on the reward event, or from the overlay objects.
 * Those objects are built just in window mode, so tests that look for them turn headless off
 * before showing an ad. A rewarded video has to be loaded before it can play, so tests wait out
 * the load time first.
 */
#include "services/AdsUtility.h"

#include "ServicesFixture.h"
#include "engine/render/Screen.h"
#include "engine/ui/UI.h"
#include "services/ServiceSettings.h"

using namespace services_test;
using Pos = AdsUtility::BigBannerPosition;
using engine::GameObject;

namespace {

class AdsUtilityTest : public ServicesTest {};

// Counts the rewarded videos it hears of while enabled, as the wallet and the menu do.
class RewardListener : public engine::Component {
  public:
    int rewards = 0;
    void OnEnable() override {
        // The handler captures this, so the subscription must end before the component does; the
        // token kept here is what OnDisable hands back to end it.
        token_ = AdsUtility::onRewardedVideoAdShownEvent.subscribe([this] { ++rewards; });
    }
    // Runs when the component is switched off and also when its object is destroyed; the test with
    // the disabled listener covers both by expecting no listeners to be left.
    void OnDisable() override { AdsUtility::onRewardedVideoAdShownEvent.unsubscribe(token_); }

  private:
    AdsUtility::Event::Token token_ = 0;
};
SY_COMPONENT(RewardListener);

} // namespace

// Screen sizes are in pixels, the wanted rectangle in units of 1/160 inch, so pixel values are
// divided by dpi / 160. For 1280x720 at 320 dpi on the right: width 1280 / 3 = 426, margin 1280 /
// 20 = 64, x = 1280 - 426 - 64 = 790, and halving gives 213 wide at 395. The height of 360 at y
// 180 becomes 180 at 90.
TEST_F(AdsUtilityTest, TheLargeBannerTakesAThirdOfTheWidthAndHalfTheHeightBesideTheCentre) {
    struct Case {
        Pos pos;
        int w, h;
        float dpi;
        AdsUtility::BannerRect want;
    } cases[] = {
        {Pos::Left, 1920, 1080, 160, {96, 270, 640, 540}},
        {Pos::Right, 1920, 1080, 160, {1184, 270, 640, 540}},
        {Pos::Right, 1280, 720, 320, {395, 90, 213, 180}},
        {Pos::Left, 1280, 720, 320, {32, 90, 213, 180}},
        // Integer steps truncate: 1001 / 3 = 333 px, 1001 / 20 = 50 px, 601 x 0.5 = 300.5 px.
        {Pos::Right, 1001, 601, 160, {618, 150, 333, 300}},
        {Pos::Left, 2400, 1080, 480, {40, 90, 266, 180}},
    };
    // The last case truncates in the density step: 2400 / 3 = 800 px, and at 480 dpi 800 / 3 =
    // 266.67 is cut to 266.
    for (const auto& c : cases) {
        auto r = AdsUtility::bigBannerRect(c.pos, c.w, c.h, c.dpi);
        EXPECT_EQ(r, c.want) << c.w << "x" << c.h << " dpi " << c.dpi << " got " << r.x << "," << r.y << " "
                             << r.width << "x" << r.height;
    }
}

TEST_F(AdsUtilityTest, EveryThirdInterstitialShowsPlacementZeroAndStartsCountingAgain) {
    // Seven calls make two rounds of three and one left over: the third and the sixth show 0 in
    // place of the 2 asked for, and the counter ends at 1.
    for (int p : {5, 3, 2, 5, 3, 2, 5})
        AdsUtility::showAd(p);
    EXPECT_EQ(ads().interstitialsShown, (std::vector<int>{5, 3, 0, 5, 3, 0, 5}));
    EXPECT_EQ(ads().interstitialCount, 1);
    // Shows placement 0 itself and takes the counter from 1 to 2. The showAd(2) after it is
    // therefore a third call, shows 0 as well and puts the counter back to 0, which is why the
    // list ends in two zeros.
    AdsUtility::showExitAd();
    AdsUtility::showAd(2);
    EXPECT_EQ(ads().interstitialsShown, (std::vector<int>{5, 3, 0, 5, 3, 0, 5, 0, 0}))
        << "the exit ad's interstitial counts as a call too";
    EXPECT_EQ(ads().interstitialCount, 0);
}

TEST_F(AdsUtilityTest, WithoutAReadyVideoTheToastShowsAndOneLoadsThenPlaysAndRewardsOnce) {
    GameObject* wallet = GameObject::create("Wallet");
    auto* listener = wallet->addComponent<RewardListener>();
    engine::LogCapture cap;
    // Nothing has been loaded yet, so this request raises the toast and begins a load. It is not
    // remembered: the video that arrives stays ready until a second call asks for it.
    AdsUtility::showRewardedVideo();
    EXPECT_EQ(ads().toast, AdsUtility::kNoVideoToast);
    EXPECT_TRUE(cap.contains("No Video is Availble, Please Try Later."));
    EXPECT_TRUE(ads().rewardedLoading);
    EXPECT_FALSE(ads().rewardedShowing);
    // The extra 0.1 s carries the clock past the end of the load, so the check does not hang on
    // the exact frame in which it finishes.
    runFor(ServiceSettings::kRewardedVideoLoadSeconds + 0.1);
    EXPECT_TRUE(ads().rewardedReady);
    AdsUtility::showRewardedVideo();
    EXPECT_TRUE(ads().rewardedShowing);
    EXPECT_TRUE(ads().rewardedLoading) << "the next video loads while this one plays";
    // Brackets the moment of the reward: 0.2 s before the end nothing has been paid, and the next
    // 0.3 s stop 0.1 s after the end with one reward.
    runFor(ServiceSettings::kRewardedVideoShowSeconds - 0.2);
    EXPECT_EQ(listener->rewards, 0);
    runFor(0.3);
    EXPECT_EQ(listener->rewards, 1);
    EXPECT_FALSE(ads().rewardedShowing);
    // Gives a second payout time to show up if the finished video were handled again, and lets the
    // load begun during playback and the toast run their course.
    runFor(5.0);
    EXPECT_EQ(listener->rewards, 1);
    EXPECT_TRUE(ads().rewardedReady);
    EXPECT_EQ(ads().toast, "") << "the toast went away by itself";
}

TEST_F(AdsUtilityTest, ADisabledListenerHearsNothingAndAVideoClosedEarlyRewardsNobody) {
    GameObject* a = GameObject::create("A");
    GameObject* b = GameObject::create("B");
    auto* on = a->addComponent<RewardListener>();
    auto* off = b->addComponent<RewardListener>();
    // Switching the component off runs OnDisable, so this listener has unsubscribed before a video
    // plays.
    off->setEnabled(false);
    // Starting the network loads the first video by itself, so no failed request is needed to set
    // it going.
    AdsUtility::initialize(true);
    runFor(ServiceSettings::kRewardedVideoLoadSeconds + 0.1);
    AdsUtility::showRewardedVideo();
    runFor(1.0);
    AdsUtility::closeRewardedVideo();
    // Waits a full showing after the early close, since a payout timer left running would fire
    // within it. The next video also becomes ready meanwhile, which the call after the check
    // needs.
    runFor(ServiceSettings::kRewardedVideoShowSeconds);
    EXPECT_EQ(on->rewards, 0);
    AdsUtility::showRewardedVideo();
    runFor(ServiceSettings::kRewardedVideoShowSeconds + 0.1);
    EXPECT_EQ(on->rewards, 1);
    EXPECT_EQ(off->rewards, 0);
    // The destroyed object is gone by the next frame, hence the frame before counting. B still
    // exists, but its listener left when it was disabled, so zero covers both ways of
    // unsubscribing.
    engine::destroy(a);
    frame();
    EXPECT_EQ(AdsUtility::onRewardedVideoAdShownEvent.listenerCount(), 0);
}

TEST_F(AdsUtilityTest, AdsRunInRealTimeWhileTheGameIsPaused) {
    GameObject* a = GameObject::create("A");
    auto* listener = a->addComponent<RewardListener>();
    AdsUtility::initialize(false);
    // At this scale 10 s of real time is 0.000001 s of game time, so a load or a playback measured
    // in game time would not finish within the test.
    engine::Time::setTimeScale(1e-7f);
    runFor(ServiceSettings::kRewardedVideoLoadSeconds + 0.1);
    AdsUtility::showRewardedVideo();
    runFor(ServiceSettings::kRewardedVideoShowSeconds + 0.1);
    EXPECT_EQ(listener->rewards, 1);
    // A refused consent is kept as state and does not stop rewarded videos from loading and
    // paying.
    EXPECT_FALSE(ads().consentGiven);
}

TEST_F(AdsUtilityTest, ExitAdAsksAndAYesLeavesTheGame) {
    // Opens the dialog and an interstitial together. interstitialShowing holds the placement on
    // screen, here 0, and is -1 when there is none, so 0 does not mean nothing is showing.
    AdsUtility::showExitAd();
    EXPECT_TRUE(ads().exitDialogShown);
    EXPECT_EQ(ads().interstitialShowing, 0);
    AdsUtility::answerExitDialog(false);
    EXPECT_FALSE(engine::Engine::get().quitRequested());
    AdsUtility::showExitAd();
    AdsUtility::answerExitDialog(true);
    EXPECT_TRUE(engine::Engine::get().quitRequested());
}

TEST_F(AdsUtilityTest, HeadlessNothingIsDrawn) {
    AdsUtility::showBanner();
    AdsUtility::showAd(3);
    AdsUtility::showRewardedVideo();
    // Gives an overlay its chance to be built before looking for one. The banner is still recorded
    // as shown, so the bookkeeping does not depend on drawing.
    frame();
    EXPECT_EQ(GameObject::find("AdsOverlay"), nullptr);
    EXPECT_TRUE(ads().bannerShown);
}

TEST_F(AdsUtilityTest, InWindowModeEachAdIsALabelledOverlayThePlayerCanClose) {
    engine::Engine::get().headless = false;
    // Set before the large banner is asked for, because its rectangle is worked out from the
    // screen size.
    engine::Screen::setSize(1920, 1080);
    AdsUtility::showBanner();
    AdsUtility::showBigBanner(Pos::Right);
    AdsUtility::showAd(5);
    frame();
    GameObject* banner = GameObject::find("AdsOverlay/Banners/AdBanner");
    GameObject* big = GameObject::find("AdsOverlay/Banners/AdBigBanner");
    GameObject* inter = GameObject::find("AdsOverlay/Ads/AdInterstitial");
    ASSERT_TRUE(banner && big && inter);
    auto rect = big->getComponent<engine::RectTransform>()->screenRect();
    EXPECT_NEAR(rect.x, 1184, 0.5);
    EXPECT_NEAR(rect.y, 270, 0.5);
    EXPECT_NEAR(rect.width, 640, 0.5);
    EXPECT_NEAR(rect.height, 540, 0.5);
    EXPECT_NE(inter->getComponentInChildren<engine::Text>()->text.find("placement 5"), std::string::npos);

    // The overlays stay over a scene change, like the network's own views.
    engine::Engine::get().loadSceneNow(std::string(SWITCHYARD_TEST_DIR) + "/menus/fixtures/Next.json");
    ASSERT_NE(GameObject::find("AdsOverlay/Ads/AdInterstitial"), nullptr);

    // A press changes the ad state and the overlay objects are gone a frame later. The large
    // banner is left alone here and must survive, as ads are closed one by one.
    GameObject::find("AdsOverlay/Ads/AdInterstitial/ButtonCloseAd")->getComponent<engine::Button>()->press();
    GameObject::find("AdsOverlay/Banners/AdBanner/ButtonCloseAd")->getComponent<engine::Button>()->press();
    frame();
    EXPECT_EQ(ads().interstitialShowing, -1);
    EXPECT_FALSE(ads().bannerShown);
    EXPECT_EQ(GameObject::find("AdsOverlay/Ads/AdInterstitial"), nullptr);
    EXPECT_EQ(GameObject::find("AdsOverlay/Banners/AdBanner"), nullptr);
    EXPECT_NE(GameObject::find("AdsOverlay/Banners/AdBigBanner"), nullptr);

    AdsUtility::showRewardedVideo();
    frame();
    GameObject* toast = GameObject::find("AdsOverlay/Toasts/AdToast");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getComponentInChildren<engine::Text>()->text, AdsUtility::kNoVideoToast);
    // This wait serves twice: it outlasts the toast, and it lets a video finish loading. The
    // showing below depends on that, so a load time longer than the toast's would break the steps
    // that follow.
    runFor(ServiceSettings::kToastSeconds + 0.1);
    EXPECT_EQ(GameObject::find("AdsOverlay/Toasts/AdToast"), nullptr);

    AdsUtility::showRewardedVideo();
    frame();
    GameObject* video = GameObject::find("AdsOverlay/Ads/AdRewardedVideo");
    ASSERT_NE(video, nullptr);
    EXPECT_NE(video->getComponentInChildren<engine::Text>()->text.find("s left"), std::string::npos);
    video->transform().find("ButtonCloseAd")->getComponent<engine::Button>()->press();
    frame();
    EXPECT_FALSE(ads().rewardedShowing);
    EXPECT_EQ(GameObject::find("AdsOverlay/Ads/AdRewardedVideo"), nullptr);

    AdsUtility::showExitAd();
    frame();
    GameObject::find("AdsOverlay/Dialogs/ExitShade/ExitDialog/" + std::string(AdsUtility::kExitQuitButton))
        ->getComponent<engine::Button>()
        ->press();
    EXPECT_TRUE(engine::Engine::get().quitRequested());
}

TEST_F(AdsUtilityTest, EveryOverlayButtonIsWhollyOnTheScreenAtEveryShape) {
    engine::Engine::get().headless = false;
    const struct {
        int w, h;
    } sizes[] = {{800, 600}, {1024, 768}, {1280, 720}, {1600, 720}, {2520, 1080}, {3840, 2160}};
    // Gets a video ready so that all six buttons can exist at once: those of the banner, the exit
    // ad's interstitial and its dialog, the playing video, and the large banner shown in the loop.
    AdsUtility::initialize(true);
    runFor(ServiceSettings::kRewardedVideoLoadSeconds + 0.1);
    AdsUtility::showBanner();
    AdsUtility::showExitAd();
    AdsUtility::showRewardedVideo();
    frame();
    const char* buttons[] = {"AdsOverlay/Banners/AdBanner/ButtonCloseAd",
                             "AdsOverlay/Banners/AdBigBanner/ButtonCloseAd",
                             "AdsOverlay/Ads/AdInterstitial/ButtonCloseAd",
                             "AdsOverlay/Ads/AdRewardedVideo/ButtonCloseAd",
                             "AdsOverlay/Dialogs/ExitShade/ExitDialog/ButtonExitQuit",
                             "AdsOverlay/Dialogs/ExitShade/ExitDialog/ButtonExitCancel"};
    for (const auto& z : sizes) {
        engine::Screen::setSize(z.w, z.h);
        // Asked for again after each resize, because its rectangle is fixed from the screen size
        // at the time of the call.
        AdsUtility::showBigBanner(Pos::Right);
        frame();
        // The large banner stands where the network put it, in screen pixels, whatever the canvas scale.
        const float px = ServiceSettings::kDesktopDpi / 160.0f;
        // The stored rectangle is in whole units of 1/160 inch, so multiplying by px leads back to
        // pixels; the tolerance of one pixel takes up what truncation cut off.
        const AdsUtility::BannerRect want = ads().bigBanner;
        const engine::Rect big = GameObject::find("AdsOverlay/Banners/AdBigBanner")
                                     ->getComponent<engine::RectTransform>()
                                     ->screenRect();
        EXPECT_NEAR(big.x, static_cast<float>(want.x) * px, 1.0f) << z.w << "x" << z.h;
        EXPECT_NEAR(big.y, static_cast<float>(want.y) * px, 1.0f) << z.w << "x" << z.h;
        EXPECT_NEAR(big.width, static_cast<float>(want.width) * px, 1.0f) << z.w << "x" << z.h;
        EXPECT_NEAR(big.height, static_cast<float>(want.height) * px, 1.0f) << z.w << "x" << z.h;
        for (const char* path : buttons) {
            GameObject* b = GameObject::find(path);
            ASSERT_NE(b, nullptr) << path;
            const engine::Rect r = b->getComponent<engine::RectTransform>()->screenRect();
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= static_cast<float>(z.w) &&
                        r.yMax() <= static_cast<float>(z.h))
                << path << " at " << z.w << "x" << z.h << ": " << r.x << "," << r.y << " " << r.width << "x"
                << r.height;
        }
        // The banner's close button sits inside the banner, not across its edge.
        const engine::Rect banner = GameObject::find("AdsOverlay/Banners/AdBanner")
                                        ->getComponent<engine::RectTransform>()
                                        ->screenRect();
        const engine::Rect x =
            GameObject::find(buttons[0])->getComponent<engine::RectTransform>()->screenRect();
        // Half a pixel of rounding is allowed on the right edge and in y, none on the left.
        EXPECT_TRUE(x.x >= banner.x && x.xMax() <= banner.xMax() + 0.5f && x.y >= banner.y - 0.5f)
            << z.w << "x" << z.h;
    }
    // The state changes on the press itself, with no frame in between.
    GameObject::find(buttons[1])->getComponent<engine::Button>()->press();
    EXPECT_FALSE(ads().bigBannerShown) << "the player can close the large banner too";
}
