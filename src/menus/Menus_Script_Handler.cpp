/*
 * Runs the main menu: it switches between the main screen, showroom, level selection and store,
 * and looks after coins, unlocked levels and the graphics choice. Awake restores saved state, then
 * Start fills the texts and picks the opening screen. Messages reach the handlers listed in
 * declare, and Escape goes through Update to backKey, which asks openScreen what is on top.
 * Screens are objects switched on and off, so their active state, with inLevelSelection, records
 * where the player is. Lasting values live in saved keys, and a watched video comes back through
 * the subscription made in OnEnable.
 */
#include "menus/Menus_Script_Handler.h"

#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "menus/CoinCounterText.h"
#include "menus/MenuServices.h"
#include "menus/MyStoreHandler.h"
#include "menus/SoundManager_Script.h"
#include "menus/TrainSelectionScript.h"

#include <algorithm>

engine::Ref<Menus_Script_Handler> Menus_Script_Handler::msh;

SY_COMPONENT(Menus_Script_Handler);

namespace {

void clickSound() {
    if (SoundManager_Script::_instance) SoundManager_Script::_instance->buttonClickSound();
}

// An unset reference is skipped, so a scene may leave out objects passed to this helper.
void show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->setActive(on);
}

bool shown(const engine::Ref<engine::GameObject>& go) {
    // activeInHierarchy also looks at the parents, so a dialog left on inside a hidden screen does
    // not count as shown.
    return go && go->activeInHierarchy();
}

void setSprite(const engine::Ref<engine::GameObject>& button,
               const std::vector<std::shared_ptr<engine::Sprite>>& sprites, size_t index) {
    if (!button || index >= sprites.size()) return;
    if (auto* image = button->getComponent<engine::Image>()) image->sprite = sprites[index];
}

// The quality level and anti-aliasing each graphics button stands for.
struct QualityChoice {
    int level;
    int antiAliasing;
};
// changeQuality_Settings(n) reads row n - 1, so the order must stay low, medium, high: n = 3 gives
// level 5 with anti-aliasing 1.
constexpr QualityChoice kQuality[] = {{1, 0}, {3, 0}, {5, 1}};

void openAddress(const std::string& url) {
    // The opener refuses anything but http and https, so a damaged link never reaches a shell.
    if (!engine::Application::openURL(url)) engine::logf("Menus: the link '", url, "' was not opened");
}

} // namespace

void Menus_Script_Handler::declare(engine::TypeBuilder<Menus_Script_Handler>& t) {
    using M = Menus_Script_Handler;
    t.field("loadingScreenObject", &M::loadingScreenObject)
        .field("main_menu_screen", &M::main_menu_screen)
        .field("level_selection", &M::level_selection)
        .field("noAbout_US_MoreApps", &M::noAbout_US_MoreApps)
        .field("aboutUs_Dialoug", &M::aboutUs_Dialoug)
        .field("aboutUs_text", &M::aboutUs_text)
        .field("aboutUs_Text_UI", &M::aboutUs_Text_UI)
        .field("settings_Dialoug", &M::settings_Dialoug)
        .field("lowButton", &M::lowButton)
        .field("mediumButton", &M::mediumButton)
        .field("highButton", &M::highButton)
        .field("fb_Link", &M::fb_Link)
        .field("youTube_Link", &M::youTube_Link)
        .field("gPlus_Link", &M::gPlus_Link)
        .field("twitterLink", &M::twitterLink)
        .field("level", &M::level)
        .field("playerPrefUnlockValue", &M::playerPrefUnlockValue)
        .field("inLevelSelection", &M::inLevelSelection)
        .field("enableHints_loadingScreen", &M::enableHints_loadingScreen)
        .field("usingAboutUs_Dialoug", &M::usingAboutUs_Dialoug)
        .field("TrainSelectionstuff", &M::TrainSelectionstuff)
        .field("StoreStuff", &M::StoreStuff)
        .field("lockImage", &M::lockImage)
        .field("selectButton", &M::selectButton)
        .field("unlockTrain_Button", &M::unlockTrain_Button)
        .field("totalCoins_Text", &M::totalCoins_Text)
        .field("totalMilage_Text", &M::totalMilage_Text)
        .field("totalCoins_Text_Store", &M::totalCoins_Text_Store)
        .field("totalCoins_Text_Tss", &M::totalCoins_Text_Tss)
        .field("watchVid", &M::watchVid)
        .field("totalEarned_Coins", &M::totalEarned_Coins)
        .field("totalMilage", &M::totalMilage)
        .field("graphicsSettings_Buttons_Selected", &M::graphicsSettings_Buttons_Selected)
        .field("graphicsSettings_Buttons_UnSelected", &M::graphicsSettings_Buttons_UnSelected);
    // A message names its handler by this text, so renaming one cuts off the senders that still
    // use the old name.
    t.handler("playButton", &M::playButton)
        .handler("LoadLevelselection", &M::LoadLevelselection)
        .handler("LoadStore", &M::LoadStore)
        .handler("backButton", &M::backButton)
        .handler("PlayLevel", &M::PlayLevel)
        .handler("watchVideo", &M::watchVideo)
        .handler("aboutUsDialoug", &M::aboutUsDialoug)
        .handler("settingsDialoug", &M::settingsDialoug)
        .handler("changeQuality_Settings", &M::changeQuality_Settings)
        .handler("rateUSButton", &M::rateUSButton)
        .handler("moreAppsButton", &M::moreAppsButton)
        .handler("visitFacebook", &M::visitFacebook)
        .handler("visitTwitter", &M::visitTwitter)
        .handler("visitGooglePlus", &M::visitGooglePlus)
        .handler("visitYoutube", &M::visitYoutube)
        .handler("privacyPolicy", &M::privacyPolicy)
        .handler("updateAllCoins", &M::updateAllCoins)
        .handler("exitButton", &M::exitButton)
        .handler("level_selection_initaliztion", &M::level_selection_initaliztion)
        .handler("videoAdShown2", &M::videoAdShown2);
}

int Menus_Script_Handler::wallet() const {
    // The live store is asked first; the saved total stands in when there is no store.
    return MyStoreHandler::myStoreInstance ? MyStoreHandler::myStoreInstance->getTotalCoins()
                                           : ProgressKeys::kTotalCoins.get();
}

void Menus_Script_Handler::Awake() {
    msh = this;
    // The scale is shared by the whole program, so a pause left over from another scene would
    // otherwise carry on here.
    engine::Time::setTimeScale(1.0f);
    const int hints = enableHints_loadingScreen ? 1 : 0;
    if (kLoadingScreenHintsKey.get() != hints) kLoadingScreenHintsKey.set(hints);
    if (usingAboutUs_Dialoug) {
        if (aboutUs_Text_UI) aboutUs_Text_UI->text = aboutUs_text;
        show(noAbout_US_MoreApps, false);
    } else {
        show(noAbout_US_MoreApps, true);
    }
    // The 500 coins come once per installation, however often the menu opens.
    if (ProgressKeys::comingFirstTime.get() == 0) {
        ProgressKeys::comingFirstTime.set(1);
        if (MyStoreHandler::myStoreInstance)
            MyStoreHandler::myStoreInstance->setTotalCoins(kFirstStartCoins);
        else
            engine::log("Menus: no wallet in the scene; the first-start coins wait for the next start");
    }
    // Comes after the first-start gift, so that a counter's first value, which shows without
    // rolling, already includes it.
    updateAllCoins();
    // The graphics choice of an earlier run comes back before the first frame is drawn.
    int stored = kGraphicsQualityKey.get();
    if (stored >= 1 && stored <= 3) {
        changeQuality_Settings(stored);
    } else {
        // With no valid stored choice the medium button is drawn as selected, but no quality level
        // is applied and nothing is saved.
        setSprite(lowButton, graphicsSettings_Buttons_UnSelected, 0);
        setSprite(mediumButton, graphicsSettings_Buttons_Selected, 1);
        setSprite(highButton, graphicsSettings_Buttons_UnSelected, 2);
    }
}

void Menus_Script_Handler::OnEnable() {
    // A token other than 0 means the menu is already subscribed, and a second listener would
    // unlock two levels for one video. The listener tests a Ref instead of using a bare this, in
    // case the call comes when the menu is gone.
    if (subscription_ == 0)
        subscription_ = MenuServices::onRewardedVideoShown([self = engine::Ref<Menus_Script_Handler>(this)] {
            if (self) self->videoAdShown2();
        });
}

void Menus_Script_Handler::OnDisable() {
    MenuServices::stopRewardedVideoShown(subscription_);
    subscription_ = 0;
}

void Menus_Script_Handler::OnDestroy() {
    // If a newer menu has already taken msh in its Awake, the old one must not clear it on its way
    // out.
    if (msh.get() == this) msh.reset();
}

void Menus_Script_Handler::Start() {
    totalEarned_Coins = wallet();
    CoinCounterText::show(totalCoins_Text.get(), totalEarned_Coins);
    totalMilage = ProgressKeys::totalMillage_Train.get();
    if (totalMilage_Text) totalMilage_Text->text = std::to_string(totalMilage);
    MenuServices::banner();
    // The wait inside this routine suspends just the routine, so the code below chooses the screen
    // during the loading screen's two seconds.
    StartCoroutine(loadScreenDisplay());
    showMainMenuAds();
    // A return marked by Coming_From_GP opens the showroom instead of the main screen. The mark is
    // removed below so that the next start opens normally.
    if (ProgressKeys::Coming_From_GP.isYes()) {
        playButton();
        if (ProgressKeys::unlockIt.get() == 1) StartCoroutine(delayedRightMove());
        ProgressKeys::Coming_From_GP.remove();
        // Set after showMainMenuAds has run above, so the turn is taken by the next call, for
        // example in backButton.
        ProgressKeys::ChartBoastPart.set(1);
    }
    if (SoundManager_Script::_instance)
        SoundManager_Script::_instance->playMusic_Sound(SoundManager_Script::_instance->mmSound, 0.7f);
}

engine::Routine Menus_Script_Handler::loadScreenDisplay() {
    engine::log("Banner Call Sent Now Show Ad = Banner");
    MenuServices::banner();
    show(loadingScreenObject, true);
    co_await engine::seconds(2.0f);
    show(loadingScreenObject, false);
}

engine::Routine Menus_Script_Handler::delayedRightMove() {
    co_await engine::seconds(1.0f);
    if (TrainSelectionstuff.size() > 1 && TrainSelectionstuff[1]) {
        if (auto* showroom = TrainSelectionstuff[1]->getComponent<TrainSelectionScript>())
            showroom->Right_pressed();
        else
            engine::log("Menus: the showroom object carries no TrainSelectionScript");
    }
    // Start looks for 1, so 2 keeps the move from running again. It is set even when no showroom
    // script was found.
    ProgressKeys::unlockIt.set(2);
}

// Two turns alternate; the ad itself is asked for elsewhere.
void Menus_Script_Handler::showMainMenuAds() {
    // Start grants a turn by setting ChartBoastPart to 1. Taking it flips MM_Ad_Call between 0 and
    // 1 and puts the flag back to 0, so further calls return here.
    if (ProgressKeys::ChartBoastPart.get() != 1) return;
    if (ProgressKeys::MM_Ad_Call.get() == 0) {
        engine::log("Calling 1st ConsoliBrumeUtills.showAd = 1");
        ProgressKeys::MM_Ad_Call.set(1);
    } else {
        engine::log("Calling 2nd ConsoliBrumeUtills.showAd = 1");
        ProgressKeys::MM_Ad_Call.set(0);
    }
    ProgressKeys::ChartBoastPart.set(0);
}

void Menus_Script_Handler::showTrainSelection(bool on) {
    for (auto& go : TrainSelectionstuff)
        show(go, on);
}

void Menus_Script_Handler::playButton() {
    clickSound();
    show(main_menu_screen, false);
    showTrainSelection(true);
}

void Menus_Script_Handler::LoadLevelselection() {
    clickSound();
    MenuServices::banner();
    show(level_selection, true);
    // openScreen needs this flag as well as the active object to report the level screen, so the
    // two must change together.
    inLevelSelection = true;
    showTrainSelection(false);
    level_selection_initaliztion();
}

void Menus_Script_Handler::LoadStore() {
    clickSound();
    totalEarned_Coins = wallet();
    // Set before the store is switched on: a hidden counter takes the value at once, so the store
    // opens with the right total.
    CoinCounterText::show(totalCoins_Text_Store.get(), totalEarned_Coins);
    show(level_selection, false);
    show(main_menu_screen, false);
    inLevelSelection = false;
    showTrainSelection(false);
    show(StoreStuff, true);
}

void Menus_Script_Handler::backButton() {
    clickSound();
    MenuServices::banner();
    show(main_menu_screen, true);
    show(level_selection, false);
    show(StoreStuff, false);
    inLevelSelection = false;
    showTrainSelection(false);
    totalEarned_Coins = wallet();
    // Comes after the main screen is switched on: a visible counter can roll to a changed balance,
    // whereas a hidden one would jump.
    CoinCounterText::show(totalCoins_Text.get(), totalEarned_Coins);
    showMainMenuAds();
}

void Menus_Script_Handler::PlayLevel(int levelNumber) {
    clickSound();
    MenuServices::interstitial(5);
    show(loadingScreenObject, true);
    // The choice has to be stored before the load is asked for, so that the next scene can read
    // it.
    ProgressKeys::Selected_level.set(levelNumber);
    engine::Engine::get().loadScene(kGameplayScene);
}

void Menus_Script_Handler::watchVideo() {
    // This just asks for the video. The reward comes later, when the subscription calls
    // videoAdShown2.
    MenuServices::rewardedVideo();
}

void Menus_Script_Handler::aboutUsDialoug(bool on) {
    clickSound();
    show(aboutUs_Dialoug, on);
}

void Menus_Script_Handler::settingsDialoug(bool on) {
    clickSound();
    show(settings_Dialoug, on);
}

void Menus_Script_Handler::changeQuality_Settings(int n) {
    if (n < 1 || n > 3) return;
    const QualityChoice& q = kQuality[n - 1];
    engine::Application::setQualityLevel(q.level, false);
    engine::Application::setAntiAliasing(q.antiAliasing);
    engine::Application::setVSyncCount(0);
    const size_t chosen = static_cast<size_t>(n - 1);
    const engine::Ref<engine::GameObject>* buttons[] = {&lowButton, &mediumButton, &highButton};
    // The sprite lists run in button order. For n = 2 the medium button takes selected picture 1,
    // while low and high take unselected pictures 0 and 2.
    for (size_t i = 0; i < 3; ++i)
        setSprite(*buttons[i],
                  i == chosen ? graphicsSettings_Buttons_Selected : graphicsSettings_Buttons_UnSelected, i);
    kGraphicsQualityKey.set(n);
}

void Menus_Script_Handler::rateUSButton() {
    clickSound();
    MenuServices::designEvent("Rated_from_Main_Menu");
    openAddress(MenuServices::rateUs());
}

void Menus_Script_Handler::moreAppsButton() {
    clickSound();
    openAddress(MenuServices::moreGames());
}

void Menus_Script_Handler::visitFacebook() {
    clickSound();
    openAddress(fb_Link);
}

void Menus_Script_Handler::visitTwitter() {
    clickSound();
    openAddress(twitterLink);
}

void Menus_Script_Handler::visitGooglePlus() {
    clickSound();
    openAddress(gPlus_Link);
}

void Menus_Script_Handler::visitYoutube() {
    openAddress(youTube_Link);
}

void Menus_Script_Handler::privacyPolicy() {
    clickSound();
}

void Menus_Script_Handler::updateAllCoins() {
    const int coins = wallet();
    CoinCounterText::show(totalCoins_Text.get(), coins);
    CoinCounterText::show(totalCoins_Text_Store.get(), coins);
    CoinCounterText::show(totalCoins_Text_Tss.get(), coins);
}

void Menus_Script_Handler::level_selection_initaliztion() {
    engine::Time::setTimeScale(1.0f);
    // With 20 levels, an unlock count of 20 or more leaves nothing for a video to open, so the
    // offer goes away.
    if (ProgressKeys::unlockLevel.get(0) >= static_cast<int>(level.size())) show(watchVid, false);
    MenuServices::designEvent("Level_Selection_Screen");
    levelCheck();
}

// Locked levels keep the state the scene gives them; their padlock follows the button, so a locked
// level reads as locked without relying on its colour.
void Menus_Script_Handler::levelCheck() {
    playerPrefUnlockValue = ProgressKeys::unlockLevel.get();
    // The saved count can exceed the list, as each watched video adds one: with 12 levels, 15
    // becomes 12. A count of 3 opens indexes 0 to 2, and 0 opens none.
    const int open = std::min(playerPrefUnlockValue, static_cast<int>(level.size()));
    for (int i = 0; i < open; ++i) {
        if (!level[static_cast<size_t>(i)]) continue;
        if (auto* b = level[static_cast<size_t>(i)]->getComponent<engine::Button>()) b->interactable = true;
    }
    for (auto& go : level) {
        if (!go) continue;
        auto* b = go->getComponent<engine::Button>();
        // A level without a Button keeps its padlock, since there is nothing to press.
        if (engine::GameObject* lock = go->transform().find(kLevelLockChild))
            lock->setActive(!(b && b->interactable));
    }
}

void Menus_Script_Handler::videoAdShown2() {
    ProgressKeys::unlockLevel.set(ProgressKeys::unlockLevel.get() + 1);
    // Refreshing now opens the new level at once: a count going from 3 to 4 enables index 3.
    level_selection_initaliztion();
}

std::string Menus_Script_Handler::openScreen() const {
    // The order runs from the top layer down, since a dialog can be open over a screen that is
    // still active. backKey compares the returned names as text, so change both together.
    if (MenuServices::exitQuestionOpen()) return "exit";
    if (shown(settings_Dialoug)) return "settings";
    if (shown(aboutUs_Dialoug)) return "about";
    if (inLevelSelection && shown(level_selection)) return "levels";
    if (shown(StoreStuff)) return "store";
    for (auto& go : TrainSelectionstuff)
        if (shown(go)) return "showroom";
    return "main";
}

void Menus_Script_Handler::askToLeave() {
    engine::log("Interstitial Call Sent Now Show Ad = AppExit Interstitial");
    // Nothing quits here: the hook brings up the question, and the reply goes through answerExit.
    // With an empty hook the request is dropped.
    MenuServices::exitAd();
}

void Menus_Script_Handler::exitButton() {
    clickSound();
    askToLeave();
}

void Menus_Script_Handler::Update() {
    if (engine::Input::getKeyDown(engine::Key::Escape)) backKey();
}

// The back key closes what is on top: the exit question, a dialog, a screen; on the main screen it asks
// whether to leave the game.
void Menus_Script_Handler::backKey() {
    // One press closes one layer: with settings open over the level screen, the first press closes
    // settings and the second returns to the main screen.
    const std::string screen = openScreen();
    if (screen == "exit") {
        MenuServices::answerExit(false);
    } else if (screen == "settings") {
        settingsDialoug(false);
    } else if (screen == "about") {
        aboutUsDialoug(false);
    } else if (screen == "main") {
        askToLeave();
    } else {
        // Level selection, store and showroom end up here and go straight back to the main screen.
        backButton();
    }
}
