/*
 * Simulates an ad network on one shared State. The public operations change that state and then
 * call sync(), which builds or drops overlays until the screen agrees with it. What depends on
 * time (a video finishing its load or its run, a toast expiring) happens in tick(), run at each
 * late update and also at the start of the calls that show or close a rewarded video. Listeners of
 * the reward event hear of a video only when it ran to its end. Headless, the state changes in the
 * same way but no overlay is made.
 */
#include "services/AdsUtility.h"

#include "engine/Engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/UI.h"
#include "services/OverlayWidgets.h"
#include "services/ServiceSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

AdsUtility::Event AdsUtility::onRewardedVideoAdShownEvent;

namespace {

using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::Ref;
using engine::Vec2;

// The deadlines in the state are set from this clock and compared with it, so a new one must use
// it too.
double now() {
    return Engine::get().unscaledTime();
}

const Color kAdColor{0.10f, 0.12f, 0.20f, 0.96f};
const Color kBannerColor{0.95f, 0.80f, 0.25f, 1.0f};
const Color kDialogColor{0.15f, 0.15f, 0.15f, 0.94f};

// The simulated network: its state, its clock and, in window mode, its overlays.
class Network : public engine::EngineSystem {
  public:
    AdsUtility::State s;

    void onLateUpdate(float) override { tick(); }

    void tick() {
        const double t = now();
        // The small tolerance lets a deadline count as reached when rounding leaves the clock a
        // hair short of it.
        if (s.rewardedLoading && t >= s.rewardedReadyAt - 1e-9) {
            s.rewardedLoading = false;
            s.rewardedReady = true;
            engine::logf("Ads: rewarded video placement ", AdsUtility::kRewardedVideoPlacement, " ready");
        }
        if (!s.toast.empty() && t >= s.toastEndsAt - 1e-9) s.toast.clear();
        bool watched = false;
        if (s.rewardedShowing && t >= s.rewardedEndsAt - 1e-9) {
            s.rewardedShowing = false;
            ++s.rewardedWatched;
            // Only noted here. The event waits until the state is settled and the overlays are in
            // step, so a listener may itself ask for another video: rewardedShowing is already
            // false, and the nested tick() does not pay the same video twice.
            watched = true;
            engine::logf("Ads: rewarded video placement ", AdsUtility::kRewardedVideoPlacement, " watched");
        }
        sync();
        if (watched) AdsUtility::onRewardedVideoAdShownEvent.raise();
    }

    void loadRewarded() {
        // At most one video is loading or waiting, so calling this again costs nothing and does
        // not push back a load already under way.
        if (s.rewardedReady || s.rewardedLoading) return;
        s.rewardedLoading = true;
        s.rewardedReadyAt = now() + ServiceSettings::kRewardedVideoLoadSeconds;
        engine::logf("Ads: rewarded video placement ", AdsUtility::kRewardedVideoPlacement, " loading");
    }

    void showToast(const std::string& text) {
        s.toast = text;
        s.toastEndsAt = now() + ServiceSettings::kToastSeconds;
        engine::logf("Ads: toast \"", text, "\"");
    }

    // ---- overlays (window mode only)

    void sync() {
        // Dropping rather than just returning also removes overlays made before the engine went
        // headless.
        if (Engine::get().headless) {
            dropAll();
            return;
        }
        showIf(banner_, s.bannerShown, "Banners", [this](GameObject* layer) { return makeBanner(layer); });
        // showIf keeps an overlay that already exists, so a banner wanted at another place has to
        // go first; the next line then builds it at the new rectangle.
        if (bigBanner_ && bigBannerAt_ != s.bigBanner) drop(bigBanner_);
        showIf(bigBanner_, s.bigBannerShown, "Banners",
               [this](GameObject* layer) { return makeBigBanner(layer); });
        showIf(exitDialog_, s.exitDialogShown, "Dialogs",
               [this](GameObject* layer) { return makeExitDialog(layer); });
        showIf(interstitial_, s.interstitialShowing >= 0, "Ads",
               [this](GameObject* layer) { return makeInterstitial(layer); });
        // The panel stays up when a second showAd changes the placement, so the text is set at
        // every sync and not only when the panel is made.
        if (interstitial_)
            OverlayWidgets::setLabel(interstitial_->transform().find("Label"), interstitialText());
        showIf(rewarded_, s.rewardedShowing, "Ads",
               [this](GameObject* layer) { return makeRewarded(layer); });
        // Refreshed at every sync, and so at every tick, which is what makes the seconds count
        // down.
        if (rewarded_) OverlayWidgets::setLabel(rewarded_->transform().find("Label"), rewardedText());
        showIf(toast_, !s.toast.empty(), "Toasts", [this](GameObject* layer) { return makeToast(layer); });
        if (toast_) OverlayWidgets::setLabel(toast_.get(), s.toast);
    }

    void dropAll() {
        // The overlays hang below the root and go with it; their references only need clearing.
        // The next overlay wanted builds a new root.
        drop(root_);
        banner_ = bigBanner_ = interstitial_ = rewarded_ = toast_ = exitDialog_ = nullptr;
    }

  private:
    // Destroys at the end of the frame but forgets it now, so a new overlay can be made in the same frame.
    static void drop(Ref<GameObject>& go) {
        if (GameObject* g = go.get()) {
            // Destruction waits for the end of the frame, so switching the object off is what
            // hides it now.
            g->setActive(false);
            engine::destroy(g);
        }
        go.reset();
    }

    // Makes the overlay only when it is wanted and absent, and drops it when it is not wanted.
    // Repeating the call with nothing changed does nothing, which allows sync() to run every
    // frame.
    template <typename Make>
    void showIf(Ref<GameObject>& overlay, bool wanted, const char* layer, Make make) {
        if (!wanted) {
            drop(overlay);
            return;
        }
        if (!overlay) overlay = make(layerObject(layer));
    }

    // Builds the canvas and its layers on first use. The name must be one of the four in the list
    // below, since the layer is found by name.
    GameObject* layerObject(const char* name) {
        if (!root_) {
            GameObject* r = OverlayWidgets::makeCanvas("AdsOverlay", 30000);
            // In drawing order: later layers cover earlier ones. The exit question covers the interstitial
            // that comes with it, so the player who wants to leave answers first and sees the ad only on
            // staying.
            for (const char* l : {"Banners", "Ads", "Dialogs", "Toasts"}) {
                GameObject* go = GameObject::create(l, r);
                auto* rt = go->addComponent<engine::RectTransform>();
                // Anchors at opposite corners with no extra size stretch each layer over the whole
                // canvas, so overlays can be anchored to the screen's edges.
                rt->anchorMin = {0, 0};
                rt->anchorMax = {1, 1};
                rt->sizeDelta = {0, 0};
            }
            // Keeps the overlays when another level is loaded; the references held here would
            // otherwise outlive their objects.
            engine::dontDestroyOnLoad(r);
            root_ = r;
        }
        return root_->transform().find(name);
    }

    std::string interstitialText() const {
        return "Interstitial ad\nplacement " + std::to_string(s.interstitialShowing) +
               "\n(stand-in for the ad network)";
    }
    std::string rewardedText() const {
        // Rounded up, so 4.2 s left reads 5 and 0 appears only once the time is up; the lower
        // bound keeps a late frame from showing a negative number.
        double left = std::max(0.0, s.rewardedEndsAt - now());
        char buf[96];
        std::snprintf(buf, sizeof buf, "Rewarded video\nplacement %d\n%d s left",
                      AdsUtility::kRewardedVideoPlacement, static_cast<int>(std::ceil(left)));
        return buf;
    }

    GameObject* makeBanner(GameObject* layer) {
        GameObject* b = OverlayWidgets::makePanel(layer, "AdBanner", {0.5f, 1.0f}, {0.5f, 1.0f}, {0, 0},
                                                  {640, 90}, kBannerColor);
        GameObject* label = OverlayWidgets::makeLabel(b, "Label", "Ad banner (placement 0)", 30);
        label->getComponent<engine::Text>()->color = Color{0.1f, 0.1f, 0.1f, 1};
        OverlayWidgets::makeButton(b, "ButtonCloseAd", "X", {1, 0}, {-5, 5}, {40, 40},
                                   [] { AdsUtility::closeBanner(); });
        return b;
    }

    GameObject* makeBigBanner(GameObject* layer) {
        // The network places it in screen pixels; the overlay canvas is scaled, so the pixels become
        // fractions of the screen it was placed on, which also keeps it in place when the window changes.
        const float px = ServiceSettings::kDesktopDpi / 160.0f;
        const AdsUtility::BannerRect r = s.bigBanner;
        // At least 1, because both sizes are divisors below.
        const float sw = static_cast<float>(std::max(1, s.bigBannerScreenWidth)),
                    sh = static_cast<float>(std::max(1, s.bigBannerScreenHeight));
        // Undoes the division by scale in bigBannerRect. With a dpi of 160 and a 1920 by 1080
        // screen, the left banner has x 96 and width 640, so it spans 96/1920 = 0.05 to 736/1920 =
        // 0.38 across, and 0.25 to 0.75 down.
        const Vec2 from{static_cast<float>(r.x) * px / sw, static_cast<float>(r.y) * px / sh};
        const Vec2 to{static_cast<float>(r.x + r.width) * px / sw,
                      static_cast<float>(r.y + r.height) * px / sh};
        GameObject* b =
            OverlayWidgets::makePanel(layer, "AdBigBanner", from, to, {0, 0}, {0, 0}, kBannerColor);
        GameObject* label = OverlayWidgets::makeLabel(b, "Label", "Large banner ad", 36);
        label->getComponent<engine::Text>()->color = Color{0.1f, 0.1f, 0.1f, 1};
        OverlayWidgets::makeButton(b, "ButtonCloseAd", "X", {1, 0}, {-5, 5}, {40, 40},
                                   [] { AdsUtility::closeBigBanner(); });
        // Recorded so that sync() can tell when the wanted rectangle differs from the one built;
        // without it the banner would be rebuilt at every sync.
        bigBannerAt_ = r;
        return b;
    }

    GameObject* makeInterstitial(GameObject* layer) {
        GameObject* p = OverlayWidgets::makeFullPanel(layer, "AdInterstitial", kAdColor);
        OverlayWidgets::makeLabel(p, "Label", interstitialText(), 56);
        OverlayWidgets::makeButton(p, "ButtonCloseAd", "Close ad", {1, 0}, {-30, 30}, {220, 80},
                                   [] { AdsUtility::closeInterstitial(); });
        return p;
    }

    GameObject* makeRewarded(GameObject* layer) {
        GameObject* p = OverlayWidgets::makeFullPanel(layer, "AdRewardedVideo", kAdColor);
        OverlayWidgets::makeLabel(p, "Label", rewardedText(), 56);
        OverlayWidgets::makeButton(p, "ButtonCloseAd", "Close (no reward)", {1, 0}, {-30, 30}, {360, 80},
                                   [] { AdsUtility::closeRewardedVideo(); });
        return p;
    }

    GameObject* makeToast(GameObject* layer) {
        GameObject* t = OverlayWidgets::makePanel(layer, "AdToast", {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -140},
                                                  {900, 70}, Color{0.2f, 0.2f, 0.2f, 0.9f});
        // A toast only informs, so its panel must not catch clicks meant for what lies below.
        t->getComponent<engine::Image>()->raycastTarget = false;
        OverlayWidgets::makeLabel(t, "Label", s.toast, 30);
        return t;
    }

    GameObject* makeExitDialog(GameObject* layer) {
        // A shade over the whole screen: while the question waits nothing under it takes the pointer.
        GameObject* shade = OverlayWidgets::makeFullPanel(layer, "ExitShade", Color{0, 0, 0, 0.5f});
        GameObject* p = OverlayWidgets::makePanel(shade, "ExitDialog", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                                                  {800, 400}, kDialogColor);
        GameObject* text = OverlayWidgets::makePanel(p, "Question", {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 40},
                                                     {760, 180}, Color{0, 0, 0, 0});
        OverlayWidgets::makeLabel(text, "Label", AdsUtility::kExitQuestion, 40);
        OverlayWidgets::makeButton(p, AdsUtility::kExitQuitButton, "Quit", {0.3f, 0.75f}, {0, 0}, {220, 90},
                                   [] { AdsUtility::answerExitDialog(true); });
        OverlayWidgets::makeButton(p, AdsUtility::kExitCancelButton, "Cancel", {0.7f, 0.75f}, {0, 0},
                                   {220, 90}, [] { AdsUtility::answerExitDialog(false); });
        // The shade is returned, not the dialog, so dropping the overlay removes the shade along
        // with the question.
        return shade;
    }

    Ref<GameObject> root_, banner_, bigBanner_, interstitial_, rewarded_, toast_, exitDialog_;
    AdsUtility::BannerRect bigBannerAt_;
};

// Creates the network on first use and hands it to the engine on every access. This relies on
// addSystem coping with a system it already holds; otherwise tick() would run several times a
// frame.
Network& network() {
    static Network n;
    Engine::get().addSystem(&n);
    return n;
}

const char* sideName(AdsUtility::BigBannerPosition p) {
    return p == AdsUtility::BigBannerPosition::Left ? "left" : "right";
}

} // namespace

// ---------------------------------------------------------------- the event

AdsUtility::Event::Token AdsUtility::Event::subscribe(std::function<void()> listener) {
    // Each subscription gets its own token, so one function subscribed twice is called twice and
    // removed one entry at a time.
    Token t = next_++;
    listeners_.emplace_back(t, std::move(listener));
    return t;
}

void AdsUtility::Event::unsubscribe(Token token) {
    std::erase_if(listeners_, [token](const auto& l) { return l.first == token; });
}

void AdsUtility::Event::raise() {
    // Listeners may subscribe or unsubscribe while they run, which would upset a loop over the
    // live list. One added during the raise is first called at the next raise.
    auto snapshot = listeners_;
    for (auto& [token, f] : snapshot) {
        // Looks in the live list again, so a listener removed by an earlier one in this same raise
        // is not called.
        bool still = std::any_of(listeners_.begin(), listeners_.end(),
                                 [t = token](const auto& l) { return l.first == t; });
        if (!still) continue;
        // A failing listener does not keep the others from hearing of the reward. Only exceptions
        // derived from std::exception are held here; others pass on to the caller.
        try {
            f();
        } catch (const std::exception& e) {
            engine::logf("Ads: a rewarded-video listener failed: ", e.what());
        }
    }
}

// ---------------------------------------------------------------- operations

void AdsUtility::initialize(bool consentGiven) {
    Network& n = network();
    n.s.initialized = true;
    n.s.consentGiven = consentGiven;
    engine::logf("Ads: initialised, consent ", consentGiven ? "given" : "refused");
    // Loading starts right away, so that a video may be ready by the time the player asks for one.
    n.loadRewarded();
}

void AdsUtility::showBanner() {
    Network& n = network();
    n.s.bannerShown = true;
    engine::logf("Ads: banner shown, placement ", kBannerPlacement);
    n.sync();
}

void AdsUtility::hideBanner() {
    Network& n = network();
    n.s.bannerShown = false;
    engine::log("Ads: banner hidden");
    n.sync();
}

// Takes a third of the width and half the height, centred vertically, a twentieth of the width in
// from the chosen side. For 1920 by 1080 at 320 dpi the scale is 2: 640 by 540 pixels become 320
// by 270, y is 270 / 2 = 135, and x is 96 / 2 = 48 on the left or (1920 - 96 - 640) / 2 = 592 on
// the right. Fractions are cut off, and dpi must be above zero.
AdsUtility::BannerRect AdsUtility::bigBannerRect(BigBannerPosition position, int screenWidth,
                                                 int screenHeight, float dpi) {
    // Pixels first, as the screen gives them, then density-independent pixels for the network.
    const float scale = dpi / 160.0f;
    const int widthPx = screenWidth / 3;
    const float heightPx = static_cast<float>(screenHeight) * 0.5f;
    const int xPx =
        position == BigBannerPosition::Left ? screenWidth / 20 : screenWidth - screenWidth / 20 - widthPx;
    const float yPx = static_cast<float>(screenHeight) / 2.0f - heightPx / 2.0f;
    BannerRect r;
    r.width = static_cast<int>(static_cast<float>(widthPx) / scale);
    r.height = static_cast<int>(heightPx / scale);
    r.x = static_cast<int>(static_cast<float>(xPx) / scale);
    r.y = static_cast<int>(yPx / scale);
    return r;
}

void AdsUtility::showBigBanner(BigBannerPosition position) {
    Network& n = network();
    n.s.bigBannerShown = true;
    n.s.bigBannerPosition = position;
    // The screen size is stored with the rectangle because makeBigBanner must divide by the size
    // the rectangle was worked out from, even if the window has changed since.
    n.s.bigBannerScreenWidth = engine::Screen::width();
    n.s.bigBannerScreenHeight = engine::Screen::height();
    n.s.bigBanner = bigBannerRect(position, engine::Screen::width(), engine::Screen::height(),
                                  ServiceSettings::kDesktopDpi);
    const BannerRect& r = n.s.bigBanner;
    engine::logf("Ads: large banner shown on the ", sideName(position), " at ", r.x, ",", r.y, ", ", r.width,
                 "x", r.height);
    n.sync();
}

void AdsUtility::hideBigBanner() {
    Network& n = network();
    n.s.bigBannerShown = false;
    engine::log("Ads: large banner hidden");
    n.sync();
}

void AdsUtility::showAd(int placement) {
    Network& n = network();
    int shown = placement;
    // Every third call shows placement 0 whatever was asked for, and the count starts over: three
    // calls with placement 2 show 2, 2 and 0.
    if (++n.s.interstitialCount >= 3) {
        n.s.interstitialCount = 0;
        shown = 0;
    }
    // An interstitial still open is not queued behind; the new placement takes its place.
    n.s.interstitialShowing = shown;
    n.s.interstitialsShown.push_back(shown);
    engine::logf("Ads: showAd(", placement, "): interstitial placement ", shown);
    n.sync();
}

void AdsUtility::showRewardedVideo() {
    Network& n = network();
    // Brings the state up to the present first: a load that fell due since the last frame can be
    // shown now, and a video that has run out is counted before the checks below.
    n.tick();
    if (n.s.rewardedShowing) {
        engine::log("Ads: a rewarded video is already showing");
        return;
    }
    if (n.s.rewardedReady) {
        // Must be cleared before loadRewarded, which returns at once while a video is ready. The
        // next video then loads while this one plays.
        n.s.rewardedReady = false;
        n.s.rewardedShowing = true;
        n.s.rewardedEndsAt = now() + ServiceSettings::kRewardedVideoShowSeconds;
        engine::logf("Ads: rewarded video placement ", kRewardedVideoPlacement, " showing");
        n.loadRewarded();
    } else {
        // Starts a load unless one is under way. Nothing plays by itself when it finishes; the
        // player has to ask again.
        n.loadRewarded();
        n.showToast(kNoVideoToast);
    }
    n.sync();
}

void AdsUtility::showExitAd() {
    Network& n = network();
    n.s.exitDialogShown = true;
    engine::log("Ads: exit dialog shown");
    n.sync();
    // Goes through showAd like other requests, so it also advances the count toward the third
    // call.
    showAd(0);
}

std::string AdsUtility::RateUsURL() {
    return std::string(ServiceSettings::kRateUsURL);
}
std::string AdsUtility::MoreFunURL() {
    return std::string(ServiceSettings::kMoreFunURL);
}

// The reference is to the live state, which later calls and ticks change; a caller that wants to
// compare before and after must copy it.
const AdsUtility::State& AdsUtility::state() {
    Network& n = network();
    return n.s;
}

// Only the full-screen ads count, not banners, toasts or the exit question. Headless nothing is
// drawn, so the answer is false even while the state says an ad is showing.
bool AdsUtility::coversScreen() {
    const State& s = network().s;
    return !Engine::get().headless && (s.interstitialShowing >= 0 || s.rewardedShowing);
}

void AdsUtility::closeBanner() {
    engine::log("Ads: banner closed by the player");
    hideBanner();
}

void AdsUtility::closeBigBanner() {
    engine::log("Ads: large banner closed by the player");
    hideBigBanner();
}

void AdsUtility::closeInterstitial() {
    Network& n = network();
    // Below zero means none is open; 0 is a real placement, so it cannot serve as that mark.
    if (n.s.interstitialShowing < 0) return;
    engine::logf("Ads: interstitial placement ", n.s.interstitialShowing, " closed");
    n.s.interstitialShowing = -1;
    n.sync();
}

void AdsUtility::closeRewardedVideo() {
    Network& n = network();
    // A video whose time ran out since the last frame is settled as watched here, and its
    // listeners are called, before the close is considered. Closed any earlier, it raises no event
    // and does not add to the watched count.
    n.tick();
    if (!n.s.rewardedShowing) return;
    n.s.rewardedShowing = false;
    engine::log("Ads: rewarded video closed before its end: no reward");
    n.sync();
}

void AdsUtility::answerExitDialog(bool leave) {
    Network& n = network();
    // Only the first answer to an open question counts, so a repeated press cannot ask to quit
    // twice.
    if (!n.s.exitDialogShown) return;
    n.s.exitDialogShown = false;
    engine::logf("Ads: exit dialog answered ", leave ? "yes" : "no");
    n.sync();
    // Cancelling closes only the question; the interstitial opened with it stays until it is
    // closed itself.
    if (leave) Engine::get().requestQuit();
}

void AdsUtility::reset() {
    Network& n = network();
    n.dropAll();
    // Clears the counts and the loaded video as well, so no video is ready until initialize or a
    // rewarded request starts a new load.
    n.s = State{};
    // Subscribers are forgotten too and must subscribe again to hear of later rewards.
    onRewardedVideoAdShownEvent.clear();
}
