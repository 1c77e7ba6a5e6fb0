// The level controller, played through the gameplay scene.
#include "CareerFixture.h"
#include "career/UnderGroundDetection.h"
#include "engine/render/Render.h"
#include "rail/pathNodes.h"

#include <algorithm>

using namespace career_test;
using engine::GameObject;

namespace {

class LevelController : public CareerTest {
  protected:
    // Reads the number from the text on the screen, so the tests see what the player sees.
    // std::stoi throws when the text does not start with a number, as with the placeholder that
    // textOf returns for a missing object, and the test then fails.
    int shownSpeed() { return std::stoi(textOf("GameplayCanvas/gp_3/Readouts/TextSpeed")); }
};

} // namespace

TEST_F(LevelController, SpeedDisplayNeverPassesTheLocomotivesCap) {
    struct Case {
        int level, train;
        float maxSpeed;
        int cap;
    };
    // The cap shown is ten times the locomotive's top speed, so 7 gives 70. Locomotive 0 is listed
    // twice because level 1 holds it to 7, while level 3 lets it reach 10.
    const Case cases[] = {{1, 0, 7, 70}, {3, 0, 10, 100}, {11, 1, 15, 150}, {6, 2, 20, 200}, {7, 3, 25, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", locomotive " + std::to_string(c.train));
        play(c.level, c.train);
        EXPECT_FLOAT_EQ(gsh()->train_MaxSpeed, c.maxSpeed);
        boardAndClose();
        hud()->setSliderValue(1.0f);
        int highest = 0;
        float fastest = 0.0f;
        // Full throttle until well past the overshoot of the last step.
        const double until = engine::Engine::get().time() + 45.0;
        while (engine::Engine::get().time() < until) {
            frame();
            // Sampled after every frame, so an excess that shows for a single frame is caught as
            // well.
            highest = std::max(highest, shownSpeed());
            fastest = std::max(fastest, walker()->speed);
        }
        // Equality checks both sides: a lower value means the cap was not reached, a higher one
        // that the display passed it.
        EXPECT_EQ(highest, c.cap) << "reaches the cap and never shows more";
        // Shows that the display is really being limited. In level 3 the walker goes beyond 10
        // while the text stops at 100; without the overshoot the check above would prove little.
        EXPECT_GT(fastest, c.maxSpeed) << "the speed fraction overshoots 1 by a step, the display does not";
    }
}

TEST_F(LevelController, LocomotiveTableSetsTheHudFactorAndTheBrakeRelease) {
    // Indexed by locomotive number. The same value must reach both the HUD's slider factor and the
    // controller's breakingFactor, so a change to one locomotive has to keep the two equal.
    const float factors[] = {0.1f, 0.035f, 0.045f, 0.05f};
    for (int train = 0; train < 4; ++train) {
        play(3, train);
        EXPECT_FLOAT_EQ(hud()->slidingIncreaingDecresingFactor, factors[train]);
        EXPECT_FLOAT_EQ(gsh()->breakingFactor, factors[train]);
        // rfind with position 0 only matches at the start of the name, so this is a "begins with"
        // test.
        EXPECT_EQ(gsh()->player->name().rfind("train", 0), 0u) << "the locomotive template is the player";
    }
}

TEST_F(LevelController, AnUnknownLocomotiveShowsNoSpeedAndHasNoHeadlight) {
    // Locomotives 0 to 3 have entries of their own; 7 lies outside them. The level must still load
    // and its calls must do nothing harmful.
    play(3, 7);
    const std::string before = textOf("GameplayCanvas/gp_3/Readouts/TextSpeed");
    gsh()->displaySpeed(5.0f);
    EXPECT_EQ(textOf("GameplayCanvas/gp_3/Readouts/TextSpeed"), before);
    EXPECT_EQ(gsh()->headlightObject(), nullptr);
    gsh()->lightEnableDisable(); // only the picture changes
    EXPECT_TRUE(gsh()->lightEnable);
}

TEST_F(LevelController, StartSetsThePathBeforeTheLocomotiveAndArmsTheTimerStopped) {
    play(6, 1);
    auto* w = walker();
    ASSERT_NE(w, nullptr);
    // Both sides must be the same path object. If pathN were set after the walker came to life,
    // the walker would have started without it.
    EXPECT_EQ(w->tmpPN.get(), gsh()->pathN.get())
        << "the walker took the level's start path while it was created";
    EXPECT_EQ(w->currentPathNode, gsh()->pathN->idx);
    EXPECT_EQ(w->allLocomotorVagonsList.size(), 2u) << "the wagons of the template are claimed";
    // The time table counts from zero, so level 6 is entry 5. totalLevels below is indexed by the
    // level number itself and leaves entry 0 empty. Mixing the two up shifts everything by one
    // level.
    EXPECT_FLOAT_EQ(timer()->TimerVal, gsh()->totalTime_Aloted[5]);
    EXPECT_TRUE(timer()->initalized);
    // The clock already holds its full time but does not count; closing the doors at the first
    // station starts it.
    EXPECT_TRUE(timer()->Stop);
    EXPECT_EQ(ProgressKeys::ChartBoastPart.get(), 1);
    EXPECT_TRUE(gsh()->totalLevels[6]->activeSelf());
    for (int n = 1; n <= 15; ++n)
        EXPECT_EQ(gsh()->totalLevels[static_cast<size_t>(n)]->activeSelf(), n == 6) << n;
    EXPECT_FALSE(gsh()->totalLevels[0]) << "entry 0 holds no level";
}

TEST_F(LevelController, StartLogsTheLevelsDesignEvent) {
    for (int level : {12, 3}) {
        // Created before play(), because the event is logged while the scene loads. Each level
        // gets a capture of its own, so the counts do not mix.
        engine::LogCapture log;
        play(level);
        EXPECT_EQ(log.count("Analytics: User_Started_" + std::to_string(level)), 1);
    }
}

TEST_F(LevelController, SkyLightAndTunnelMarkersFollowTheLevelTable) {
    struct Case {
        int level;
        int sky; // 0: the scene's own
        float intensity;
        const char* underGround; // marker set true, nullptr: none
        const char* overGround;
    };
    const Case cases[] = {
        {1, 0, 1.1f, "caveEndingSideEntrance_Tunnel", "caveStartingSideEntrance_Tunnel"},
        {3, 0, 1.1f, "caveEnding", "caveEntrance"},
        {4, 0, 1.1f, "caveEndingSideEntrance_Subway", "caveStartingSideEntrance_Subway"},
        {5, 0, 1.1f, nullptr, nullptr},
        {6, 1, 1.1f, "caveEndingSideEntrance_Tunnel", "caveStartingSideEntrance_Tunnel"},
        {9, 2, 0.75f, "caveEndingSideEntrance_Tunnel", "caveStartingSideEntrance_Tunnel"},
        {10, 3, 0.5f, "caveEnding", "caveEntrance"},
        {14, 0, 1.1f, "caveEndingSideEntrance_Tunnel", "caveStartingSideEntrance_Tunnel"},
        {15, 0, 1.1f, "caveEnding", "caveEntrance"},
    };
    const char* markers[] = {"caveEntrance",
                             "caveEnding",
                             "caveEndingSideEntrance_Subway",
                             "caveStartingSideEntrance_Subway",
                             "caveStartingSideEntrance_Tunnel",
                             "caveEndingSideEntrance_Tunnel"};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // The render settings are shared and not part of one scene. Without the reset, a sky left
        // by the level before could pass for this level's own.
        engine::RenderSettings::reset();
        play(c.level);
        frame();
        auto sceneSky = engine::RenderSettings::skybox();
        // Entry 0 only fills the place of "the scene's own sky", so that the table's sky numbers 1
        // to 3 can be used as indices directly.
        const std::shared_ptr<engine::Material> skies[] = {nullptr, gsh()->skyboxMat1, gsh()->skyboxMat2,
                                                           gsh()->skyboxMat3};
        if (c.sky)
            EXPECT_EQ(sceneSky, skies[c.sky]);
        else
            for (int k = 1; k <= 3; ++k)
                EXPECT_NE(sceneSky, skies[k]);
        EXPECT_FLOAT_EQ(gsh()->directionLight->getComponent<engine::Light>()->intensity, c.intensity);
        for (const char* m : markers) {
            // The null test has to come first, as comparing a std::string with a null pointer is
            // undefined. In level 5, which names no marker, all six are therefore expected to be
            // false.
            const bool want = c.underGround && std::string(m) == c.underGround;
            EXPECT_EQ(find(m)->getComponent<UnderGroundDetection>()->isGoingUnderGround, want) << m;
        }
    }
}

TEST_F(LevelController, BusLevelShowsTheObjectiveAtOnceAndLevelTwoHidesItForTheReveal) {
    play(5);
    EXPECT_TRUE(gsh()->objective_dailoug->activeSelf()) << "no loading screen in a bus level";
    EXPECT_FALSE(gsh()->loadingScreenObject->activeSelf());
    // The objective texts count from zero, so level 5 reads entry 4.
    EXPECT_EQ(textOf("DialogsCanvas/ObjectiveDialog/Box/Body/Text"), gsh()->objectiveText[4]);

    play(2);
    EXPECT_TRUE(gsh()->objective_dailoug->activeSelf());
    frame(); // before the first frame the reveal starts
    EXPECT_FALSE(gsh()->objective_dailoug->activeSelf());
    EXPECT_TRUE(gsh()->CutScene2->activeSelf());
    EXPECT_FALSE(gsh()->gp_4->activeSelf());
    // The reveal lasts 15 seconds. This check falls just before its end, and the next one, 0.3 s
    // later, just after it.
    wait(14.8);
    EXPECT_FALSE(gsh()->objective_dailoug->activeSelf());
    wait(0.3);
    EXPECT_TRUE(gsh()->objective_dailoug->activeSelf());
    EXPECT_FALSE(gsh()->CutScene2->activeSelf());
    EXPECT_TRUE(gsh()->gp_4->activeSelf());
    EXPECT_TRUE(gsh()->Bus->activeSelf());
    // OK shows the maps and the bus controls' help.
    click("DialogsCanvas/ObjectiveDialog/Box/ButtonOk");
    frame();
    EXPECT_TRUE(gsh()->Map2->activeInHierarchy());
    EXPECT_TRUE(gsh()->Controller->activeInHierarchy());
}

TEST_F(LevelController, TrainLevelShowsLoadingThenObjectiveAndHidesTheControls) {
    play(3);
    frame();
    EXPECT_TRUE(shown("DialogsCanvas/LoadingScreen"));
    EXPECT_FALSE(gsh()->objective_dailoug->activeSelf());
    // With the first frame this is still short of 4 seconds; the 0.2 s that follow take it past
    // them.
    wait(3.9);
    EXPECT_TRUE(shown("DialogsCanvas/LoadingScreen")) << "the loading screen stays 4 seconds";
    wait(0.2);
    EXPECT_FALSE(shown("DialogsCanvas/LoadingScreen"));
    EXPECT_TRUE(gsh()->objective_dailoug->activeSelf());
    // The list holds pointers to the controller's members, which is why each is dereferenced once
    // before its object is reached.
    for (auto* g : {&gsh()->gp_1, &gsh()->gp_2, &gsh()->gp_3, &gsh()->gp_4})
        EXPECT_FALSE((*g)->activeSelf());
    EXPECT_FLOAT_EQ(hud()->slidingIncreaingDecresingFactorForBreak, gsh()->breakingFactor)
        << "hiding the controls released the brake";
}

TEST_F(LevelController, PauseFreezesGameTimeAfterHalfASecondButNeverStopsIt) {
    play(3);
    boardAndClose();
    // Started after boarding, so only what this one pause logs is counted.
    engine::LogCapture log;
    gsh()->pause_game_play();
    EXPECT_TRUE(gsh()->pause_dailoug->activeSelf());
    EXPECT_TRUE(timer()->Stop);
    EXPECT_FALSE(gsh()->playerSound()->enabled());
    // The freeze is due at 0.5 s, so it is looked at from both sides: 0.45 s and 0.55 s.
    wait(0.45);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    wait(0.1);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0000001f);
    // Game time creeps, the buttons still answer.
    const double t0 = engine::Engine::get().time();
    // Sixty frames are one second of real time, which at a scale of 0.0000001 moves game time by
    // about 0.0000001 s. That is above zero and far below the limit of 1e-5.
    for (int i = 0; i < 60; ++i)
        frame();
    EXPECT_GT(engine::Engine::get().time(), t0);
    EXPECT_LT(engine::Engine::get().time() - t0, 1e-5);
    // The click has to work while game time is all but standing still, or the player could not
    // leave the pause.
    click("DialogsCanvas/PauseDialog/Box/ButtonResume");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(gsh()->pause_dailoug->activeSelf());
    EXPECT_FALSE(timer()->Stop);
    EXPECT_TRUE(gsh()->playerSound()->enabled()) << "the locomotive's sound comes back";
    EXPECT_EQ(log.count("Pause Interstitial"), 1);
}

// The level chosen in the menu starts under the menu's interstitial; a pause brings its own. While an ad
// covers the window the level waits; headless, where nothing is drawn, it runs on.
TEST_F(LevelController, AnAdOverTheWindowHoldsTheLevelUntilTheAdIsClosed) {
    play(3);
    // The hold applies only when the window is drawn, so the test switches drawing on. TearDown
    // sets headless again even if an assertion ends the test early.
    engine::Engine::get().headless = false;
    AdsUtility::showAd(5);
    frame();
    EXPECT_TRUE(gsh()->heldForAd());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), Gameplay_Script_Handler::kFrozenTimeScale);
    // Six seconds are longer than the loading screen's four, so finding it still up shows that its
    // wait runs on the held game time.
    engine::Engine::get().runFor(6.0);
    EXPECT_TRUE(shown("DialogsCanvas/LoadingScreen")) << "the loading screen waits behind the ad";
    AdsUtility::closeInterstitial();
    frame();
    EXPECT_FALSE(gsh()->heldForAd());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    // Hardly any game time passed under the ad, so nearly the whole 4 seconds of loading are still
    // to come.
    wait(4.05);
    EXPECT_TRUE(gsh()->objective_dailoug->activeSelf()) << "the level goes on once the ad is closed";

    // A resume pressed under the ad (a key, say) does not let the level run on behind it.
    gsh()->pause_game_play();
    // The pause shows an interstitial itself, and one frame later the controller has noticed it
    // and holds the level.
    frame();
    EXPECT_TRUE(gsh()->heldForAd());
    gsh()->resume_game_play();
    frame();
    // Two reasons can freeze the level, the pause and the ad. Resuming removes only the first, so
    // the scale must stay at the frozen value.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), Gameplay_Script_Handler::kFrozenTimeScale);
    // Closed under the pause dialog, the ad leaves the level frozen there, with no freeze still to come.
    gsh()->pause_game_play();
    // Outlasts the half second between the pause and its freeze, so a freeze still waiting would
    // have to be settled by now.
    engine::Engine::get().runFor(1.0);
    AdsUtility::closeInterstitial();
    frame();
    EXPECT_TRUE(gsh()->pause_dailoug->activeSelf());
    EXPECT_FALSE(gsh()->pausePending());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), Gameplay_Script_Handler::kFrozenTimeScale);
    // Now neither the ad nor the pause holds the level, so the time scale goes back to 1.
    click("DialogsCanvas/PauseDialog/Box/ButtonResume");
    frame();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);

    engine::Engine::get().headless = true;
    AdsUtility::showAd(5);
    frame();
    EXPECT_FALSE(gsh()->heldForAd());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "headless runs drive on";
}

TEST_F(LevelController, ResumeInsideTheHalfSecondCancelsTheFreeze) {
    play(3);
    boardAndClose();
    gsh()->pause_game_play();
    // Still inside the half second, so the freeze is pending and not yet in force when the resume
    // arrives.
    wait(0.2);
    gsh()->resume_game_play();
    EXPECT_FALSE(gsh()->pausePending());
    // Runs past the moment at which the freeze was due. If resuming did not cancel it, the game
    // would stop here with no dialog to start it again.
    wait(1.0);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "the game does not freeze with the dialog closed";
}

TEST_F(LevelController, PauseAndResumeBeforeBoardingStartTheCountDown) {
    play(3);
    // Past the loading screen, with the objective up and the doors not yet used: the timer is
    // armed but stopped.
    wait(5);
    const float before = timer()->TimerVal;
    EXPECT_TRUE(timer()->Stop);
    gsh()->pause_game_play();
    wait(0.6);
    // Resuming clears the timer's Stop flag whatever had set it, so a clock that was stopped
    // before the pause runs after it.
    gsh()->resume_game_play();
    // Waits for the first tick, so the checks do not depend on where in its second the timer
    // stood. That tick takes one from the value, and the 3.05 s below bring three more, four in
    // all.
    syncTick();
    EXPECT_FLOAT_EQ(timer()->TimerVal, before - 1.0f) << "the count-down runs before the doors have closed";
    wait(3.05);
    EXPECT_FLOAT_EQ(timer()->TimerVal, before - 4.0f);
}

TEST_F(LevelController, BackKeyPausesAgainWhileADialogIsOpen) {
    play(3);
    boardAndClose();
    engine::LogCapture log;
    tap(engine::Key::Escape);
    EXPECT_TRUE(gsh()->pause_dailoug->activeSelf());
    // Once the freeze sets in, game time cannot reach the full second, so wait() ends at its
    // real-time limit, 2 seconds in this case. The second press therefore meets a frozen game.
    wait(1.0);
    // Unlike P, which closes the pause dialog again, Escape runs the whole pause once more and
    // leaves the dialog open.
    tap(engine::Key::Escape);
    EXPECT_TRUE(gsh()->pause_dailoug->activeSelf());
    EXPECT_EQ(log.count("Pause Interstitial"), 2) << "the pause ad call is repeated";
    const auto& shownAds = AdsUtility::state().interstitialsShown;
    EXPECT_GE(std::count(shownAds.begin(), shownAds.end(), 3), 1);
    // Over the fail dialog too.
    gsh()->resume_game_play();
    gsh()->level_fail_dailoug();
    EXPECT_TRUE(gsh()->level_fail->activeSelf());
    tap(engine::Key::Escape);
    EXPECT_TRUE(gsh()->pause_dailoug->activeSelf());
    EXPECT_EQ(log.count("Pause Interstitial"), 3);
}

TEST_F(LevelController, CameraButtonCyclesTheLocomotivesCamerasAndReturnsToTheMainOne) {
    play(3, 2);
    std::vector<GameObject*> slots;
    for (auto& s : gsh()->totalPlayer_Cameras)
        slots.push_back(s.get());
    // Asserted before anything else, since the loops below index slots 0 to 4 directly.
    ASSERT_EQ(slots.size(), 5u);
    for (GameObject* s : slots)
        ASSERT_NE(s, nullptr);
    EXPECT_TRUE(slots[0]->compareTag("MainCamera"));
    // Five slots, so the fifth press returns to slot 0 and the sixth begins the round again.
    const int expected[] = {1, 2, 3, 4, 0, 1};
    for (int want : expected) {
        gsh()->changeCamera_Angles();
        EXPECT_EQ(gsh()->currentCameras, want);
        // Exactly one camera may be active after each press: the slot that currentCameras names.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(slots[static_cast<size_t>(i)]->activeSelf(), i == want) << "slot " << i;
    }
}

TEST_F(LevelController, CameraButtonInABusLevelKeepsTheMainCamera) {
    play(9);
    GameObject* main = gsh()->totalPlayer_Cameras[0].get();
    ASSERT_NE(main, nullptr);
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(gsh()->totalPlayer_Cameras[static_cast<size_t>(i)]);
    // Six presses are more than there are slots, so a full round is covered. The index must stay
    // at 0 throughout: stepping onto an empty slot would turn the main camera off and leave
    // nothing to draw with.
    for (int press = 0; press < 6; ++press) {
        gsh()->changeCamera_Angles();
        EXPECT_TRUE(main->activeSelf()) << "press " << press;
        EXPECT_EQ(gsh()->currentCameras, 0);
        EXPECT_NE(engine::Camera::main(), nullptr);
    }
}

TEST_F(LevelController, HeadlightFollowsTheIndexRuleOfEachLocomotive) {
    for (int train = 0; train < 4; ++train) {
        SCOPED_TRACE("locomotive " + std::to_string(train));
        play(3, train);
        GameObject* lamp = gsh()->headlightObject();
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->name(), "Headlight");
        EXPECT_FALSE(lamp->activeSelf());
        auto* img = gsh()->lightButton->getComponent<engine::Image>();
        // The button changes the lamp and its own picture together: lightMode[0] goes with the
        // light on, lightMode[1] with it off. The lamp begins switched off, so an odd number of
        // presses leaves it on.
        gsh()->lightEnableDisable();
        EXPECT_TRUE(lamp->activeSelf()) << "the first press turns the light on";
        EXPECT_EQ(img->sprite, gsh()->lightMode[0]);
        gsh()->lightEnableDisable();
        EXPECT_FALSE(lamp->activeSelf());
        EXPECT_EQ(img->sprite, gsh()->lightMode[1]);
    }
}

TEST_F(LevelController, HornPlaysWhileHeldAndOnceASecondAfterTheFirstAcceleration) {
    play(3);
    boardAndClose();
    auto* horn = gsh()->getComponent<engine::AudioSource>();
    EXPECT_FALSE(horn->isPlaying());
    // The first move of the slider away from zero starts a one-second delay. The horn must be
    // silent at 0.9 s and sounding at 1.1 s.
    hud()->setSliderValue(0.3f);
    wait(0.9);
    EXPECT_FALSE(horn->isPlaying());
    wait(0.2);
    EXPECT_TRUE(horn->isPlaying());
    EXPECT_TRUE(gsh()->trainStarted);
    gsh()->playHorn_SoundUp();
    EXPECT_FALSE(horn->isPlaying());
    // Goes back to rest and accelerates again, as a stop at a station would. The 2 seconds
    // afterwards are longer than the horn's delay, so a second automatic horn would be heard.
    hud()->setSliderValue(0.0f);
    wait(0.5);
    hud()->setSliderValue(0.8f);
    wait(2.0);
    EXPECT_FALSE(horn->isPlaying()) << "the slider sounds the horn once per level";
    // The once-only rule holds for the slider alone; the horn button still works.
    gsh()->playHorn_Sound();
    EXPECT_TRUE(horn->isPlaying());
}

TEST_F(LevelController, RestartReloadsTheLevelAndHomeGoesToTheMenu) {
    play(3);
    boardAndClose();
    gsh()->pause_game_play();
    // Long enough for the freeze to set in, so Restart is pressed in a frozen game. The time scale
    // does not belong to the scene, and the reloaded level would crawl if it were not put back to
    // 1.
    wait(0.6);
    click("DialogsCanvas/PauseDialog/Box/ButtonRestart");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    // The reload is complete after this frame. gsh() has to be asked again then, because the old
    // controller went with its scene.
    frame();
    ASSERT_NE(gsh(), nullptr);
    EXPECT_EQ(engine::Engine::get().activeScene().name(), "Level1");
    EXPECT_TRUE(timer()->Stop) << "a fresh controller with the timer armed again";
    EXPECT_FALSE(gsh()->trainStarted);
    // The Home button sits on the pause dialog, which the reloaded level starts without.
    gsh()->pause_game_play();
    wait(0.6);
    click("DialogsCanvas/PauseDialog/Box/ButtonHome");
    frame();
    EXPECT_EQ(engine::Engine::get().activeScene().buildIndex(), 1);
    EXPECT_EQ(engine::Engine::get().activeScene().name(), "MainMenu");
}

TEST_F(LevelController, DoorsOpenAndCloseAtTheFirstStationThenTheControlsAndTimerStart) {
    struct Case {
        int level;
        float d;
    };
    // d is the level's door wait. The button stays hidden for twice that long, 4 s in level 3 and
    // 8 s in level 6, and is checked 0.1 s before and after that point.
    for (const Case& c : {Case{3, 2.0f}, Case{6, 4.0f}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        play(c.level);
        wait(4.05);
        click("DialogsCanvas/ObjectiveDialog/Box/ButtonOk");
        EXPECT_FALSE(shown("GameplayCanvas/ButtonOpenDoor")) << "not before the opening animation ends";
        wait(2.1);
        ASSERT_TRUE(shown("GameplayCanvas/ButtonOpenDoor"));
        click("GameplayCanvas/ButtonOpenDoor");
        EXPECT_FALSE(shown("GameplayCanvas/ButtonOpenDoor")) << "hidden while the doors open";
        wait(2 * c.d - 0.1);
        EXPECT_FALSE(shown("GameplayCanvas/ButtonOpenDoor"));
        wait(0.2);
        EXPECT_TRUE(shown("GameplayCanvas/ButtonOpenDoor"));
        // Read before the doors close, to compare with the value once the controls are shown.
        const float armed = timer()->TimerVal;
        click("GameplayCanvas/ButtonOpenDoor");
        wait(1.05);
        EXPECT_TRUE(shown("GameplayCanvas/gp_3"));
        EXPECT_FALSE(gsh()->totalLevels[static_cast<size_t>(c.level)]->transform().child(1)->activeSelf());
        EXPECT_FALSE(timer()->Stop);
        EXPECT_FLOAT_EQ(timer()->TimerVal, armed) << "no second was lost while boarding";
        // The timer goes down in steps of one second, so two seconds hold at least one tick.
        wait(2.0);
        EXPECT_LT(timer()->TimerVal, armed);
    }
}

TEST_F(LevelController, TimerAtExactlyZeroFailsTheLevelOnce) {
    play(3);
    boardAndClose();
    engine::LogCapture log;
    syncTick();
    // Set right after a tick, so the next ones fall at 1 s and 2 s. At 1.05 s the value is 1 and
    // the level goes on; at 2.05 s it is 0 and the level fails.
    timer()->TimerVal = 2.0f;
    wait(1.05);
    EXPECT_FALSE(gsh()->level_fail->activeSelf());
    wait(1.0);
    EXPECT_TRUE(gsh()->level_fail->activeSelf());
    EXPECT_TRUE(gsh()->level_complete_or_fail_event);
    EXPECT_TRUE(timer()->Stop);
    // Three more seconds would give three more ticks. The value must stay at 0 and the failure
    // must not be logged a second time.
    wait(3.0);
    EXPECT_FLOAT_EQ(timer()->TimerVal, 0.0f);
    EXPECT_EQ(log.count("Analytics: User_Failed_3"), 1);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "the time scale stays at 1 after a failure";
}
