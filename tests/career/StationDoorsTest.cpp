// The first station's doors and passengers, and the pick-up stop's door button, played through the
// gameplay scene.
#include "StationsFixture.h"
#include "career/BusDrive.h"
#include "career/CargoFallScript.h"
#include "career/CargoLashing.h"
#include "career/Person_MovementHandler.h"
#include "engine/anim/Animation.h"

using namespace career_test;
using engine::GameObject;

namespace {

// Works the door buttons in the order a level offers them. The two helpers that return nothing
// leave the test with a button on screen; an ASSERT in them returns from the helper alone, and the
// calling test goes on.
class Doors : public StationsTest {
  protected:
    std::vector<GameObject*> firstStationPeople() {
        // The people are found by position: first child of the level root, then its first child.
        // Reordering the level's children breaks this lookup.
        GameObject* group = levelRootObject()->transform().child(0)->transform().child(0);
        return group->transform().children();
    }
    // The left leaf stands for the wagon's doors; the tests compare its local position, which does
    // not change when the train moves.
    GameObject* wagonDoor(size_t wagon) {
        return walker()->allLocomotorVagonsList[wagon]->transform().find("Model/doorL");
    }
    /// To the objective's OK and the door button, as a player meets them.
    void toTheDoorButton() {
        wait(4.05);
        click("DialogsCanvas/ObjectiveDialog/Box/ButtonOk");
        wait(2.1);
        ASSERT_TRUE(shown("GameplayCanvas/ButtonOpenDoor"));
    }
    /// Halts the train on the level's k-th stop marker.
    void haltAtStop(size_t k) {
        GameObject* marker = stopMarker(k);
        ASSERT_NE(marker, nullptr);
        approach(marker, 3.0f, 0.45f);
        // The train is first brought near the marker and then rolled onto it. The flag checked
        // next shows that the stop was handled; it stays set until the press that drives on.
        rollInto(marker, 6.0f, 0.45f);
        ASSERT_TRUE(vehicleHandler()->once);
        ASSERT_TRUE(shown("GameplayCanvas/ButtonOtherDoor"));
    }
};

} // namespace

TEST_F(Doors, TheFirstStationsDoorsTakeTheLevelsWaitTwiceAndTheCountDownStartsOnlyAfterClosing) {
    for (int level : {3, 6}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const double d = level == 3 ? 2.0 : 4.0;
        play(level);
        toTheDoorButton();
        const float allotted = timer()->TimerVal;
        const engine::Vec3 closed = wagonDoor(0)->transform().localPosition();
        click("GameplayCanvas/ButtonOpenDoor");
        EXPECT_FALSE(shown("GameplayCanvas/ButtonOpenDoor")) << "hidden while the doors move";
        wait(d - 0.1);
        EXPECT_EQ(wagonDoor(0)->transform().localPosition(), closed);
        wait(1.1);
        EXPECT_GT(glm::distance(wagonDoor(0)->transform().localPosition(), closed), 1.0f)
            << "the leaves slid open";
        wait(d - 1.1 - 0.1);
        EXPECT_FALSE(shown("GameplayCanvas/ButtonOpenDoor"));
        wait(0.2);
        EXPECT_TRUE(shown("GameplayCanvas/ButtonOpenDoor")) << "back after d + d";
        // Opening the doors and boarding must cost no time, so the value read before the press
        // still stands.
        EXPECT_FLOAT_EQ(timer()->TimerVal, allotted);
        EXPECT_FALSE(shown("GameplayCanvas/gp_3"));
        click("GameplayCanvas/ButtonOpenDoor");
        // The two waits bracket the start of the count-down between 0.9 and 1.1 s after the
        // closing press.
        wait(0.9);
        EXPECT_TRUE(timer()->Stop);
        wait(0.2);
        EXPECT_FALSE(timer()->Stop);
        EXPECT_TRUE(shown("GameplayCanvas/gp_3"));
        EXPECT_FALSE(levelRootObject()->transform().child(1)->activeSelf()) << "the station's scenery goes";
        wait(1.0);
        // The check asks for exactly one second less, although the clock's start is known just to
        // within 0.2 s.
        EXPECT_FLOAT_EQ(timer()->TimerVal, allotted - 1.0f);
        wait(1.0);
        // About 3.1 s after the closing press the leaf must be back at the very position it had
        // before opening.
        EXPECT_EQ(wagonDoor(0)->transform().localPosition(), closed);
    }
}

TEST_F(Doors, PassengersWalkWithSwingingLegsIntoTheDoorways) {
    play(3, 2);
    toTheDoorButton();
    const auto people = firstStationPeople();
    ASSERT_EQ(people.size(), 6u);
    std::vector<engine::Vec3> start;
    // Positions are kept from before the press, so the distance measured later is the walk alone.
    for (GameObject* p : people)
        start.push_back(p->transform().position());
    click("GameplayCanvas/ButtonOpenDoor");
    wait(0.3);
    int swinging = 0;
    for (size_t i = 0; i < people.size(); ++i) {
        EXPECT_TRUE(people[i]->getComponent<engine::Animator>()->isInState("isWalking"));
        EXPECT_GT(glm::distance(people[i]->transform().position(), start[i]), 0.1f) << "person " << i;
        const float leg = people[i]->transform().find("LegL")->transform().localEulerAngles().x;
        // Either direction of swing counts, from 3 degrees up. Four of the six are enough, because
        // a leg passing through the middle of its swing is near zero at that instant.
        swinging += std::fabs(leg) > 3.0f;
    }
    EXPECT_GE(swinging, 4) << "legs swing, not a sliding box";
    // This makes 1.8 s since the press, just short of level 3's door wait of 2 s.
    wait(1.5);
    for (GameObject* p : people)
        EXPECT_TRUE(p->activeSelf()) << "nobody boards before the doors are open";
    wait(2.3); // the button is back at 4 s
    for (size_t i = 0; i < people.size(); ++i) {
        EXPECT_FALSE(people[i]->activeSelf()) << "person " << i << " boarded";
        // Boarded at a doorway of one of the first two wagons.
        float nearest = 1e9f;
        // Takes the smaller of the distances to the two wagons, so a person may board either one.
        // The position can still be read after boarding has switched the object off.
        for (size_t w = 0; w < 2; ++w)
            nearest =
                std::min(nearest, glm::distance(people[i]->transform().position(),
                                                walker()->allLocomotorVagonsList[w]->transform().position()));
        EXPECT_LT(nearest, 3.0f) << "person " << i;
    }
}

// The stop takes two presses. The first stops the clock and sends the people in; the second
// removes the barrier, restarts the clock and clears the handler's flag so that a later zone is
// not ignored.
TEST_F(Doors, ThePickUpStopBoardsWithTheClockStoppedAndTheSecondPressDrivesOn) {
    play(3);
    boardAndClose();
    haltAtStop(0);
    GameObject* marker = stopMarker(0);
    GameObject* waiting = pickUp()->trainStop_Person[1].get();
    GameObject* barrier = pickUp()->endStopper[1].get();
    ASSERT_NE(waiting, nullptr);
    ASSERT_NE(barrier, nullptr);
    EXPECT_FALSE(shown("GameplayCanvas/gp_3"));
    // The reading is compared exactly after boarding, so it must not be taken just before the
    // clock steps.
    syncTick();
    const float left = timer()->TimerVal;
    click("GameplayCanvas/ButtonOtherDoor");
    EXPECT_TRUE(timer()->Stop);
    EXPECT_FALSE(shown("GameplayCanvas/ButtonOtherDoor"));
    for (GameObject* p : waiting->transform().children())
        EXPECT_TRUE(p->getComponent<engine::WaypointMover>()->enabled());
    // The button is still away at 3.9 s and back at 4.1 s, which is level 3's wait of 2 s taken
    // twice.
    wait(3.9);
    EXPECT_FALSE(shown("GameplayCanvas/ButtonOtherDoor"));
    wait(0.2);
    EXPECT_TRUE(shown("GameplayCanvas/ButtonOtherDoor"));
    for (GameObject* p : waiting->transform().children())
        EXPECT_FALSE(p->activeSelf());
    EXPECT_FLOAT_EQ(timer()->TimerVal, left) << "no time lost while boarding";
    click("GameplayCanvas/ButtonOtherDoor");
    EXPECT_FALSE(barrier->activeSelf());
    EXPECT_FALSE(marker->transform().child(0)->activeSelf());
    EXPECT_TRUE(shown("GameplayCanvas/gp_3"));
    EXPECT_FALSE(timer()->Stop);
    EXPECT_FALSE(vehicleHandler()->once) << "the end zone can be handled again";
    // Through where the barrier stood, and on.
    hud()->setSliderValue(1.0f);
    // Twenty seconds at full power outlast the two-second delay of the fail dialog, so a hit where
    // the barrier stood would have shown by now.
    wait(20.0);
    EXPECT_FALSE(gsh()->level_fail->activeSelf());
    EXPECT_GT(timer()->TimerVal, 0.0f);
    EXPECT_LT(timer()->TimerVal, left);
}

// The first stop needs two presses with the boarding wait between them. At the second,
// selectedlevel is 9 and a single press must already show the controls, run the clock and clear
// the flag.
TEST_F(Doors, ASecondStopInTheSameLevelGoesStraightToDrivingOn) {
    play(15, 3);
    boardAndClose();
    haltAtStop(0);
    click("GameplayCanvas/ButtonOtherDoor");
    wait(4.1);
    click("GameplayCanvas/ButtonOtherDoor");
    ASSERT_FALSE(vehicleHandler()->once);
    haltAtStop(1);
    EXPECT_EQ(pickUp()->selectedlevel, 9);
    click("GameplayCanvas/ButtonOtherDoor");
    EXPECT_TRUE(pickUp()->doorOpened);
    EXPECT_TRUE(shown("GameplayCanvas/gp_3")) << "the first press already drives on";
    EXPECT_FALSE(timer()->Stop);
    EXPECT_FALSE(vehicleHandler()->once);
}

// The same level at full power with two locomotives: 0 must keep its crates and 3 must lose them,
// so the result depends on the speed in the curves and not on the track alone.
TEST_F(Doors, CargoTakenThroughACurveTooFastFallsAndFailsTheRunAtOnce) {
    for (int train : {0, 3}) {
        SCOPED_TRACE("locomotive " + std::to_string(train));
        play(11, train);
        boardAndClose();
        CargoLashing* lashing = nullptr;
        for (GameObject* root : engine::Engine::get().activeScene().roots())
            for (auto* l : root->getComponentsInChildren<CargoLashing>())
                lashing = l;
        ASSERT_NE(lashing, nullptr);
        EXPECT_EQ(lashing->transform().parent()->gameObject(), walker()->allLocomotorVagonsList[1].get());
        // The run is about the cargo: whichever way the points send the train, it does not crash.
        for (GameObject* crash : tagged(WrongPath_FailEvent_Handler::kTagCrash))
            crash->setActive(false);
        hud()->setSliderValue(1.0f);
        // For locomotive 0 reaching this limit is the expected end, since its cargo never comes
        // loose; for locomotive 3 the loop ends earlier.
        const double until = engine::Engine::get().time() + 80.0;
        while (!lashing->loose && engine::Engine::get().time() < until)
            frame();
        wait(8.0); // the crates land
        // The slowest locomotive takes the curves gently enough; the fastest throws the crates off.
        EXPECT_EQ(lashing->loose, train == 3);
        EXPECT_EQ(gsh()->level_fail->activeSelf(), train == 3);
        EXPECT_FALSE(gsh()->level_complete_or_fail_event)
            << "shown directly, without the fail dialog's steps";
        if (train == 3) {
            EXPECT_EQ(textOf("DialogsCanvas/LevelFailDialog/Box/Body/Reason"), CargoFallScript::kFailReason);
        }
    }
}

TEST_F(Doors, ABusStopsBoardsAtTheBusDoorAndGivesTheBusItsControlsBack) {
    play(5);
    frame();
    GameObject* marker = stopMarker(0);
    ASSERT_NE(marker, nullptr);
    auto* bus = gsh()->Bus->getComponent<BusDrive>();
    const engine::Transform& m = marker->transform();
    // The bus is set down on the stop, one unit below the marker, and turned to the marker's
    // direction instead of being driven there.
    gsh()->Bus->transform().setPosition(m.position() - engine::Vec3(0, 1, 0));
    // atan2 with x first gives a heading of 0 degrees along +z and 90 along +x.
    bus->heading = glm::degrees(std::atan2(m.forward().x, m.forward().z));
    bus->speed = 0.3f;
    wait(0.2);
    // The handler is taken from the bus itself, as the bus and not a train has to trigger this
    // stop.
    auto* handler = gsh()->Bus->getComponent<LevelCompleteCall_Handler>();
    ASSERT_TRUE(handler->once);
    EXPECT_FLOAT_EQ(bus->speed, 0.0f);
    EXPECT_FALSE(shown("GameplayCanvas/gp_4"));
    EXPECT_EQ(pickUp()->selectedlevel, 3);
    click("GameplayCanvas/ButtonOtherDoor");
    GameObject* waiting = pickUp()->trainStop_Person[3].get();
    ASSERT_NE(waiting, nullptr);
    // Just before the button returns; all the people must be inside by then, counted by their
    // objects being switched off.
    wait(3.9);
    int boarded = 0;
    for (GameObject* p : waiting->transform().children())
        boarded += !p->activeSelf();
    EXPECT_EQ(boarded, static_cast<int>(waiting->transform().childCount()))
        << "all in through the bus's door";
    wait(0.2);
    click("GameplayCanvas/ButtonOtherDoor");
    EXPECT_TRUE(shown("GameplayCanvas/gp_4")) << "the bus can drive on";
    EXPECT_FALSE(handler->once);
}
