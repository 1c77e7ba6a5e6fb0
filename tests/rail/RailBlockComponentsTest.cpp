/*
 * Tests the parts attached to rail blocks and locomotives apart from a full train run: the switch
 * with its button, the level-crossing barriers and the train sounds. Calls on a component change
 * its own state at once, while the animator and the barrier events are read after a further frame.
 * Objects come from the test templates, and the fixture resets the engine and the template cache
 * around them. The sound test also depends on order, since the controller has no background source
 * until its first frame has run.
 */
#include "RailTestKit.h"

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/ui/UI.h"
#include "rail/RkRailBarriersController.h"
#include "rail/RkTrainSoundController.h"

using namespace railtest;
using Ardent::RailKit::RkRailBarriersController;
using Ardent::RailKit::RkTrainSoundController;
using engine::Engine;
using SwitchState = RkRotateRailSwitch::SwitchState;

namespace {
GameObject* switchButton(RkRotateRailSwitch* sw) {
    return sw->controlCanvas->gameObject()->getComponentInChildren<engine::Button>(true)->gameObject();
}
std::shared_ptr<engine::Sprite> picture(GameObject* button) {
    return button->getComponent<engine::Image>()->sprite;
}
} // namespace

class RailBlockParts : public RailScene {};

TEST_F(RailBlockParts, TwoPressesOfTheSwitchButtonReturnPointsAndPicture) {
    GameObject* b = block("SwitchBlock", "railBlock_4", {0, 0, 0});
    auto* sw = b->getComponentInChildren<RkRotateRailSwitch>();
    GameObject* button = switchButton(sw);
    // Both pictures must be set and not null, or the later comparisons could pass with two empty
    // pointers.
    ASSERT_TRUE(sw->imageGoAhead && sw->imageGoTurn);
    Engine::get().frame(kStep);
    auto* animator = sw->getComponent<engine::Animator>();

    sw->goyRailSwitchButton(button);
    EXPECT_EQ(sw->switchState, SwitchState::GoTurn);
    EXPECT_EQ(picture(button), sw->imageGoTurn);
    // The switch state and the picture change inside the call, but the animator enters its new
    // state only when a frame advances it.
    Engine::get().frame(kStep);
    EXPECT_EQ(animator->currentStateName(), "Turn");

    // The station panel's throw is the same toggle.
    ASSERT_TRUE(sw->callHandler("goyRailSwitchButton", engine::Value(button)));
    EXPECT_EQ(sw->switchState, SwitchState::GoAhead);
    EXPECT_EQ(picture(button), sw->imageGoAhead);
    Engine::get().frame(kStep);
    EXPECT_EQ(animator->currentStateName(), "Straight");
    // The handler is also called with an explicit second argument, here true and in the next test
    // false. In both cases the points still toggle.
    sw->goyRailSwitchButton(button, true);
    EXPECT_EQ(sw->switchState, SwitchState::GoTurn);
}

TEST_F(RailBlockParts, SwitchWithoutManualSwitchingHidesItsButtonButStillThrows) {
    GameObject* t = engine::Resources::loadTemplate("RailTest/SwitchBlock");
    // This edits the cached template, so the setting is in place before the instance wakes. SetUp
    // clears the cache, which keeps the change out of other tests.
    t->getComponentInChildren<RkRotateRailSwitch>(true)->useManualSwitching = false;
    GameObject* b = engine::instantiate(t);
    auto* sw = b->getComponentInChildren<RkRotateRailSwitch>();
    Engine::get().frame(kStep);
    EXPECT_FALSE(sw->controlCanvas->enabled());
    sw->goTurnSwitch();
    EXPECT_EQ(sw->switchState, SwitchState::GoTurn);
    EXPECT_EQ(picture(switchButton(sw)), sw->imageGoTurn);
    // Hiding the canvas affects the control on screen, not the handler. The direct call still
    // takes the points from GoTurn back to GoAhead.
    sw->goyRailSwitchButton(switchButton(sw), false);
    EXPECT_EQ(sw->switchState, SwitchState::GoAhead);
}

TEST_F(RailBlockParts, BarrierRaiseFindsThemUpAfterAnEarlierRaise) {
    GameObject* b = block("LevelCrossingBlock", "railBlock_2", {0, 0, 0});
    auto* barriers = b->getComponent<RkRailBarriersController>();
    auto* rec = b->transform().find("barrier_2")->getComponent<BarrierRecorder>();
    // Lowering the barriers also schedules their raise. The manual raise that follows leaves that
    // timer pending, so it comes due with the barriers already up.
    barriers->animateBarrier(false);
    EXPECT_TRUE(barriers->IsInvoking(RkRailBarriersController::kTimerUpBarrier));
    Engine::get().frame(kStep);
    barriers->upBarrier();
    Engine::get().frame(kStep);
    EXPECT_EQ(barriers->barrierState, RkRailBarriersController::BarrierState::isUp);
    // The wait outlasts the three-second hold, so the scheduled raise has fired by the time the
    // events are counted.
    run(3.1);
    EXPECT_EQ(rec->downs.size(), 1u);
    EXPECT_EQ(rec->ups.size(), 1u) << "the scheduled raise found the barriers up and did nothing";
}

TEST_F(RailBlockParts, TrainSoundsUseTwoSources) {
    // The scene holds no track, so path following is switched off and the walker serves just to
    // start the running sound.
    GameObject* loco =
        locomotive("trainLocomotor_0", {0, 0, 0}, {0, 0, 1}, [](SplineWalker& w) { w.useRkPath = false; });
    auto* sound = loco->getComponent<RkTrainSoundController>();
    // Leaving the inactive staging object activates the locomotive. Its start still waits for the
    // next frame, which opens a gap in which the sound controller is active but has no source.
    loco->transform().setParent(static_cast<GameObject*>(nullptr), true);
    sound->setBackgroundSound(true); // before its start: no source yet
    EXPECT_FALSE(sound->_audioBackground);
    EXPECT_EQ(GameObject::find("trainBackgroundSound(Clone)"), nullptr);

    Engine::get().frame(kStep);
    engine::AudioSource* bg = sound->_audioBackground.get();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->gameObject(), GameObject::find("trainBackgroundSound(Clone)")) << "an object of its own";
    EXPECT_EQ(sound->_audioExtraSound.get(), loco->getComponent<engine::AudioSource>());
    EXPECT_TRUE(bg->isPlaying()) << "the walker starts the running sound";
    EXPECT_TRUE(bg->loop);

    sound->playHorn();
    Engine::get().frame(kStep);
    EXPECT_TRUE(bg->isPlaying()) << "the horn does not interrupt the running sound";
    EXPECT_EQ(sound->_audioExtraSound->oneShotCount(), 1);
    EXPECT_EQ(bg->oneShotCount(), 0);

    // Playing for a second first moves the position well past 0.05, so the small value read
    // afterwards can only come from a restart.
    run(1.0);
    sound->setBackgroundSound(true);
    Engine::get().frame(kStep);
    EXPECT_LT(bg->time(), 0.05f) << "restarts from the beginning";
    sound->setBackgroundSound(false);
    EXPECT_FALSE(bg->isPlaying());
    sound->playStopping();
    sound->playDoors();
    // The horn, the stopping sound and the doors add up to three one-shots on the extra source.
    EXPECT_EQ(sound->_audioExtraSound->oneShotCount(), 3);
}
