// The end of a level through the gameplay scene: the complete dialog's rewards and count-ups, unlocking,
// the rate and new-locomotive dialogs, the next-level button, crashes and the fail dialog.
#include "StationsFixture.h"
#include "career/CalculateMileage.h"
#include "career/TimeScript.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

#include <algorithm>

using namespace career_test;
using engine::GameObject;

namespace {

// Counts what the level asks of the device, and opens nothing.
struct Device : engine::ApplicationBackend {
    // The counters live in the test fixture and are reached through pointers, because Application
    // takes over this object and the tests read the results without asking for it back. They must
    // outlive the installed backend.
    int* vibrations;
    std::vector<std::string>* opened;
    Device(int* v, std::vector<std::string>* o) : vibrations(v), opened(o) {}
    // Reports success, so the caller goes on as if the page had opened, while the address is just
    // kept for the test to count.
    bool openURL(const std::string& url) override {
        opened->push_back(url);
        return true;
    }
    void vibrate() override { ++*vibrations; }
};

// Adds to the stations fixture a device that records vibrations and opened addresses, and helpers
// that end a level without driving it. The vibration count grows for the whole test, so a test
// that plays several levels compares differences.
class LevelEnd : public StationsTest {
  protected:
    int vibrations = 0;
    std::vector<std::string> opened;
    void SetUp() override {
        // The base sets up first, so the backend installed after it is the one the test body runs
        // against.
        StationsTest::SetUp();
        engine::Application::setBackend(std::make_unique<Device>(&vibrations, &opened));
    }

    const std::string coinPath = "DialogsCanvas/LevelCompleteDialog/Box/Body/TextCoins/CoinText";
    const std::string reasonPath = "DialogsCanvas/LevelFailDialog/Box/Body/Reason";
    /// True when the fail dialog's reason line says `words`.
    bool failSays(const std::string& words) { return textOf(reasonPath).find(words) != std::string::npos; }
    const std::string milePath = "DialogsCanvas/LevelCompleteDialog/Box/Body/TextMileage/MilageText";

    /// Opens the complete dialog the way the controller's test flag does, on the next frame.
    void complete(float mileage = 0.0f) {
        // The mileage goes in before the flag, since the frame that sees the flag ends the level
        // with the mileage it finds.
        gsh()->player->getComponent<CalculateMileage>()->mileageCalculated = mileage;
        gsh()->level_complete_test = true;
        frame();
    }
    /// The distinct values a text shows over n frames, in order.
    std::vector<std::string> shownOver(const std::string& path, int n) {
        // The list starts with the text on show before the first frame, so n frames can give n + 1
        // entries. Repeats are dropped against the last entry alone: 0, 0, 500, 500 gives {0,
        // 500}, but a text that fell back to 0 would be listed again.
        std::vector<std::string> seen{textOf(path)};
        for (int i = 0; i < n; ++i) {
            frame();
            if (textOf(path) != seen.back()) seen.push_back(textOf(path));
        }
        return seen;
    }
};

} // namespace

// Completes one level per case against a stored unlock number. Level 6 played with 9 unlocked must
// leave 9, so storing the played level plus one without a comparison would fail here.
TEST_F(LevelEnd, CompletingPaysTheLevelsRewardUnlocksOnlyFromTheHighestLevelAndCountsUpToTheExactAmount) {
    struct Case {
        int level, unlockedBefore, unlockedAfter;
        std::vector<std::string> counted;
    };
    // Rewards: level 1 300, level 6 500, level 15 1000.
    const Case cases[] = {
        {1, 1, 2, {"0", "300"}},            // 300 is not a step of 500: the paid amount is shown last
        {6, 6, 7, {"0", "500"}},            // a whole step ends on the amount
        {6, 9, 9, {"0", "500"}},            // a level below the highest unlocked unlocks nothing
        {15, 15, 16, {"0", "500", "1000"}}, // the last level stores 16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", unlocked " + std::to_string(c.unlockedBefore));
        ProgressKeys::unlockLevel.set(c.unlockedBefore);
        play(c.level);
        // A fixed balance set once the scene is up makes the sum checkable: level 1 must end on
        // 1234 + 300 = 1534 and level 15 on 2234.
        wallet()->setTotalCoins(1234);
        engine::LogCapture log;
        const int vibratedBefore = vibrations;
        complete();
        EXPECT_TRUE(gsh()->level_complete->activeSelf());
        // Six frames are more than the longest count needs. The whole list is compared, so an
        // overshoot such as 500 on the way to 300 fails as well.
        EXPECT_EQ(shownOver(coinPath, 6), c.counted);
        // Rewards are indexed from zero, so level 1 asks for entry 0.
        const int reward = wallet()->assignCoinsPerLevel(c.level - 1);
        EXPECT_EQ(wallet()->getTotalCoins(), 1234 + reward);
        EXPECT_EQ(gsh()->coinsEarned, reward);
        EXPECT_EQ(ProgressKeys::unlockLevel.get(), c.unlockedAfter);
        EXPECT_EQ(log.count("User_Completed_" + std::to_string(c.level)), 1);
        EXPECT_EQ(vibrations, vibratedBefore + 1);
        EXPECT_TRUE(timer()->Stop);
        EXPECT_FALSE(shown("GameplayCanvas/gp_3"));
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), Gameplay_Script_Handler::kCountedTimeScale)
            << "the finished count-up holds the dialog still";
        // Once per scene: neither dialog opens again, nothing is paid again.
        gsh()->level_complete_dailoug();
        gsh()->level_fail_dailoug();
        EXPECT_EQ(wallet()->getTotalCoins(), 1234 + reward);
        EXPECT_FALSE(gsh()->level_fail->activeSelf());
    }
}

// The order of the runs matters: 150.9 is cut to 150 and earns no bonus, 151.2 becomes 151 and
// takes it, 240 comes after it was paid, and 12 shows that a shorter run replaces the stored 240
// instead of being added or ignored.
TEST_F(LevelEnd, MileageIsTheLastRunsAndItsBonusIsPaidOnceAboveOneHundredAndFifty) {
    struct Run {
        float mileage;
        int stored;
        bool bonus;
    };
    // Level 3 keeps game time running after the count-up, so the mileage count can be watched to its end.
    const Run runs[] = {{150.9f, 150, false}, {151.2f, 151, true}, {240.0f, 240, false}, {12.0f, 12, false}};
    for (const Run& r : runs) {
        SCOPED_TRACE("mileage " + std::to_string(r.mileage));
        // Marks the rating as already asked for; otherwise level 3's first completion would open
        // the rating dialog in place of the complete dialog.
        ProgressKeys::rateDialoug_show.set(1);
        play(3);
        // Taken afresh for each run, so coins left by the run before do not enter the sum.
        const int before = wallet()->getTotalCoins();
        complete(r.mileage);
        const int reward = wallet()->assignCoinsPerLevel(2);
        EXPECT_EQ(ProgressKeys::totalMillage_Train.get(), r.stored);
        EXPECT_EQ(wallet()->getTotalCoins(), before + reward + (r.bonus ? 10000 : 0));
        EXPECT_EQ(gsh()->congratsText->activeSelf(), r.bonus);
        if (r.bonus) {
            EXPECT_EQ(gsh()->coinsEarned, wallet()->getTotalCoins()) << "counts up the whole balance";
        }
        // Tells something for the bonus run alone, where the flag must be set. For the other runs
        // it passes either way, because an earlier run may have left the flag set.
        EXPECT_TRUE(ProgressKeys::trainMillage.isYes() || !r.bonus);
        // Allows 0.02 s for each unit of mileage and a second on top, so 150 gets 4 s and 240 gets
        // 5.8 s for the count to reach its end.
        wait(r.stored * 0.02 + 1.0);
        EXPECT_EQ(textOf(milePath), std::to_string(r.stored));
        EXPECT_EQ(textOf(coinPath), std::to_string(gsh()->coinsEarned));
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "level 3 leaves game time running";
    }
}

// Level 6 holds game time once the coins are counted, and a mileage count that needs game time
// would be held with it. The text must therefore jump to 87, the whole part of 87.6.
TEST_F(LevelEnd, AFrozenDialogShowsTheWholeMileageAtOnce) {
    play(6);
    complete(87.6f);
    // The coin count-up ends in a frame or two and holds game time; the mileage must not stay at 1 or 2.
    wait(0.2);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), Gameplay_Script_Handler::kCountedTimeScale);
    EXPECT_EQ(textOf(milePath), "87");
}

// The rating dialog takes the place of the complete dialog, and Not now brings the latter up. The
// stored rateDialoug_show decides which of the two comes first; the second half plays the level
// again with it set to 1.
TEST_F(LevelEnd, LevelThreesFirstCompletionAsksForARatingAndItsNotNowFreezesLater) {
    play(3);
    complete();
    EXPECT_TRUE(gsh()->rate_us_dialoug->activeSelf());
    EXPECT_FALSE(gsh()->level_complete->activeSelf());
    EXPECT_EQ(ProgressKeys::rateDialoug_show.get(), 1);
    wait(1.0);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    engine::LogCapture log;
    click("DialogsCanvas/RateDialog/Box/ButtonRate");
    EXPECT_EQ(log.count("Rated_from_Gameplay"), 1);
    EXPECT_EQ(opened.size(), 1u) << "the store's rating page";
    EXPECT_TRUE(gsh()->rate_us_dialoug->activeSelf()) << "rating leaves the dialog open";
    click("DialogsCanvas/RateDialog/Box/ButtonNotNow");
    EXPECT_FALSE(gsh()->rate_us_dialoug->activeSelf());
    EXPECT_TRUE(gsh()->level_complete->activeSelf());
    // The two waits bracket the freeze between 1.4 and 1.6 s after Not now. It is checked against
    // kFrozenTimeScale, not the kCountedTimeScale of a finished count-up.
    wait(1.4);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    wait(0.2);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), Gameplay_Script_Handler::kFrozenTimeScale);

    // The second time the complete dialog comes at once and time goes on.
    play(3);
    complete();
    EXPECT_FALSE(gsh()->rate_us_dialoug->activeSelf());
    EXPECT_TRUE(gsh()->level_complete->activeSelf());
    // Two seconds pass the 1.6 s mark by which the first visit had frozen, so a freeze that came
    // again would show.
    wait(2.0);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

// Takes both branches of the next button: from level 6 the gameplay scene is loaded again with
// level 7, from level 15 the menu is loaded and the chosen level stays 15.
TEST_F(LevelEnd, NextPlaysTheFollowingLevelAndAfterTheLastReturnsToTheMenu) {
    engine::Engine::get().setBuildList({"Splash", "MainMenu", "Level1"});
    play(6);
    complete();
    click("DialogsCanvas/LevelCompleteDialog/Box/ButtonNext");
    // The click asks for the load and this frame carries it out; after it gsh() gives the new
    // scene's handler.
    frame();
    ASSERT_NE(gsh(), nullptr);
    EXPECT_EQ(gsh()->selectedLevel_Prefs, 7);
    // totalLevels is indexed by the level number itself, unlike the rewards, which start at zero.
    EXPECT_TRUE(gsh()->totalLevels[7]->activeSelf());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);

    ProgressKeys::Selected_level.set(15);
    ASSERT_TRUE(engine::Engine::get().loadSceneNow("Level1"));
    complete();
    click("DialogsCanvas/LevelCompleteDialog/Box/ButtonNext");
    // The stored hand-over is read before the frame that opens the menu, because the menu uses it
    // up as it starts.
    EXPECT_TRUE(ProgressKeys::Coming_From_GP.isYes());
    EXPECT_EQ(ProgressKeys::ChartBoastPart.get(), 0);
    EXPECT_EQ(ProgressKeys::Selected_level.get(), 15);
    frame();
    EXPECT_EQ(engine::Engine::get().activeScene().name(), "MainMenu");
}

TEST_F(LevelEnd, TheNewLocomotiveOfferHoldsTheCountUpAndUnlockNowHandsOverToTheMenu) {
    engine::Engine::get().setBuildList({"Splash", "MainMenu", "Level1"});
    play(6);
    // The offer is opened before the level ends, so both dialogs are wanted at once and the
    // count-up has to wait for Not now.
    gsh()->newTrainUnlock();
    complete();
    // Half a second is well past the 0.2 s within which level 6's dialog holds game time when no
    // offer is open.
    wait(0.5);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "not frozen while the offer is open";
    click("DialogsCanvas/NewTrainDialog/Box/ButtonNotNowUnlock");
    EXPECT_FALSE(gsh()->unlockNewTrain->activeSelf());
    wait(1.6);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), Gameplay_Script_Handler::kFrozenTimeScale);
    // Pressed while game time is frozen, so the offer has to open without waiting for time to
    // pass.
    click("DialogsCanvas/LevelCompleteDialog/Box/ButtonNewTrain");
    EXPECT_TRUE(gsh()->unlockNewTrain->activeSelf());
    click("DialogsCanvas/NewTrainDialog/Box/ButtonUnlockNow");
    EXPECT_EQ(ProgressKeys::unlockIt.get(), 1);
    EXPECT_EQ(ProgressKeys::ChartBoastPart.get(), 1);
    EXPECT_TRUE(ProgressKeys::Coming_From_GP.isYes());
    EXPECT_TRUE(gsh()->loadingScreenObject->activeSelf());
    frame();
    EXPECT_EQ(engine::Engine::get().activeScene().name(), "MainMenu");
}

// Each crash gives an explosion, but the level gives one dialog, two seconds after the first
// crash. The waits reach about 1.9 s while it must still be closed and 2.2 s when it must be open.
TEST_F(LevelEnd, TwoCrashesExplodeTwiceAndOpenOneFailDialog) {
    play(3);
    boardAndClose();
    GameObject* barrier = pickUp()->endStopper[1].get();
    ASSERT_NE(barrier, nullptr);
    engine::LogCapture log;
    approach(barrier, 30.0f, 3.0f);
    auto explosions = [] {
        int n = 0;
        // Explosions are looked for among the scene's roots. rfind from position 0 is a prefix
        // test, and each match adds 1.
        for (GameObject* r : engine::Engine::get().activeScene().roots())
            n += r->name().rfind("Explosion", 0) == 0;
        return n;
    };
    // The limit keeps a train that misses the barrier from looping for ever; the ASSERT after the
    // loop then reports it.
    const double until = engine::Engine::get().time() + 30.0;
    while (explosions() == 0 && engine::Engine::get().time() < until) {
        cruise(3.0f);
        frame();
    }
    ASSERT_EQ(explosions(), 1);
    EXPECT_FLOAT_EQ(walker()->speed, 0.0f);
    // Each wagon has a SplineWalker with a speed of its own, so checking the locomotive alone
    // would not show that the whole train stopped.
    for (auto& w : walker()->allLocomotorVagonsList)
        EXPECT_FLOAT_EQ(w->getComponent<Ardent::RailKit::SplineWalker>()->speed, 0.0f);
    EXPECT_FLOAT_EQ(hud()->sliderValue(), 0.0f);
    EXPECT_FALSE(shown("GameplayCanvas/gp_3"));
    // The same barrier again, a moment later: another explosion, still one dialog.
    wait(0.5);
    // Off for a frame and on again makes the barrier a new contact for the train standing at it.
    barrier->setActive(false);
    frame();
    barrier->setActive(true);
    wait(0.1);
    EXPECT_EQ(explosions(), 2);
    wait(1.3);
    EXPECT_FALSE(gsh()->level_fail->activeSelf()) << "two seconds after the first crash";
    wait(0.3);
    EXPECT_TRUE(gsh()->level_fail->activeSelf());
    // Long enough for a dialog timed from the second crash to have come, so a single log entry
    // proves that it did not.
    wait(2.5);
    EXPECT_EQ(log.count("User_Failed_3"), 1);
    EXPECT_TRUE(failSays("barrier")) << textOf(reasonPath);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "a failure leaves game time running";
    EXPECT_LT(walker()->speed, 0.5f) << "the speed tick keeps the train at rest";
}

// A count-down of 3 is still running at 2.5 s and over by 3.5 s, so this dialog opens without the
// two-second delay that follows a crash.
TEST_F(LevelEnd, TheCountDownReachingZeroFailsTheLevelOnce) {
    play(6);
    boardAndClose();
    timer()->TimerVal = 3.0f;
    engine::LogCapture log;
    wait(2.5);
    EXPECT_FALSE(gsh()->level_fail->activeSelf());
    wait(1.0);
    EXPECT_TRUE(gsh()->level_fail->activeSelf());
    EXPECT_TRUE(timer()->Stop);
    wait(3.0);
    EXPECT_EQ(log.count("User_Failed_6"), 1);
    EXPECT_EQ(textOf(reasonPath), TimeScript::kFailReason);
    EXPECT_FLOAT_EQ(timer()->TimerVal, 0.0f) << "stopped at zero";
}

TEST_F(LevelEnd, TheWrongWayAtAJunctionEndsAtABufferStopAndFailsTheLevel) {
    play(3);
    boardAndClose();
    // Slots can be empty, hence the null test.
    for (auto& b : pickUp()->endStopper)
        if (b) b->setActive(false); // the run is about the junction
    GameObject* buffer = findAny("Level_3/Crashes/deadEnd0");
    ASSERT_NE(buffer, nullptr);
    // Level 3's points send a train that does not hold the steering straight into the branch.
    hud()->setSteeringValue(0.9f);
    hud()->setSliderValue(1.0f);
    // A train that finds no buffer stop gives up after 200 s and fails at the ASSERT.
    const double until = engine::Engine::get().time() + 200.0;
    while (!gsh()->level_fail->activeSelf() && engine::Engine::get().time() < until) {
        hud()->setSteeringValue(0.9f);
        frame();
    }
    ASSERT_TRUE(gsh()->level_fail->activeSelf());
    // Ties the failure to this very buffer stop; the 25 units leave room between the player
    // object's own position and the point of impact.
    EXPECT_LT(glm::distance(gsh()->player->transform().position(), buffer->transform().position()), 25.0f);
    EXPECT_GT(timer()->TimerVal, 0.0f) << "a crash, not the clock";
    EXPECT_TRUE(failSays("Wrong way") && failSays("buffer stop")) << textOf(reasonPath);
    // The clock running out under the open dialog does not change what ended the run.
    timer()->TimerVal = 0.0f;
    wait(0.1);
    EXPECT_TRUE(failSays("Wrong way")) << textOf(reasonPath);
}

TEST_F(LevelEnd, ABusLevelsCompleteDialogSaysWhereTheRunHasGotAndOffersNoLocomotive) {
    const std::string dialog = "DialogsCanvas/LevelCompleteDialog/Box/";
    play(5);
    frame();
    const int coins = wallet()->getTotalCoins();
    // The bus driven into its end zone.
    GameObject* zone = endZone();
    ASSERT_NE(zone, nullptr);
    // Puts the bus into the real end zone, one unit below its centre, instead of using the flag
    // that complete() sets.
    gsh()->Bus->transform().setPosition(zone->transform().position() - engine::Vec3(0, 1, 0));
    wait(1.0);
    ASSERT_TRUE(shown("DialogsCanvas/LevelCompleteDialog"));
    EXPECT_TRUE(shown(dialog + "Body/BusText"));
    EXPECT_NE(textOf(dialog + "Body/BusText").find("Level 6 is open"), std::string::npos)
        << textOf(dialog + "Body/BusText");
    EXPECT_FALSE(shown(dialog + "Body/TextCoins"));
    EXPECT_FALSE(shown(dialog + "Body/TextMileage"));
    EXPECT_FALSE(shown(dialog + "ButtonNewTrain"));
    EXPECT_TRUE(shown(dialog + "ButtonNext"));
    EXPECT_EQ(wallet()->getTotalCoins(), coins) << "a bus level pays nothing";

    // A train level's dialog keeps its rewards and the offer.
    play(6);
    complete();
    EXPECT_FALSE(shown(dialog + "Body/BusText"));
    EXPECT_TRUE(shown(dialog + "Body/TextCoins"));
    EXPECT_TRUE(shown(dialog + "ButtonNewTrain"));
}
