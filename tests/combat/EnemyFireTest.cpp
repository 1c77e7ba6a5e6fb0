// The enemy side of the gun levels: rocket launchers, homing rockets and the armour bar.
#include "CombatFixture.h"
#include "combat/HomingMissile_Launcher2.h"
#include "combat/PlayerDetectFire.h"
#include "combat/PlayerDetectFire4_3.h"
#include "combat/PlayerHealth.h"

#include <set>

using namespace combat_test;
using engine::GameObject;

namespace {

// Every collider of the train: the locomotive's and each wagon's (its body and its doorway).
int trainColliders(GameObject* loco, const Ardent::RailKit::SplineWalker* walker) {
    // A set, so that a collider reached both through the locomotive and through the wagon list
    // counts once.
    std::set<engine::Collider*> all;
    for (auto* c : loco->getComponentsInChildren<engine::Collider>())
        all.insert(c);
    for (auto& w : walker->allLocomotorVagonsList)
        if (w)
            for (auto* c : w->getComponentsInChildren<engine::Collider>())
                all.insert(c);
    return static_cast<int>(all.size());
}

// Looks only at the scene's root objects and needs the whole name to match, so a clone parented
// under something else is not counted.
int countOf(const std::string& name) {
    int n = 0;
    for (GameObject* r : engine::Engine::get().activeScene().roots())
        if (r->name() == name) ++n;
    return n;
}

} // namespace

TEST_F(CombatTest, EveryCarEnteringALauncherStartsItsOwnLoopAndTheFirstLeaveStopsThemForGood) {
    play(4, 2); // three wagons behind the locomotive
    frame();
    GameObject* post = groupObject(3, "EnemyPost");
    auto* launcher = post->getComponent<PlayerDetectFire4_3>();
    ASSERT_NE(launcher, nullptr);
    ASSERT_EQ(walker()->allLocomotorVagonsList.size(), 3u);
    // This counts colliders, not vehicles: a wagon with a body and a doorway adds two, and each of
    // them enters the volume by itself.
    const int cars = trainColliders(gsh()->player.get(), walker());
    ASSERT_GE(cars, 4);
    // The launcher's volume laid over the standing train: every car is inside at once.
    const engine::Transform& loco = gsh()->player->transform();
    // A copy of the post's own place, taken before the move, so that the volume can be put back
    // there later.
    const engine::Vec3 away = post->transform().position();
    // Turned the way the train points and centred 15 units behind the locomotive, the volume lies
    // along the wagons as well.
    post->transform().setRotation(loco.rotation());
    post->transform().setPosition(loco.position() - loco.forward() * 15.0f + engine::Vec3(0, 0.8f, 0));
    wait(0.1);
    EXPECT_EQ(launcher->launched(), cars) << "one loop, and one rocket at once, per entering collider";
    EXPECT_EQ(countOf("Rocket(Clone)"), cars);
    EXPECT_EQ(countOf("LaunchFlash(Clone)"), cars);
    // With the 0.1 seconds before it this makes 5.1, past the second shot of every loop and well
    // short of the third at ten.
    wait(5.0);
    EXPECT_EQ(launcher->launched(), 2 * cars) << "each loop fires again five seconds on";
    EXPECT_GE(countOf("RocketBlast(Clone)"), 1) << "rockets blew up on the locomotive";

    post->transform().setPosition(away); // every car leaves
    wait(0.1);
    EXPECT_TRUE(launcher->ok);
    const int fired = launcher->launched();
    // Longer than the five seconds between shots, so a loop that was still alive would show up in
    // the count.
    wait(6.0);
    EXPECT_EQ(launcher->launched(), fired);
    post->transform().setPosition(loco.position() - loco.forward() * 15.0f + engine::Vec3(0, 0.8f, 0));
    // Long enough for two more rounds of shots, and for the blasts of earlier rockets to run out
    // before they are counted.
    wait(11.0);
    EXPECT_EQ(launcher->launched(), fired) << "stopped for good, even when the train comes back";
    EXPECT_EQ(countOf("Rocket(Clone)"), 0);
    EXPECT_EQ(countOf("RocketBlast(Clone)"), 0) << "each blast goes five seconds after it went off";
}

TEST_F(CombatTest, ARocketFliesTwoUnitsAFrameAtTheAimPointAndBlowsUpOnlyOnThePlayer) {
    GameObject* target = GameObject::create("target");
    target->setTag("bulletplayer");
    GameObject* aim = GameObject::create("aim", target);
    // The rocket starts at the origin and the aim point is 60 units ahead on z, so the flight is a
    // straight line through the wall to the cab.
    aim->transform().setLocalPosition({0, 0, 60});
    GameObject* wall = GameObject::create("wall"); // in the way, not the player
    wall->transform().setLocalPosition({0, 0, 20});
    wall->addComponent<engine::BoxCollider>()->setSize({6, 6, 2});
    GameObject* cab = GameObject::create("cab");
    cab->setTag("Player");
    cab->transform().setLocalPosition({0, 0, 60});
    // Kinematic, so neither gravity nor a hit moves the cab from z = 60; its box, 10 long, reaches
    // from 55 to 65.
    cab->addComponent<engine::Rigidbody>()->isKinematic = true;
    cab->addComponent<engine::BoxCollider>()->setSize({3, 4, 10});

    GameObject* tmpl = engine::Resources::loadTemplate("Career/Combat/rocket");
    ASSERT_NE(tmpl, nullptr);
    // The Ref turns empty once the rocket is destroyed, which is how the loops and checks below
    // notice the blow-up without touching a dead object.
    engine::Ref<GameObject> rocket =
        engine::instantiate(tmpl, engine::Vec3(0, 0, 0), engine::Quat(1, 0, 0, 0));
    frame(); // it starts
    const float z0 = rocket->transform().position().z;
    frame();
    EXPECT_NEAR(rocket->transform().position().z - z0, 2.0f, 1e-3f) << "velocity 0 + 2 units a frame";
    // The wall is 2 thick around z = 20 and ends at 21, so a rocket that reaches 25 has gone right
    // through it.
    while (rocket && rocket->transform().position().z < 25.0f)
        frame();
    ASSERT_TRUE(rocket) << "the wall is not the player: the rocket flies on through";
    // Sixty frames at 2 units each are 120 units, far more than the 30 or so left to the cab.
    for (int i = 0; i < 60 && rocket; ++i)
        frame();
    EXPECT_FALSE(rocket) << "it blew up on the cab";
    EXPECT_EQ(countOf("RocketBlast(Clone)"), 1);
    wait(5.1);
    EXPECT_EQ(countOf("RocketBlast(Clone)"), 0);
}

TEST_F(CombatTest, TheArmourBarDrainsOnlyWhileTheShootButtonShowsAndRefillsOnLeaving) {
    play(1, 0);
    boardAndClose();
    hud()->setSliderValue(1.0f);
    GameObject* bar = findAny("GameplayCanvas/HealthBar");
    auto* fill = bar->getComponent<engine::Image>();
    EXPECT_FALSE(bar->activeSelf());
    const double until = engine::Engine::get().time() + 60.0;
    while (!bar->activeSelf() && engine::Engine::get().time() < until)
        frame();
    ASSERT_TRUE(bar->activeSelf()) << "the train stays in the post's volume";
    EXPECT_TRUE(findAny("GameplayCanvas/Outerbar")->activeSelf());
    // The button comes out five seconds after the gun's volume is entered, so three seconds in the
    // bar already shows while the button does not.
    wait(3.0);
    ASSERT_FALSE(shown(kShootButton));
    EXPECT_EQ(fill->fillAmount, 1.0f) << "driving (and braking) through drains nothing";
    driveToFight();
    wait(1.0);
    // 0.0001 for each car staying, every physics step of the second.
    const float drained = 1.0f - fill->fillAmount;
    // Turns the loss back into a number of stays: 0.005 drained at 0.0001 each is 50. Only whole
    // stays are taken, so the result must lie close to a whole number.
    const float steps = drained / PlayerHealth::kDrainPerStay;
    EXPECT_GT(steps, 49.0f);
    EXPECT_NEAR(steps, std::round(steps), 0.05f);

    // Nearly empty, so that a refill which merely added a little could not pass for a full one.
    fill->fillAmount = 0.02f;
    GameObject* post = groupObject(1, "EnemyPost");
    const engine::Vec3 at = post->transform().position();
    // Lifting the post 500 units takes the volume off the train while the train stands still. The
    // gun's volume is a separate object, so the shoot button stays.
    post->transform().setPosition(at + engine::Vec3(0, 500, 0));
    wait(0.1);
    EXPECT_FALSE(bar->activeSelf());
    EXPECT_EQ(fill->fillAmount, 1.0f) << "refilled whole however low it was";
    post->transform().setPosition(at);
    wait(0.1);
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_FALSE(gsh()->level_fail->activeSelf());
    // Three stays of 0.0001 use this up, and a tenth of a second holds about five physics steps.
    fill->fillAmount = 0.00025f;
    wait(0.1);
    EXPECT_TRUE(gsh()->level_fail->activeSelf()) << "an empty bar shows the fail dialog";
}
