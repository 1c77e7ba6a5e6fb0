// Keyboard and gamepad driving through the on-screen controls' operations.
#include "career/DrivingKeys.h"
#include "CareerFixture.h"
#include "career/BusDrive.h"

using namespace career_test;
using engine::Key;

namespace {
class Keys : public CareerTest {};
} // namespace

TEST_F(Keys, KeysDriveTheTrainOnlyOnceTheControlsAreShown) {
    play(3);
    wait(4.1);
    key(Key::W, true);
    wait(0.5);
    EXPECT_FLOAT_EQ(hud()->sliderValue(), 0.0f) << "no driving before the doors have closed";
    // W has to be up again before the controls appear, or the held key would already move the
    // throttle and the measurement below would not start at zero.
    key(Key::W, false);
    // E works the objective and the doors.
    tap(Key::E);
    EXPECT_FALSE(gsh()->objective_dailoug->activeSelf());
    wait(2.1);
    tap(Key::E);
    // The door button comes back after two door waits, which are 2 s each in level 3. The third E
    // then closes the doors.
    wait(2 * 2.0 + 0.1);
    tap(Key::E);
    wait(1.1);
    ASSERT_TRUE(shown("GameplayCanvas/gp_3"));
    key(Key::W, true);
    wait(1.0);
    key(Key::W, false);
    // The slider climbs by kThrottleRate for each second the key is held and stays there on
    // release. The tolerance takes up the extra frames that key() runs around the wait.
    EXPECT_NEAR(hud()->sliderValue(), DrivingKeys::kThrottleRate * 1.0f, 0.05f);
    key(Key::Down, true);
    wait(0.5);
    key(Key::Down, false);
    // Half a second down takes half a second's rise away again: one rate minus half a rate leaves
    // half.
    EXPECT_NEAR(hud()->sliderValue(), DrivingKeys::kThrottleRate * 0.5f, 0.05f);
    key(Key::Space, true);
    EXPECT_TRUE(hud()->applyBrakesDown);
    // The brake drops the throttle to zero at once instead of lowering it at the key's rate.
    EXPECT_FLOAT_EQ(hud()->sliderValue(), 0.0f);
    key(Key::Space, false);
    EXPECT_FALSE(hud()->applyBrakesDown);
    key(Key::D, true);
    // The steering bar runs from 0 (left) to 1 (right) with 0.5 as its centre.
    EXPECT_FLOAT_EQ(hud()->steeringValue(), 1.0f);
    key(Key::D, false);
    EXPECT_FLOAT_EQ(hud()->steeringValue(), 0.5f) << "letting go centres the steering bar";
    key(Key::Left, true);
    EXPECT_FLOAT_EQ(hud()->steeringValue(), 0.0f);
    key(Key::Left, false);
}

TEST_F(Keys, ButtonsHornLightCameraAndPause) {
    play(3, 1);
    boardAndClose();
    auto* horn = gsh()->getComponent<engine::AudioSource>();
    key(Key::H, true);
    EXPECT_TRUE(horn->isPlaying());
    key(Key::H, false);
    EXPECT_FALSE(horn->isPlaying());
    tap(Key::L);
    EXPECT_TRUE(gsh()->headlightObject()->activeSelf());
    tap(Key::C);
    EXPECT_EQ(gsh()->currentCameras, 1);
    tap(Key::P);
    EXPECT_TRUE(gsh()->pause_dailoug->activeSelf());
    key(Key::W, true);
    // The freeze comes half a second after the pause, so the clock still runs normally here. The
    // throttle stays at zero because of the pause itself, not because time stands still.
    wait(0.3);
    key(Key::W, false);
    EXPECT_FLOAT_EQ(hud()->sliderValue(), 0.0f) << "paused: the keys do not drive";
    tap(Key::P);
    EXPECT_FALSE(gsh()->pause_dailoug->activeSelf());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    // A tap quicker than a frame (down and up between two frames, as at a low frame rate) still counts.
    for (Key k : {Key::C, Key::L}) {
        // Both events arrive before the frame, so a look at which keys are down would find
        // nothing. The press itself has to be remembered. The counts go on from above: camera 1
        // becomes 2, and the light that was on goes off.
        engine::Input::pushKey(k, true);
        engine::Input::pushKey(k, false);
        frame();
    }
    EXPECT_EQ(gsh()->currentCameras, 2);
    EXPECT_FALSE(gsh()->headlightObject()->activeSelf());
}

TEST_F(Keys, GamepadTriggersAndStickDrive) {
    play(3);
    boardAndClose();
    engine::Gamepad::setConnected(true);
    engine::Gamepad::setAxis(engine::GamepadAxis::RightTrigger, 0.7f);
    frame();
    EXPECT_FLOAT_EQ(hud()->sliderValue(), 0.7f) << "the right trigger's travel is the throttle";
    // The trigger sets the slider directly, so letting it go closes the throttle, while a released
    // W leaves the slider where it was.
    engine::Gamepad::setAxis(engine::GamepadAxis::RightTrigger, 0.0f);
    frame();
    EXPECT_FLOAT_EQ(hud()->sliderValue(), 0.0f);
    engine::Gamepad::setAxis(engine::GamepadAxis::LeftTrigger, 1.0f);
    frame();
    EXPECT_TRUE(hud()->applyBrakesDown);
    engine::Gamepad::setAxis(engine::GamepadAxis::LeftTrigger, 0.0f);
    frame();
    EXPECT_FALSE(hud()->applyBrakesDown);
    engine::Gamepad::setAxis(engine::GamepadAxis::LeftX, -0.8f);
    frame();
    // The stick's -1 to 1 is spread over the bar's 0 to 1: 0.5 + (-0.8) / 2 = 0.1.
    EXPECT_NEAR(hud()->steeringValue(), 0.1f, 1e-5f);
    engine::Gamepad::setAxis(engine::GamepadAxis::LeftX, 0.0f);
    frame();
    EXPECT_FLOAT_EQ(hud()->steeringValue(), 0.5f);
    engine::Gamepad::setButton(engine::GamepadButton::Start, true);
    frame();
    EXPECT_TRUE(gsh()->pause_dailoug->activeSelf());
}

TEST_F(Keys, LosingTheFocusPausesUnlessTurnedOff) {
    play(3);
    boardAndClose();
    ASSERT_TRUE(DrivingKeys::pauseOnFocusLoss()) << "on by default";
    engine::Application::setFocused(false);
    frame();
    EXPECT_TRUE(gsh()->pause_dailoug->activeSelf());
    engine::Application::setFocused(true);
    gsh()->resume_game_play();
    // The toggle on the pause dialog turns it off, and the choice is kept.
    gsh()->pause_dailoug->setActive(true);
    frame();
    auto* toggle =
        find("DialogsCanvas/PauseDialog/Box/TogglePauseOnFocusLoss")->getComponent<engine::Toggle>();
    EXPECT_TRUE(toggle->isOn());
    toggle->setIsOn(false);
    EXPECT_FALSE(DrivingKeys::pauseOnFocusLoss());
    // Closes the dialog first, so that an open one after the next focus loss could only come from
    // a new pause.
    gsh()->resume_game_play();
    engine::Application::setFocused(false);
    frame();
    EXPECT_FALSE(gsh()->pause_dailoug->activeSelf());
}

TEST_F(Keys, ArrowsDriveTheBus) {
    play(9);
    frame();
    auto* b = gsh()->Bus->getComponent<BusDrive>();
    key(Key::Up, true);
    key(Key::Right, true);
    wait(1.0);
    EXPECT_EQ(b->speed, 0.0f) << "the bus waits while the objective is up";
    EXPECT_EQ(b->lock, 0.0f);
    // Only Right is released. Up stays held across the OK click and is what sets the bus moving
    // afterwards.
    key(Key::Right, false);
    click("DialogsCanvas/ObjectiveDialog/Box/ButtonOk");
    wait(2.0);
    EXPECT_GT(b->speed, 3.0f);
    key(Key::Right, true);
    wait(0.5);
    EXPECT_GT(b->lock, 0.0f);
    key(Key::Right, false);
    key(Key::Up, false);
    key(Key::Down, true);
    wait(3.0);
    // Down first brakes and may then carry the bus into reverse, so a negative speed passes too.
    EXPECT_LE(b->speed, 0.0f);
    key(Key::Down, false);
}
