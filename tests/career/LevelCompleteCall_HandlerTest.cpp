// The player's vehicle in the end zone and on a pick-up stop marker, driven through the gameplay scene.
#include "StationsFixture.h"
#include "career/BusDrive.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

using namespace career_test;
using engine::GameObject;

namespace {
class EndZone : public StationsTest {};
} // namespace

TEST_F(EndZone, AtHalfSpeedTheZoneLetsTheTrainThroughAndBrakingInsideEndsTheLevelTwoSecondsLater) {
    play(6);
    boardAndClose();
    GameObject* zone = endZone();
    approach(zone, 3.0f, 0.5f);
    ASSERT_FLOAT_EQ(walker()->speed, 0.5f);
    rollInto(zone, 20.0f, 0.5f);
    EXPECT_FALSE(vehicleHandler()->once) << "0.5 is not at rest";
    EXPECT_TRUE(zone->getComponent<engine::Collider>()->enabled());
    EXPECT_TRUE(shown("GameplayCanvas/gp_3"));
    // Still inside: slowing below 0.5 ends the level here.
    cruise(0.4f);
    frame();
    frame();
    EXPECT_TRUE(vehicleHandler()->once);
    EXPECT_FLOAT_EQ(walker()->speed, 0.0f);
    EXPECT_FALSE(zone->getComponent<engine::Collider>()->enabled());
    EXPECT_FALSE(zone->getComponent<engine::MeshRenderer>()->enabled());
    EXPECT_FALSE(shown("GameplayCanvas/gp_3")) << "the controls go";
    wait(1.9);
    EXPECT_FALSE(gsh()->level_complete->activeSelf());
    wait(0.2);
    EXPECT_TRUE(gsh()->level_complete->activeSelf());
}

TEST_F(EndZone, ATrainThatNeverSlowsBelowHalfRunsThroughTheWholeZone) {
    play(13, 1);
    boardAndClose();
    GameObject* zone = endZone();
    // The stop of this level is on the way: its barrier goes, the run is about the end zone.
    pickUp()->endStopper[8]->setActive(false);
    approach(zone, 2.0f, 2.0f);
    rollInto(zone, zone->transform().lossyScale().z + 12.0f, 2.0f);
    EXPECT_FALSE(vehicleHandler()->once);
    EXPECT_TRUE(zone->getComponent<engine::Collider>()->enabled());
    wait(3.0);
    EXPECT_FALSE(gsh()->level_complete->activeSelf());
}

TEST_F(EndZone, LevelOneOpensItsDialogThirtyTwoSecondsAfterTheHaltDuringTheEndCutScene) {
    play(1);
    boardAndClose();
    GameObject* zone = endZone();
    approach(zone, 3.0f, 0.5f);
    rollInto(zone, 4.0f, 0.5f);
    timer()->TimerVal = 10.0f; // less than the cut scene: halting in the zone has already won
    cruise(0.3f);
    frame();
    frame();
    ASSERT_TRUE(vehicleHandler()->once);
    EXPECT_TRUE(gsh()->CutScene1->activeSelf());
    wait(31.9);
    EXPECT_FALSE(gsh()->level_complete->activeSelf());
    EXPECT_FALSE(gsh()->level_fail->activeSelf()) << "the clock stood from the halt";
    wait(0.2);
    EXPECT_TRUE(gsh()->level_complete->activeSelf());
    EXPECT_FALSE(gsh()->level_fail->activeSelf());
    EXPECT_TRUE(gsh()->CutScene1->activeSelf()) << "the cut scene runs 50 s";
}

TEST_F(EndZone, ABusLevelEndsOnEntryAtAnySpeedAndPaysNoCoins) {
    play(5);
    wallet()->setTotalCoins(700);
    ProgressKeys::unlockLevel.set(5);
    frame();
    auto* bus = gsh()->Bus->getComponent<BusDrive>();
    GameObject* zone = endZone();
    ASSERT_NE(zone, nullptr);
    // The bus comes down the road at speed: put it a little before the zone, heading in.
    const engine::Transform& z = zone->transform();
    gsh()->Bus->transform().setPosition(z.position() - z.forward() * (z.lossyScale().z / 2 + 8.0f) -
                                        engine::Vec3(0, 1, 0));
    bus->heading = glm::degrees(std::atan2(z.forward().x, z.forward().z));
    bus->speed = 10.0f;
    wait(2.0);
    EXPECT_TRUE(gsh()->Bus->getComponent<LevelCompleteCall_Handler>()->once);
    EXPECT_TRUE(gsh()->level_complete->activeSelf());
    EXPECT_FALSE(shown("DialogsCanvas/LevelCompleteDialog/Box/Body/TextCoins"));
    EXPECT_FALSE(shown("DialogsCanvas/LevelCompleteDialog/Box/Body/TextMileage"));
    EXPECT_EQ(wallet()->getTotalCoins(), 700);
    EXPECT_EQ(ProgressKeys::unlockLevel.get(), 6);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(EndZone, AStopMarkerPassedAtHalfSpeedIsIgnoredAndSlowingOnItHaltsTheTrain) {
    play(3);
    boardAndClose();
    GameObject* marker = stopMarker();
    ASSERT_NE(marker, nullptr);
    approach(marker, 3.0f, 0.5f);
    rollInto(marker, 20.0f, 0.5f);
    EXPECT_FALSE(vehicleHandler()->once);
    EXPECT_FALSE(shown("GameplayCanvas/ButtonOtherDoor"));
    EXPECT_TRUE(shown("GameplayCanvas/gp_3"));
    cruise(0.45f);
    frame();
    frame();
    EXPECT_TRUE(vehicleHandler()->once);
    EXPECT_FLOAT_EQ(walker()->speed, 0.0f);
    EXPECT_TRUE(shown("GameplayCanvas/ButtonOtherDoor"));
    EXPECT_FALSE(shown("GameplayCanvas/gp_3"));
    EXPECT_TRUE(marker->transform().child(0)->activeSelf()) << "the marker's sign lights";
    EXPECT_FALSE(marker->getComponent<engine::Collider>()->enabled());
    EXPECT_EQ(pickUp()->selectedlevel, 1) << "level 3's stop index";
    // At rest it stays at rest: the speed tick holds the fraction at 0.
    wait(5.0);
    EXPECT_LT(walker()->speed, 0.5f);
}
