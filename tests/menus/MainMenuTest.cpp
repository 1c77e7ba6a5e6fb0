// The main menu played through its scene: clicks, keys, the store and dumps, as a player would.
#include "MainMenuFixture.h"
#include "engine/core/SceneIO.h"
#include "engine/render/Sprite.h"
#include "engine/ui/PointerReach.h"
#include "menus/CoinCounterText.h"
#include "menus/MenuKeyboardNavigation.h"
#include "menus/StoreButton_Handler.h"

using namespace menus_test;
using engine::Engine;
using engine::GameObject;

namespace {

// A prefix, completed by the level's number and, for its padlock, by "/Lock". click and ui look
// below the canvas, so the canvas name is left out.
const char* kLevels = "LevelSelection/Levels/ButtonLevel";

// Collects the numbers of the levels whose button can be pressed, in ascending order and counted
// from 1, so index 0 of the menu's list is level 1. The padlock pictures are not looked at; tests
// that care check them separately. Every entry of the list must be set and carry a Button, as
// neither is checked here.
std::vector<int> openLevels(MainMenuTest& t, Menus_Script_Handler* m) {
    (void)t;
    std::vector<int> open;
    for (size_t i = 0; i < m->level.size(); ++i)
        if (m->level[i]->getComponent<engine::Button>()->interactable)
            open.push_back(static_cast<int>(i) + 1);
    return open;
}

} // namespace

TEST_F(MainMenuTest, FirstStartGrantsFiveHundredCoinsOnceAndOpensOnlyLevelOne) {
    // Must come before openMenu, because the first start itself writes this key.
    EXPECT_FALSE(stored("kTotalCoins"));
    openMenu();
    EXPECT_EQ(storedInt("comingFirstTime"), 1);
    EXPECT_EQ(storedInt("kTotalCoins"), 500);
    EXPECT_EQ(textOf("PanelMainScreen/CoinCounter/TextTotalCoins"), "500");
    EXPECT_EQ(textOf("PanelMainScreen/MileageCounter/TextTotalMileage"), "0");
    click("PanelMainScreen/ButtonLevels");
    EXPECT_EQ(screen(), "levels");
    EXPECT_EQ(openLevels(*this, menu()), std::vector<int>{1});
    EXPECT_FALSE(ui(std::string(kLevels) + "1/Lock")->activeSelf());
    for (int n = 2; n <= 15; ++n)
        EXPECT_TRUE(ui(std::string(kLevels) + std::to_string(n) + "/Lock")->activeSelf()) << "level " << n;

    // The player spends some, the game starts again in the same data folder: no second grant.
    wallet()->setTotalCoins(120);
    // Written straight to the store, so the label can show 3456 only after the restart has read it
    // back.
    setInt("totalMillage_Train", 3456);
    restart();
    EXPECT_EQ(storedInt("kTotalCoins"), 120);
    EXPECT_EQ(textOf("PanelMainScreen/CoinCounter/TextTotalCoins"), "120");
    EXPECT_EQ(textOf("PanelMainScreen/MileageCounter/TextTotalMileage"), "3456");
}

TEST_F(MainMenuTest, TheLevelSelectionOpensTheLevelsUpToUnlockLevelAndNoMore) {
    struct Case {
        int unlockLevel;
        int open;
        bool watchVideoShown;
    };
    // The number of open levels is unlockLevel capped at 15: 14 opens 14 levels, while 40 opens
    // 15. The video button is offered as long as a level is left to open, so it disappears at 15.
    const Case cases[] = {{1, 1, true}, {6, 6, true}, {14, 14, true}, {15, 15, false}, {40, 15, false}};
    for (const Case& c : cases) {
        // Stored before the restart because the restart closes and reopens the store and loads the
        // menu anew, so the menu builds its level list from this value.
        setInt("unlockLevel", c.unlockLevel);
        restart();
        click("PanelMainScreen/ButtonLevels");
        auto open = openLevels(*this, menu());
        ASSERT_EQ(static_cast<int>(open.size()), c.open) << "unlockLevel " << c.unlockLevel;
        // The numbers ascend and do not repeat, so a list of 6 that ends in 6 can only be 1 to 6.
        // Size and last entry together therefore rule out a gap.
        EXPECT_EQ(open.back(), c.open);
        for (int n = 1; n <= 15; ++n)
            EXPECT_EQ(ui(std::string(kLevels) + std::to_string(n) + "/Lock")->activeSelf(), n > c.open)
                << "level " << n << " with unlockLevel " << c.unlockLevel;
        EXPECT_EQ(showing("LevelSelection/ButtonWatchVideo"), c.watchVideoShown) << c.unlockLevel;
    }
}

TEST_F(MainMenuTest, ALockedLevelCannotBeStartedAndAnOpenOneIsStoredAndLoaded) {
    setInt("unlockLevel", 3);
    openMenu();
    click("PanelMainScreen/ButtonLevels");
    click(std::string(kLevels) + "5");
    // The click on level 5 lands on its button, but with unlockLevel at 3 it must leave no choice
    // in the store and keep the menu scene active.
    EXPECT_FALSE(stored("Selected_level"));
    EXPECT_EQ(Engine::get().activeScene().name(), "MainMenu");

    engine::LogCapture log;
    // Pressed directly instead of through click, which would run two more frames. The checks below
    // need the moment in which the load is asked for but not yet carried out.
    button(std::string(kLevels) + "3")->press();
    EXPECT_EQ(storedInt("Selected_level"), 3);
    EXPECT_TRUE(Engine::get().sceneLoadPending()) << "the gameplay scene is asked for";
    EXPECT_TRUE(showing("LoadingScreen"));
    EXPECT_EQ(AdsUtility::state().interstitialsShown, std::vector<int>{5});
    frame();
    // Either the gameplay scene is there, or its file is not yet and the load says which scene it wanted.
    if (Engine::get().activeScene().name() != "Level1") {
        EXPECT_EQ(engine::Engine::get().refusedScene(), "Level1");
        EXPECT_TRUE(log.contains("Level1"));
    }
}

TEST_F(MainMenuTest, ARewardedVideoPaysEveryEnabledStoreButtonAndTheWalletAndOpensOneMoreLevel) {
    struct Case {
        bool walletPays;
        int expectedCoins;
    };
    // Two store buttons pay 1000 each; the wallet adds its own 250 when it is set to.
    for (const Case& c : {Case{false, 500 + 2000}, Case{true, 500 + 2000 + 250}}) {
        restart();
        // The wallet comes with the menu scene, so its flag can be set only after restart has
        // opened that scene.
        wallet()->inMyStoreRewardedAds = c.walletPays;
        click("PanelMainScreen/ButtonStore");
        ASSERT_EQ(screen(), "store");
        GameObject* offer = ui("StoreScreen/OfferVideo/ButtonWatchVideoStore");
        // The copy brings a second StoreButton_Handler on the same screen, so one video has two
        // buttons to pay: 500 + 2 * 1000 = 2500, and 2750 with the wallet's 250.
        engine::instantiate(offer, offer->parent());
        frame();
        ASSERT_EQ(GameObject::findObjectsOfType<StoreButton_Handler>().size(), 2u);
        // The key may still be absent here; the fallback of 1 is the level a new player has open.
        const int levelsBefore = storedInt("unlockLevel", 1);
        // The copy lies over the first; the player presses the one on top.
        watchVideoFrom("StoreScreen/OfferVideo/ButtonWatchVideoStore(Clone)");
        EXPECT_EQ(storedInt("kTotalCoins"), c.expectedCoins) << "wallet pays: " << c.walletPays;
        // Two buttons and perhaps the wallet pay coins for this video, yet it opens one level, not
        // one for each payer.
        EXPECT_EQ(storedInt("unlockLevel"), levelsBefore + 1);
        // The coin label rolls towards a new total, so it needs time before its text can be
        // compared.
        runFor(1.0);
        EXPECT_EQ(textOf("StoreScreen/CoinCounter/TextTotalCoinsStore"), std::to_string(c.expectedCoins));
        // Without this marker the next start grants the first coins again. The second case expects
        // 500 + 2000 + 250 although 2500 were stored, so the grant sets the total to 500 and does
        // not add to it. Deleting unlockLevel likewise takes the next pass back to one open level.
        engine::KeyValueStore::instance().deleteKey("comingFirstTime");
        engine::KeyValueStore::instance().deleteKey("unlockLevel");
    }
}

TEST_F(MainMenuTest, VideosFromTheLevelSelectionOpenLevelsUntilTheButtonGoes) {
    // Two below the last level: the first video leaves one level to open and the button in place,
    // the second reaches 15 and takes the button away.
    setInt("unlockLevel", 13);
    openMenu();
    click("PanelMainScreen/ButtonLevels");
    watchVideoFrom("LevelSelection/ButtonWatchVideo");
    EXPECT_EQ(storedInt("unlockLevel"), 14);
    EXPECT_EQ(openLevels(*this, menu()).size(), 14u);
    EXPECT_TRUE(showing("LevelSelection/ButtonWatchVideo"));
    // The store is hidden, so its button pays nothing; the wallet's own reward still comes.
    EXPECT_EQ(storedInt("kTotalCoins"), 500 + 250);
    watchVideoFrom("LevelSelection/ButtonWatchVideo");
    EXPECT_EQ(storedInt("unlockLevel"), 15);
    EXPECT_EQ(openLevels(*this, menu()).size(), 15u);
    EXPECT_FALSE(showing("LevelSelection/ButtonWatchVideo"));
}

TEST_F(MainMenuTest, TheCoinCounterRollsToANewValue) {
    openMenu();
    auto* counter = ui("PanelMainScreen/CoinCounter/TextTotalCoins")->getComponent<CoinCounterText>();
    ASSERT_NE(counter, nullptr);
    wallet()->setTotalCoins(1500);
    menu()->updateAllCoins();
    // Half the rolling time must show a number strictly between the old 500 and the new 1500. The
    // full duration that follows brings the wait to one and a half times the roll, so the end does
    // not hang on a single frame.
    runFor(counter->seconds / 2);
    int mid = std::stoi(textOf("PanelMainScreen/CoinCounter/TextTotalCoins"));
    EXPECT_GT(mid, 500);
    EXPECT_LT(mid, 1500);
    runFor(counter->seconds);
    EXPECT_EQ(textOf("PanelMainScreen/CoinCounter/TextTotalCoins"), "1500");
    EXPECT_FALSE(counter->rolling());
}

TEST_F(MainMenuTest, TheHandOverFromTheGameplaySceneOpensTheShowroomAndStepsOnceWhenAskedTo) {
    struct Case {
        int unlockIt;
        int trainAfter;
        int unlockItAfter;
    };
    // With unlockIt at 0 the showroom stays on train 0 and nothing is written. With 1 it steps to
    // train 1, stores that as the selection and moves unlockIt on to 2, which marks the step as
    // done.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 2}}) {
        setString("Coming_From_GP", "Yes");
        setInt("unlockIt", c.unlockIt);
        restart();
        EXPECT_EQ(screen(), "showroom") << c.unlockIt;
        EXPECT_FALSE(showing("PanelMainScreen"));
        EXPECT_FALSE(stored("Coming_From_GP"));
        EXPECT_EQ(storedInt("ChartBoastPart"), 1);
        // Leaves time for the step to happen, and for a second one to show itself if the step were
        // repeated.
        runFor(3.0);
        EXPECT_EQ(showroom()->CurrentTrainNumber, c.trainAfter) << c.unlockIt;
        EXPECT_EQ(storedInt("unlockIt", 0), c.unlockItAfter);
        // The -1 is the fallback for a missing key: without a step, Selected_Train must not be
        // written at all.
        EXPECT_EQ(storedInt("Selected_Train", -1), c.unlockIt == 1 ? 1 : -1);
    }
    // With the key gone, the next start opens the main screen as usual.
    restart();
    EXPECT_EQ(screen(), "main");
    // The store still holds unlockIt 2 and Selected_Train 1 from the last case, so neither of them
    // moves the showroom off train 0 on an ordinary start.
    EXPECT_EQ(showroom()->CurrentTrainNumber, 0);
}

TEST_F(MainMenuTest, PendingInterstitialTurnsAlternate) {
    // The capture spans all three starts, so its counts add up. ChartBoastPart marks a pending
    // turn and is cleared when the turn is taken; MM_Ad_Call flips between 0 and 1 and tells which
    // of the two comes next.
    engine::LogCapture log;
    setInt("ChartBoastPart", 1);
    openMenu();
    EXPECT_EQ(log.count("Calling 1st ConsoliBrumeUtills.showAd = 1"), 1);
    EXPECT_EQ(storedInt("MM_Ad_Call"), 1);
    EXPECT_EQ(storedInt("ChartBoastPart"), 0);
    setInt("ChartBoastPart", 1);
    restart();
    EXPECT_EQ(log.count("Calling 2nd ConsoliBrumeUtills.showAd = 1"), 1);
    EXPECT_EQ(storedInt("MM_Ad_Call"), 0);
    restart();
    EXPECT_EQ(log.count("Calling"), 2) << "no turn is pending any more";
}

TEST_F(MainMenuTest, TheBackKeyLeavesEachScreenAndOnTheMainScreenAsksToQuit) {
    struct Case {
        const char* open; // the button that opens the screen
        const char* screen;
    };
    const Case cases[] = {
        {"PanelMainScreen/ButtonLevels", "levels"}, {"PanelMainScreen/ButtonStore", "store"},
        {"PanelMainScreen/ButtonPlay", "showroom"}, {"PanelMainScreen/ButtonSettings", "settings"},
        {"PanelMainScreen/ButtonAbout", "about"},
    };
    openMenu();
    for (const Case& c : cases) {
        click(c.open);
        // Must hold before the key is pressed: if the screen had not opened, Escape would reach
        // the main screen and bring up the exit dialog instead.
        ASSERT_EQ(screen(), c.screen);
        key("Escape");
        EXPECT_EQ(screen(), "main") << "back from " << c.screen;
        EXPECT_TRUE(showing("PanelMainScreen"));
        EXPECT_FALSE(AdsUtility::state().exitDialogShown) << c.screen;
    }
    // Started after the loop, so the message found below belongs to this Escape on the main
    // screen.
    engine::LogCapture log;
    key("Escape");
    EXPECT_EQ(screen(), "exit");
    EXPECT_TRUE(AdsUtility::state().exitDialogShown);
    EXPECT_EQ(AdsUtility::state().interstitialsShown, std::vector<int>{0});
    EXPECT_TRUE(log.contains("Interstitial Call Sent Now Show Ad = AppExit Interstitial"));
    key("Escape");
    EXPECT_FALSE(AdsUtility::state().exitDialogShown) << "a second back key is Cancel";
    EXPECT_FALSE(Engine::get().quitRequested());
    EXPECT_EQ(screen(), "main");
}

TEST_F(MainMenuTest, TheQuitDialogAsksAndQuitEndsTheGameWhileCancelStays) {
    // The fixture's TearDown turns headless back on, so this setting does not reach the next test.
    Engine::get().headless = false; // the stand-in shows its dialogs as overlays
    openMenu();
    click("PanelMainScreen/ButtonQuit");
    GameObject* dialog = GameObject::find("ExitDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->transform().find("Question/Label")->getComponent<engine::Text>()->text,
              "Quit the game?");
    // The question comes over the exit interstitial and its shade covers the menu: the player answers
    // first (a click fails the script when what it aims at is covered).
    const std::string dialogPath = "AdsOverlay/Dialogs/ExitShade/ExitDialog/";
    // The interstitial is up at the same time as the question: 0 is the ad showing, and -1,
    // expected further down, means none is. Neither the Play button nor the ad's own close button
    // may be reachable until the question is answered.
    EXPECT_EQ(AdsUtility::state().interstitialShowing, 0);
    EXPECT_FALSE(engine::pointerReach(ui("PanelMainScreen/ButtonPlay")).reachable);
    EXPECT_FALSE(
        engine::pointerReach(GameObject::find("AdsOverlay/Ads/AdInterstitial/ButtonCloseAd")).reachable);
    play("click " + dialogPath + AdsUtility::kExitCancelButton + "\nframes 2\n");
    EXPECT_FALSE(Engine::get().quitRequested());
    EXPECT_FALSE(AdsUtility::state().exitDialogShown);
    EXPECT_EQ(GameObject::find("ExitDialog"), nullptr);
    // Staying shows the ad behind it, whole on the screen; closing it gives the menu back.
    play("click AdsOverlay/Ads/AdInterstitial/ButtonCloseAd\nframes 2\n");
    EXPECT_EQ(AdsUtility::state().interstitialShowing, -1);
    EXPECT_TRUE(engine::pointerReach(ui("PanelMainScreen/ButtonPlay")).reachable);
    key("Escape");
    ASSERT_NE(GameObject::find("ExitDialog"), nullptr);
    play("click " + dialogPath + AdsUtility::kExitQuitButton + "\nframes 1\n");
    EXPECT_TRUE(Engine::get().quitRequested());
}

TEST_F(MainMenuTest, QualityButtonsChangeWhatTheRendererDrawsAndTheChoiceSurvivesARestart) {
    struct Case {
        int n;
        int level;
        int samples;
        int pointLights;
        float drawDistance;
        int shadowMaps, drawnSamples;
        const char* chosenButton;
    };
    // Choices 1, 2 and 3 map to engine levels 1, 3 and 5. The anti-aliasing setting and the
    // samples drawn are separate values: the high choice sets 2 and draws with 4.
    const Case cases[] = {{1, 1, 0, 1, 0.5f, 0, 0, "ButtonLow"},
                          {2, 3, 0, 4, 0.8f, 2, 0, "ButtonMedium"},
                          {3, 5, 2, 4, 1.0f, 2, 4, "ButtonHigh"}};
    openMenu();
    click("PanelMainScreen/ButtonSettings");
    for (const Case& c : cases) {
        click(std::string("SettingsDialog/Panel/Quality/") + c.chosenButton);
        EXPECT_EQ(engine::QualitySettings::level(), c.level);
        EXPECT_EQ(engine::Application::antiAliasing(), c.samples);
        // The fixture starts with a count of 1, so 0 shows that the choice itself changed it.
        EXPECT_EQ(engine::Application::vSyncCount(), 0);
        EXPECT_EQ(engine::QualitySettings::pointLightLimit(), c.pointLights);
        EXPECT_FLOAT_EQ(engine::QualitySettings::drawDistanceScale(), c.drawDistance);
        EXPECT_EQ(engine::QualitySettings::shadowCascades(), c.shadowMaps);
        EXPECT_EQ(engine::QualitySettings::multisample(), c.drawnSamples);
        // data() is read as a C string here, so the key's name must be null-terminated.
        EXPECT_EQ(storedInt(Menus_Script_Handler::kGraphicsQualityKey.name.data()), c.n);
        for (const char* b : {"ButtonLow", "ButtonMedium", "ButtonHigh"}) {
            auto sprite =
                ui(std::string("SettingsDialog/Panel/Quality/") + b)->getComponent<engine::Image>()->sprite;
            ASSERT_NE(sprite, nullptr);
            // Compares two truths, so it fails both when the chosen button lacks the highlight and
            // when another button keeps it.
            EXPECT_EQ(sprite->name == "qualitySelected", std::string(b) == c.chosenButton)
                << b << " after " << c.n;
        }
    }
    menu()->changeQuality_Settings(7);
    EXPECT_EQ(engine::QualitySettings::level(), 5) << "an unknown choice changes nothing";

    click("SettingsDialog/Panel/Quality/ButtonLow");
    // Moves the engine away from the low level first; otherwise a value left over from the click
    // would pass for one restored from the store.
    engine::Application::setQualityLevel(2);
    restart();
    EXPECT_EQ(engine::QualitySettings::level(), 1) << "the low setting comes back at the next start";
    EXPECT_EQ(engine::QualitySettings::pointLightLimit(), 1);
}

TEST_F(MainMenuTest, LinksOpenOnlyWebAddressesThroughTheOpener) {
    openMenu();
    engine::LogCapture log;
    click("PanelMainScreen/ButtonRate");
    EXPECT_TRUE(log.contains("Analytics: Rated_from_Main_Menu"));
    EXPECT_TRUE(log.contains("Application: open " + AdsUtility::RateUsURL()));
    struct Case {
        const char* button;
        // A pointer to member lets the same loop read each link and then overwrite it in the live
        // menu.
        std::string Menus_Script_Handler::*link;
    };
    const Case cases[] = {{"ButtonFacebook", &Menus_Script_Handler::fb_Link},
                          {"ButtonTwitter", &Menus_Script_Handler::twitterLink},
                          {"ButtonCommunity", &Menus_Script_Handler::gPlus_Link},
                          {"ButtonYoutube", &Menus_Script_Handler::youTube_Link}};
    for (const Case& c : cases) {
        log.clear();
        click(std::string("PanelMainScreen/") + c.button);
        // ->* binds tighter than +, so the link is fetched first and then appended to the text.
        EXPECT_TRUE(log.contains("Application: open " + menu()->*c.link)) << c.button;
        // A damaged link is refused, never handed on.
        menu()->*c.link = "file:///etc/passwd; rm -rf ~";
        // Drops the line left by the good link, which would otherwise look like the refused one
        // being opened.
        log.clear();
        click(std::string("PanelMainScreen/") + c.button);
        EXPECT_FALSE(log.contains("Application: open ")) << c.button;
        EXPECT_TRUE(log.contains("refused")) << c.button;
    }
}

TEST_F(MainMenuTest, EveryScreenIsReachableAndLeavableWithTheKeyboard) {
    // Levels 1 and 2 are open, which gives the arrow keys one neighbour to move to and thirteen
    // locked buttons to keep out of.
    setInt("unlockLevel", 2);
    openMenu();
    auto* nav = GameObject::findObjectOfType<MenuKeyboardNavigation>();
    ASSERT_NE(nav, nullptr);
    auto focusName = [&] {
        return nav->focused() ? nav->focused()->gameObject()->name() : std::string("<none>");
    };
    // Presses the key until the focus is on the button; each screen starts without a focus.
    auto walkTo = [&](const char* k, const std::string& name) {
        // The focus is tested before each press, so no key is sent if it is already on the button.
        // The limit of 12 turns an unreachable button into a failed check instead of an endless
        // loop.
        for (int i = 0; i < 12 && focusName() != name; ++i)
            key(k);
        return focusName() == name;
    };
    key("Down");
    EXPECT_EQ(focusName(), "ButtonPlay") << "the first key picks the first button";
    EXPECT_TRUE(ui("FocusFrame")->activeSelf());
    key("Down");
    EXPECT_EQ(focusName(), "ButtonLevels");
    key("Enter");
    ASSERT_EQ(screen(), "levels");
    // Only open levels take the focus.
    std::vector<std::string> seen;
    // Pushes against the edges and towards the locked buttons in all four directions, noting the
    // focus after each key so that a brief stop on a locked level is caught too.
    for (const char* k : {"Down", "Right", "Right", "Right", "Down", "Left", "Up", "Up", "Right"}) {
        key(k);
        seen.push_back(focusName());
    }
    for (const std::string& name : seen)
        for (int n = 3; n <= 15; ++n)
            EXPECT_NE(name, "ButtonLevel" + std::to_string(n));
    key("Escape");
    ASSERT_EQ(screen(), "main");
    // Store, showroom and settings, each entered with Enter and left with Escape.
    const std::pair<const char*, const char*> entries[] = {
        {"ButtonStore", "store"}, {"ButtonPlay", "showroom"}, {"ButtonSettings", "settings"}};
    for (const auto& [name, expected] : entries) {
        // On a screen without a focus this first key picks ButtonPlay, so for the showroom walkTo
        // finds its target at once and the direction "Up" is not used.
        key("Down");
        if (std::string(name) == "ButtonSettings") {
            // Below the column sits the row of small buttons; Settings is the first of it.
            ASSERT_TRUE(walkTo("Down", "ButtonAbout")) << focusName();
            ASSERT_TRUE(walkTo("Left", name)) << focusName();
        } else {
            ASSERT_TRUE(walkTo(std::string(name) == "ButtonPlay" ? "Up" : "Down", name)) << focusName();
        }
        key("Enter");
        EXPECT_EQ(screen(), expected);
        key("Escape");
        EXPECT_EQ(screen(), "main") << name;
    }
    // The builder menu slides in from its button and takes the keys while it is open.
    key("Down");
    ASSERT_TRUE(walkTo("Down", "ButtonOpenTrackBuilder"));
    key("Enter");
    // The menu needs time to finish sliding before it is steered; the same wait follows its
    // closing.
    runFor(0.5);
    key("Down");
    EXPECT_EQ(focusName(), "ButtonCreatePlayMode");
    ASSERT_TRUE(walkTo("Down", "ButtonCloseBuilderMenu"));
    key("Enter");
    runFor(0.5);
    // A level starts from the keyboard.
    key("Down");
    ASSERT_TRUE(walkTo("Down", "ButtonLevels"));
    key("Enter");
    key("Down");
    ASSERT_TRUE(walkTo("Right", "ButtonLevel2")) << focusName();
    // Unlike key(), this asks for no further frames after the release, during which the requested
    // level could already replace the menu.
    play("key down Enter\nkey up Enter\n");
    EXPECT_EQ(storedInt("Selected_level"), 2);
}

TEST_F(MainMenuTest, TheDumpShowsWhatEachButtonCalls) {
    openMenu();
    engine::Json dump = engine::SceneIO::dump();
    // Finds the object by its full path and returns the first onClick entry of its first Button. A
    // wrong path, or an object without a Button, gives a null value, which the table check reports
    // with the path.
    auto bindingOf = [&](const std::string& path) -> engine::Json {
        for (const auto& o : dump["objects"])
            if (o["path"] == path)
                for (const auto& c : o["components"])
                    if (c["type"] == "Button") return c["fields"]["onClick"][0];
        return nullptr;
    };
    const std::pair<const char*, const char*> table[] = {
        {"PanelMainScreen/ButtonPlay", "playButton"},
        {"PanelMainScreen/ButtonLevels", "LoadLevelselection"},
        {"PanelMainScreen/ButtonStore", "LoadStore"},
        {"PanelMainScreen/ButtonSettings", "settingsDialoug"},
        {"PanelMainScreen/ButtonAbout", "aboutUsDialoug"},
        {"PanelMainScreen/ButtonRate", "rateUSButton"},
        {"PanelMainScreen/ButtonMoreGames", "moreAppsButton"},
        {"PanelMainScreen/ButtonFacebook", "visitFacebook"},
        {"PanelMainScreen/ButtonTwitter", "visitTwitter"},
        {"PanelMainScreen/ButtonCommunity", "visitGooglePlus"},
        {"PanelMainScreen/ButtonYoutube", "visitYoutube"},
        {"PanelMainScreen/ButtonPrivacy", "privacyPolicy"},
        {"LevelSelection/ButtonBack", "backButton"},
        {"LevelSelection/ButtonWatchVideo", "watchVideo"},
        {"StoreScreen/ButtonBack", "backButton"},
        {"ShowroomUI/ButtonRight", "Right_pressed"},
        {"ShowroomUI/ButtonLeft", "Left_pressed"},
        {"ShowroomUI/InfoCard/ButtonUnlock", "unlockTrain"},
        {"StoreScreen/OfferVideo/ButtonWatchVideoStore", "watchVideo"},
        {"SettingsDialog/Panel/Quality/ButtonHigh", "changeQuality_Settings"},
    };
    for (const auto& [path, op] : table) {
        engine::Json b = bindingOf(kCanvas + std::string(path));
        ASSERT_FALSE(b.is_null()) << path;
        EXPECT_EQ(b["operation"], op) << path;
    }
    // The level buttons share one operation and differ only in the argument, so a button wired to
    // its neighbour's number shows up here.
    for (int n = 1; n <= 15; ++n) {
        engine::Json b = bindingOf(kCanvas + std::string(kLevels) + std::to_string(n));
        EXPECT_EQ(b["operation"], "PlayLevel");
        EXPECT_EQ(b["argument"], n) << "level button " << n;
    }
    // The arguments are the choices 1 and 3 that changeQuality_Settings takes, not the engine's
    // quality levels 1 and 5.
    EXPECT_EQ(bindingOf(kCanvas + std::string("SettingsDialog/Panel/Quality/ButtonLow"))["argument"], 1);
    EXPECT_EQ(bindingOf(kCanvas + std::string("SettingsDialog/Panel/Quality/ButtonHigh"))["argument"], 3);
}

TEST_F(MainMenuTest, OneWalletLivesAcrossSceneLoadsAndALaterCopyGoes) {
    openMenu();
    MyStoreHandler* first = wallet();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Engine::get().loadSceneNow(fixture("Next.json").string()));
    frame();
    // Compares addresses: the same object must have lived through the load, not an equal one made
    // by the new scene.
    EXPECT_EQ(wallet(), first);
    // Loading the menu again brings in the scene's own wallet beside the surviving one. The two
    // frames below give that copy time to go before the wallets are counted.
    ASSERT_TRUE(Engine::get().loadSceneNow("MainMenu"));
    frame();
    frame();
    EXPECT_EQ(wallet(), first);
    EXPECT_EQ(GameObject::findObjectsOfType<MyStoreHandler>().size(), 1u);
    // The copy that went pays nothing: one video, one reward.
    AdsUtility::initialize(true);
    runFor(2.5);
    const int before = first->getTotalCoins();
    // Raised directly, without showing an ad. The store screen is closed and its button pays
    // nothing, so the total must grow by exactly one videoReward.
    AdsUtility::onRewardedVideoAdShownEvent.raise();
    EXPECT_EQ(first->getTotalCoins(), before + first->videoReward);
}

TEST_F(MainMenuTest, TheMenuHandsItsLoadingScreenHintSettingToTheCareerThroughTheStore) {
    const auto& key = Menus_Script_Handler::kLoadingScreenHintsKey;
    // Starting from 0 makes the 1 below proof that the menu wrote it, not a value already there or
    // a default.
    key.set(0); // as an earlier menu without hints left it
    openMenu();
    EXPECT_EQ(key.get(), 1) << "the shipped menu shows hints";
    engine::Engine::get().reset();
    // The key holds 1 from the shipped menu, so false and then true change it on each pass and
    // neither result can be a leftover.
    for (const bool on : {false, true}) {
        GameObject* go = GameObject::create("AnotherMenu");
        // Kept inactive while the component is added, so that enableHints_loadingScreen is set
        // before the menu starts. Activating it afterwards is what writes the key.
        go->setActive(false);
        go->addComponent<Menus_Script_Handler>()->enableHints_loadingScreen = on;
        go->setActive(true);
        EXPECT_EQ(key.get(), on ? 1 : 0);
        engine::destroy(go);
        // Lets the destroyed menu go before the next pass creates another.
        frame();
    }
}
