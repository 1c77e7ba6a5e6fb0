// The career played from the main menu and back, as a player goes: the menu stores the level and loads the
// gameplay scene, and each way home from it (pause, the fail dialog, the last level's next button, the
// new-locomotive offer) hands the player back to the menu through the store.
#include "StationsFixture.h"
#include "app/ServiceHooks.h"
#include "career/CalculateMileage.h"
#include "menus/Menus_Script_Handler.h"
#include "menus/TrainSelectionScript.h"

using namespace career_test;

namespace {

enum class Way { PauseHome, FailHome, LastLevelNext, UnlockNow };

class MenuRoundTrip : public StationsTest {
  protected:
    void SetUp() override {
        StationsTest::SetUp();
        connectMenusToServices();
        engine::Engine::get().setBuildList({"Splash", "MainMenu", "Level1"});
    }
    Menus_Script_Handler* menu() { return Menus_Script_Handler::msh.get(); }
    TrainSelectionScript* showroom() {
        return menu()->TrainSelectionstuff[1]->getComponent<TrainSelectionScript>();
    }
    /// Lets a scene load asked for by a button take effect.
    void settle() {
        for (int i = 0; i < 3; ++i)
            frame();
    }
    void endLevel(float mileage) {
        gsh()->player->getComponent<CalculateMileage>()->mileageCalculated = mileage;
        gsh()->level_complete_test = true;
        wait(6.0); // the dialog opens 2 s after the end and counts up
    }
    void leaveBy(Way way) {
        switch (way) {
        case Way::PauseHome:
            wait(5.0);
            tap(engine::Key::P);
            wait(1.0);
            click("DialogsCanvas/PauseDialog/Box/ButtonHome");
            break;
        case Way::FailHome:
            wait(5.0);
            gsh()->level_fail_dailoug();
            wait(1.0);
            click("DialogsCanvas/LevelFailDialog/Box/ButtonHome");
            break;
        case Way::LastLevelNext:
            endLevel(4000.0f);
            click("DialogsCanvas/LevelCompleteDialog/Box/ButtonNext");
            break;
        case Way::UnlockNow:
            endLevel(100.0f);
            click("DialogsCanvas/LevelCompleteDialog/Box/ButtonNewTrain");
            click("DialogsCanvas/NewTrainDialog/Box/ButtonUnlockNow");
            break;
        }
    }
};

} // namespace

TEST_F(MenuRoundTrip, EveryWayHomeFromALevelLandsOnTheRightMenuScreenWithTheCountersUpToDate) {
    struct Case {
        const char* name;
        Way way;
        int level;
        const char* screen;  // what the menu opens on
        int showroomStepsTo; // the locomotive shown 2.5 s later
        int turnsAtStart;    // main-menu interstitial turns taken as the menu opens
    };
    const Case cases[] = {
        // Starting a level leaves a turn pending; the last level's next button takes it back.
        {"pause, then home", Way::PauseHome, 1, "main", 0, 1},
        {"the fail dialog's home", Way::FailHome, 1, "main", 0, 1},
        {"the last level's next button", Way::LastLevelNext, 15, "showroom", 0, 0},
        {"the new-locomotive offer", Way::UnlockNow, 6, "showroom", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine::Engine::get().loadSceneNow("MainMenu"));
        wait(2.5);
        ASSERT_EQ(menu()->openScreen(), "main");
        // The level chosen in the menu (opened for this run, as completing the ones before would).
        ProgressKeys::unlockLevel.set(15);
        menu()->LoadLevelselection();
        const std::string button =
            "MainMenuCanvas/LevelSelection/Levels/ButtonLevel" + std::to_string(c.level);
        click(button);
        settle();
        ASSERT_NE(gsh(), nullptr);
        ASSERT_EQ(gsh()->selectedLevel_Prefs, c.level);

        engine::LogCapture log;
        leaveBy(c.way);
        settle();
        ASSERT_EQ(engine::Engine::get().activeScene().name(), "MainMenu");
        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(menu()->openScreen(), c.screen);
        EXPECT_FALSE(ProgressKeys::Coming_From_GP.isYes()) << "the hand-over is used up";
        EXPECT_EQ(log.count("ConsoliBrumeUtills.showAd = 1"), c.turnsAtStart);
        // A hand-over to the showroom leaves a turn for the way back to the main screen.
        const bool handedOver = c.screen != std::string("main");
        EXPECT_EQ(ProgressKeys::ChartBoastPart.get(), handedOver ? 1 : 0);
        wait(2.5);
        EXPECT_EQ(showroom()->CurrentTrainNumber, c.showroomStepsTo);
        EXPECT_EQ(ProgressKeys::unlockIt.get(), c.showroomStepsTo > 0 ? 2 : 0);
        // The counters show what the level paid, once the coin counter of the screen in front has rolled.
        const std::string coins = c.screen == std::string("main")
                                      ? "MainMenuCanvas/PanelMainScreen/CoinCounter/TextTotalCoins"
                                      : "MainMenuCanvas/ShowroomUI/CoinCounter/TextTotalCoinsTss";
        EXPECT_EQ(textOf(coins), std::to_string(wallet()->getTotalCoins()));
        EXPECT_EQ(textOf("MainMenuCanvas/PanelMainScreen/MileageCounter/TextTotalMileage"),
                  std::to_string(ProgressKeys::totalMillage_Train.get()));
        menu()->backButton();
        EXPECT_EQ(menu()->openScreen(), "main");
        EXPECT_EQ(log.count("ConsoliBrumeUtills.showAd = 1"), c.turnsAtStart + (handedOver ? 1 : 0));
        EXPECT_EQ(ProgressKeys::ChartBoastPart.get(), 0);
    }
}
