// The gun levels played with the shoot button: hits counted per held frame, targets falling in order, the
// gun brought out and put away, the button let go.
#include "CombatFixture.h"

#include "career/TimeScript.h"
#include "engine/audio/Audio.h"
#include "engine/ui/EventSystem.h"

using namespace combat_test;
using engine::GameObject;

namespace {

struct FirstTarget {
    int level;
    const char* enemy;
    const char* explosion;
    const char* truck; // nullptr: the level throws none
    bool released;     // the button is let go at the fall
};

const FirstTarget kFirstTargets[] = {
    {1, "Enemy", "explosion1_1", "ExplodeTruck1_1", true},
    {4, "Enemy4_1", "explosion4_1", "Explode4_1", true},
    {8, "Enemy8_1", "explosion8_1", nullptr, false},
};

} // namespace

TEST_F(CombatTest, TheFirstTargetOfEachGunLevelFallsOnTheTwoHundredEleventhHeldFrame) {
    for (const FirstTarget& c : kFirstTargets) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        play(c.level, 0);
        boardAndClose();
        driveToFight();
        raycastGun* g = gun();
        ASSERT_NE(g, nullptr);
        GameObject* enemy = groupObject(1, c.enemy);
        GameObject* explosion = groupObject(1, c.explosion);
        ASSERT_NE(enemy, nullptr);
        ASSERT_NE(explosion, nullptr);
        ASSERT_EQ(g->currentTarget(), enemy);
        engine::Ref<GameObject> alive = enemy;
        EXPECT_FALSE(explosion->activeSelf());
        GameObject* pieces = groupObject(1, std::string(c.explosion) + "/BlastProps");
        ASSERT_NE(pieces, nullptr);
        std::vector<std::pair<GameObject*, float>> heights;
        for (GameObject* piece : pieces->transform().children())
            heights.emplace_back(piece, piece->transform().position().y);
        ASSERT_FALSE(heights.empty());
        EXPECT_FALSE(shown("GameplayCanvas/gp_3")) << "the controls are hidden while the gun is out";

        press();
        for (int i = 1; i < 210; ++i)
            frame();
        // 210 frames held: the counter went 1000 ... 791; the explosion went off at 800, the target stands.
        EXPECT_EQ(g->raysCast(), 210);
        EXPECT_TRUE(explosion->activeSelf());
        EXPECT_TRUE(alive) << "210 hits do not bring the first target down";
        EXPECT_TRUE(g->IsShoot);
        frame();
        EXPECT_FALSE(alive) << "the 211th hit does";
        EXPECT_NE(g->currentTarget(), enemy);
        EXPECT_FALSE(shown(kShootButton));
        EXPECT_TRUE(shown("GameplayCanvas/gp_3")) << "the driving controls come back";
        EXPECT_EQ(g->IsShoot, !c.released) << "levels 1 and 4 let go of the button; level 8 does not";
        if (c.truck) {
            EXPECT_TRUE(groupObject(1, c.truck)->activeSelf()) << "the truck is thrown";
        }
        auto* blast = findAny("Level_" + std::to_string(c.level) + "/Combat/CombatSounds/Blast")
                          ->getComponent<engine::AudioSource>();
        EXPECT_EQ(blast->isPlaying(), c.released) << "the blast sounds where a truck is thrown";
        // The gun goes in: the hatch closes four seconds later.
        EXPECT_FALSE(mount()->Box->activeSelf());
        wait(1.0);
        // The blast carries the post's pieces up while it lasts, then they go out.
        for (const auto& [piece, y0] : heights)
            EXPECT_GT(piece->transform().position().y, y0 + 3.0f) << piece->name() << " is pushed up";
        EXPECT_TRUE(pieces->activeInHierarchy());
        wait(3.05);
        EXPECT_FALSE(pieces->activeSelf());
        EXPECT_TRUE(mount()->Box->activeSelf());
        engine::Engine::get().reset();
    }
}

TEST_F(CombatTest, LevelOnesSecondTargetExplodesAndFallsOnTheSameHitAfterEighty) {
    play(1, 0);
    boardAndClose();
    driveToFight();
    raycastGun* g = gun();
    ASSERT_EQ(holdUntilTargetFalls(), 211);
    EXPECT_EQ(g->startingHealth1, 789) << "the second target starts where the first left the counter";
    // On to the second group: out of the first volume, into the next.
    while (mount()->istriggered)
        driveFrame();
    driveToFight();
    GameObject* explosion = groupObject(2, "explosion1_2");
    engine::Ref<GameObject> enemy = groupObject(2, "Enemy1");
    ASSERT_TRUE(enemy);
    ASSERT_EQ(g->currentTarget(), enemy.get());
    press();
    for (int i = 1; i < 79; ++i)
        frame();
    EXPECT_EQ(g->currenthealth1, 711);
    EXPECT_FALSE(explosion->activeSelf());
    EXPECT_TRUE(enemy);
    frame(); // the 80th: 710 is both its explosion and its fall
    EXPECT_TRUE(explosion->activeSelf());
    EXPECT_FALSE(enemy);
    EXPECT_TRUE(groupObject(2, "ExplodeTruck1_2")->activeSelf());
    EXPECT_EQ(g->currentTarget(), nullptr);
    // Every target down: more frames held hit nothing and change nothing.
    EXPECT_FALSE(g->IsShoot);
    g->buttonPressed();
    wait(0.5);
    EXPECT_EQ(g->startingHealth1, 709);
}

TEST_F(CombatTest, ARayOnAnotherEnemyCountsForTheCurrentTarget) {
    play(4, 0);
    boardAndClose();
    driveToFight();
    raycastGun* g = gun();
    GameObject* first = groupObject(1, "Enemy4_1");
    GameObject* second = groupObject(2, "Enemy4_2");
    ASSERT_EQ(g->currentTarget(), first);
    // The second target put right in the line of fire, half-way to the first.
    const engine::Vec3 muzzle = g->tip->transform().position();
    second->transform().setPosition((muzzle + first->transform().position()) * 0.5f);
    engine::Physics::syncTransforms();
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::raycast(muzzle, g->tip->transform().forward(), hit));
    ASSERT_EQ(hit.gameObject(), second);
    press();
    for (int i = 1; i < 20; ++i)
        frame();
    EXPECT_EQ(g->startingHealth4, 1000 - 20);
    EXPECT_TRUE(groupObject(1, "spark4_1")->activeSelf()) << "the first target's sparks fly";
    EXPECT_FALSE(groupObject(2, "spark4_2")->activeSelf());
    EXPECT_EQ(g->currentTarget(), first);
}

TEST_F(CombatTest, TheGunComesOutBrakesAndStopsTheTrainFiveSecondsAfterTheVolume) {
    play(1, 0);
    boardAndClose();
    hud()->setSliderValue(1.0f);
    shootbutton* s = mount();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->GunAnimation->activeSelf());
    EXPECT_TRUE(s->Box->activeSelf());
    const double until = engine::Engine::get().time() + 60.0;
    while (!s->istriggered && engine::Engine::get().time() < until)
        frame();
    ASSERT_TRUE(s->istriggered);
    EXPECT_TRUE(hud()->applyBrakesDown);
    EXPECT_TRUE(s->GunAnimation->activeSelf());
    EXPECT_FALSE(s->Box->activeSelf());
    EXPECT_FALSE(shown("GameplayCanvas/gp_3"));
    wait(4.9);
    EXPECT_FALSE(shown(kShootButton));
    EXPECT_GT(walker()->speed, 0.0f) << "still rolling under the brakes";
    wait(0.15);
    EXPECT_TRUE(shown(kShootButton));

    // Another "Trigger Dialogue" volume entered while the first holds: nothing starts again.
    GameObject* second = groupObject(2, "TriggerDialogue");
    second->transform().setPosition(gsh()->player->transform().position());
    ASSERT_EQ(holdUntilTargetFalls(), 211);
    EXPECT_TRUE(shown("GameplayCanvas/gp_3"));
    wait(5.5);
    EXPECT_TRUE(shown("GameplayCanvas/gp_3")) << "the second volume did not bring the gun out again";
    EXPECT_FALSE(shown(kShootButton));
    EXPECT_TRUE(s->istriggered);
}

TEST_F(CombatTest, LeavingTheVolumeLetsGoOfTheHeldButtonAndTheBrakes) {
    play(4, 0);
    boardAndClose();
    driveToFight();
    const engine::Vec2 at = buttonPoint();
    press();
    frame();
    raycastGun* g = gun();
    ASSERT_TRUE(g->IsShoot);
    ASSERT_TRUE(hud()->applyBrakesDown);
    // The volume moved away from under the train: the train has left it.
    GameObject* volume = groupObject(1, "TriggerDialogue");
    volume->transform().setPosition(volume->transform().position() + engine::Vec3(0, 500, 0));
    frame();
    frame();
    EXPECT_FALSE(g->IsShoot) << "the button's release ran";
    EXPECT_FALSE(shown(kShootButton));
    EXPECT_FALSE(mount()->istriggered);
    EXPECT_FALSE(hud()->applyBrakesDown);
    const long long rays = g->raysCast();
    engine::Input::pushPointer(engine::PointerAction::Up,
                               at); // the finger really lifts: nothing more happens
    wait(0.5);
    EXPECT_EQ(g->raysCast(), rays);
}

TEST_F(CombatTest, LeavingTheVolumeAfterTheFightKeepsThePlayersOwnBrake) {
    play(4, 0);
    boardAndClose();
    driveToFight();
    holdUntilTargetFalls();
    engine::Input::pushPointer(engine::PointerAction::Up, {0, 0}); // the finger lifts off the hidden button
    frame();
    const double until = engine::Engine::get().time() + 30.0;
    while (!shown("GameplayCanvas/gp_3") && engine::Engine::get().time() < until)
        frame();
    ASSERT_TRUE(shown("GameplayCanvas/gp_3")) << "the controls came back";
    hud()->setSliderValue(1.0f);
    wait(3.0);
    ASSERT_FALSE(hud()->applyBrakesDown) << "driving off";
    hud()->applyBrakes_Down(); // the player brakes before the train is out of the volume
    GameObject* volume = groupObject(1, "TriggerDialogue");
    volume->transform().setPosition(volume->transform().position() + engine::Vec3(0, 500, 0));
    frame();
    frame();
    EXPECT_FALSE(mount()->istriggered);
    EXPECT_TRUE(hud()->applyBrakesDown) << "the player's brake is still on";
}

TEST_F(CombatTest, LevelEightHidesTheButtonAtAFallWithoutLettingGo) {
    play(8, 0);
    boardAndClose();
    driveToFight();
    raycastGun* g = gun();
    ASSERT_EQ(holdUntilTargetFalls(), 211);
    EXPECT_FALSE(shown(kShootButton));
    EXPECT_TRUE(g->IsShoot) << "no release: the gun goes on firing";
    frame();
    EXPECT_TRUE(g->tracer->activeSelf());
    ASSERT_NE(engine::EventSystem::pressedObject(), nullptr);
    EXPECT_EQ(engine::EventSystem::pressedObject()->path(), kShootButton)
        << "the finger is still down on the hidden button";
    engine::Input::pushPointer(engine::PointerAction::Up, {0, 0});
    frame();
    EXPECT_TRUE(g->IsShoot) << "a hidden button takes no release";
}

TEST_F(CombatTest, TheFireKeyFiresOnlyWhileTheButtonIsShown) {
    play(1, 0);
    boardAndClose();
    raycastGun* g = gun();
    key(engine::Key::F, true);
    EXPECT_FALSE(g->IsShoot) << "no gun out yet";
    key(engine::Key::F, false);
    driveToFight();
    key(engine::Key::F, true);
    EXPECT_TRUE(g->IsShoot);
    wait(0.5);
    key(engine::Key::F, false);
    EXPECT_FALSE(g->IsShoot);
    EXPECT_GT(g->raysCast(), 25);
    // The gamepad's right shoulder does the same, held through the fall.
    engine::Gamepad::setConnected(true);
    engine::Gamepad::setButton(engine::GamepadButton::RightShoulder, true);
    wait(4.0);
    EXPECT_EQ(g->currentTarget(), groupObject(2, "Enemy1"));
    EXPECT_FALSE(g->IsShoot);
    engine::Gamepad::setButton(engine::GamepadButton::RightShoulder, false);
}

TEST_F(CombatTest, TheClockStandsWhileTheGunIsOutAndRunsAgainWithTheControls) {
    play(1, 0);
    boardAndClose();
    TimeScript* clock = gsh()->timer();
    ASSERT_NE(clock, nullptr);
    ASSERT_FALSE(clock->Stop);
    hud()->setSliderValue(1.0f);
    while (!mount()->istriggered && clock->TimerVal > 0)
        frame();
    ASSERT_TRUE(mount()->istriggered);
    const float atEntry = clock->TimerVal;
    driveToFight();
    // A pause and a resume in the middle of the fight do not set it going.
    gsh()->pause_game_play();
    frame();
    gsh()->resume_game_play();
    wait(1.5);
    EXPECT_EQ(clock->TimerVal, atEntry) << "no second lost to the bring-out, the pause or the firing";
    ASSERT_EQ(holdUntilTargetFalls(), 211);
    EXPECT_EQ(clock->TimerVal, atEntry);
    EXPECT_FALSE(clock->Stop);
    wait(3.0);
    EXPECT_LE(clock->TimerVal, atEntry - 2.0f) << "the count-down goes on once the controls are back";
}

TEST_F(CombatTest, TheFireButtonStepsAsideForThePauseAndTheEndDialogs) {
    play(4, 0);
    boardAndClose();
    driveToFight();
    raycastGun* g = gun();
    press();
    ASSERT_TRUE(g->IsShoot);
    gsh()->pause_game_play();
    frame();
    EXPECT_FALSE(shown(kShootButton)) << "hidden behind the pause dialog";
    EXPECT_FALSE(g->IsShoot) << "let go as it went";
    const long long rays = g->raysCast();
    frame();
    EXPECT_EQ(g->raysCast(), rays);
    gsh()->resume_game_play();
    frame();
    EXPECT_TRUE(shown(kShootButton)) << "back for the fight that is still on";
    EXPECT_FALSE(g->IsShoot) << "a new press is needed";
    EXPECT_FALSE(shown("GameplayCanvas/gp_3")) << "the driving controls stay away while the gun is out";

    // Paused, then the train leaves the volume: the button does not come back after the pause.
    gsh()->pause_game_play();
    frame();
    GameObject* volume = groupObject(1, "TriggerDialogue");
    volume->transform().setPosition(volume->transform().position() + engine::Vec3(0, 500, 0));
    frame();
    frame();
    gsh()->resume_game_play();
    frame();
    EXPECT_FALSE(shown(kShootButton));
    volume->transform().setPosition(volume->transform().position() - engine::Vec3(0, 500, 0));
    frame();
    frame();
    wait(5.1);
    ASSERT_TRUE(shown(kShootButton)) << "back in the volume, the gun comes out again";

    // The level fails with the gun out: the button goes with the other controls, for good.
    press();
    gsh()->level_fail_dailoug();
    frame();
    EXPECT_FALSE(shown(kShootButton));
    EXPECT_FALSE(g->IsShoot);
    wait(1.0);
    EXPECT_FALSE(shown(kShootButton));
}
