/*
 * Runs animation state machines in frames of 1/60 s and checks the state they are in, the pose
 * their tracks give and the events that arrive. SetUp loads the crossing scene afresh and keeps
 * pointers to the barrier and its parts; a typical test then sets a parameter or calls Play, runs
 * frames and reads the result. Walker objects built in code cover bool transitions and
 * reactivation. Damaged or absent controllers must give a reason, either thrown or logged.
 */
#include "engine/Engine.h"
#include "engine/anim/Animation.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;

namespace {

// Records the animation events it receives, as "function:argument".
class AnimatorEventProbe : public Component {
  public:
    // Kept in order of arrival; the argument follows the colon, so barrierLowered(2) is stored as
    // "barrierLowered:2".
    std::vector<std::string> calls;
    Color color;
    void loweringStarted() { calls.push_back("loweringStarted"); }
    void barrierLowered(int n) { calls.push_back("barrierLowered:" + std::to_string(n)); }
    void blink(std::string c) { calls.push_back("blink:" + c); }
    int count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    static void declare(TypeBuilder<AnimatorEventProbe>& t) {
        t.field("color", &AnimatorEventProbe::color);
        t.handler("loweringStarted", &AnimatorEventProbe::loweringStarted)
            .handler("barrierLowered", &AnimatorEventProbe::barrierLowered)
            .handler("blink", &AnimatorEventProbe::blink);
    }
};
SY_COMPONENT(AnimatorEventProbe);

class AnimatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::get().reset();
        Resources::clearCache();
        Resources::addRoot(SWITCHYARD_TEST_DIR "/engine/fixtures");
        // A fatal failure in SetUp keeps the test body from running, so tests may use the
        // animator, its controller and the probe without checking them.
        ASSERT_TRUE(
            Engine::get().loadSceneNow(SWITCHYARD_TEST_DIR "/engine/fixtures/anim/crossing_scene.json"));
        barrier = GameObject::find("crossing/barrier");
        ASSERT_TRUE(barrier);
        anim = barrier->getComponent<Animator>();
        probe = barrier->getComponent<AnimatorEventProbe>();
        arm = &barrier->transform().find("arm")->transform();
        lamp = barrier->transform().find("lamp");
        ASSERT_TRUE(anim && anim->controller && probe);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            Engine::get().frame(1.0 / 60.0);
    }
    GameObject* barrier = nullptr;
    Animator* anim = nullptr;
    AnimatorEventProbe* probe = nullptr;
    Transform* arm = nullptr;
    GameObject* lamp = nullptr;
};

// The controller comes from the fixture root that SetUp adds, so this has to be called from a test
// body. Nothing needs a frame before use: the default state is there once the controller is set.
GameObject* walkerWith(const char* name) {
    GameObject* go = GameObject::create(name);
    auto* a = go->addComponent<Animator>();
    a->controller = Resources::load<AnimatorController>("anim/walker");
    return go;
}

} // namespace

TEST_F(AnimatorTest, StartsInTheDefaultState) {
    EXPECT_EQ(anim->currentStateName(), "Up");
    EXPECT_TRUE(anim->isInState("Up"));
    EXPECT_FALSE(anim->isInState("Down"));
}

TEST_F(AnimatorTest, TriggerReachesAStateWhoseEventsCallHandlersWithTheirArgument) {
    frames(1);
    anim->SetTrigger("goDown");
    // One frame both takes the transition and calls the event at time 0 of the new state.
    frames(1);
    EXPECT_EQ(anim->currentStateName(), "Lowering");
    EXPECT_FALSE(anim->isTriggerSet("goDown")); // consumed by the transition
    EXPECT_EQ(probe->calls, std::vector<std::string>{"loweringStarted"});
    // 1 + 118 = 119 frames leave the state 1/60 s short of its end, where the event with argument
    // 2 sits.
    frames(118); // 119 frames into a 2 s state
    EXPECT_EQ(probe->count("barrierLowered:2"), 0);
    frames(1);
    EXPECT_EQ(probe->count("barrierLowered:2"), 1);
    frames(1); // exit time 1 leads on
    EXPECT_EQ(anim->currentStateName(), "Down");
    frames(120);
    EXPECT_EQ(probe->count("barrierLowered:2"), 1); // a state that does not loop calls its events once
}

TEST_F(AnimatorTest, LoopingStateCallsItsEventsEveryRound) {
    anim->Play("Down");
    frames(180); // three rounds of 1 s, event at 0.5 in each
    EXPECT_EQ(probe->count("blink:red"), 3);
    // 180 frames are 3 s in a state of 1 s, so the value is near 3; its whole part counts the
    // rounds.
    EXPECT_GT(anim->normalizedTime(), 2.9f); // grows past 1 in a looping state
    EXPECT_TRUE(anim->isInState("Down"));
}

TEST_F(AnimatorTest, TracksAreSampledBetweenKeysAtHalfTheLength) {
    anim->Play("Lowering");
    frames(30);
    EXPECT_FALSE(lamp->activeSelf()); // the "active" key at 1 s has not come yet
    // 60 frames are 1 s of the 2 s state: y is at -2 on its way to -4, the turn is at 45 degrees,
    // and the lamp's key has just been reached.
    frames(30);
    EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-5f);
    EXPECT_NEAR(arm->localPosition().y, -2.0f, 1e-4f);
    EXPECT_NEAR(arm->localEulerAngles().z, 45.0f, 1e-3f);
    EXPECT_NEAR(arm->localScale().x, 2.0f, 1e-4f);
    EXPECT_TRUE(lamp->activeSelf());
    frames(90); // past the end: the last key holds
    EXPECT_NEAR(arm->localPosition().y, -4.0f, 1e-4f);
}

// The objects a state animates are found by their paths again whenever names or parents change: a part
// renamed away stops being animated, and the one that now answers to the path takes its place.
TEST_F(AnimatorTest, TracksFollowTheirPathsWhenPartsAreRenamedOrMoved) {
    GameObject* spare = GameObject::create("spare", barrier);
    GameObject* holder = GameObject::create("holder", barrier);
    frames(2); // "Up" holds the arm's turn at 0
    auto turnOf = [](GameObject* g) { return g->transform().localEulerAngles().z; };
    // "Up" holds the turn at 0, so giving both objects 30 tells them apart after a frame: 0 means
    // animated, 30 means left alone.
    auto turnBoth = [&] {
        arm->setLocalEulerAngles(Vec3(0, 0, 30));
        spare->transform().setLocalEulerAngles(Vec3(0, 0, 30));
    };
    turnBoth();
    frames(1);
    ASSERT_NEAR(turnOf(arm->gameObject()), 0.0f, 1e-3f);

    // Names alone change.
    arm->gameObject()->setName("oldArm");
    spare->setName("arm");
    turnBoth();
    frames(1);
    EXPECT_NEAR(turnOf(spare), 0.0f, 1e-3f) << "the part now named arm answers to the path";
    EXPECT_NEAR(turnOf(arm->gameObject()), 30.0f, 1e-3f) << "the renamed one is left alone";

    // A parent alone changes: nothing is named arm under the barrier any more.
    spare->transform().setParent(holder, false);
    turnBoth();
    frames(1);
    EXPECT_NEAR(turnOf(spare), 30.0f, 1e-3f) << "moved away, it is not animated";

    // No new turn is set here: the arm still has the 30 from the step before, so only the animator
    // can bring it to 0.
    arm->gameObject()->setName("arm");
    frames(1);
    EXPECT_NEAR(turnOf(arm->gameObject()), 0.0f, 1e-3f) << "named back, it is animated again";
}

TEST_F(AnimatorTest, PlayJumpsToAStateAtANormalizedTime) {
    // Three quarters of the way to y -4 is -3; the frame that follows adds 4 / 120, about 0.033,
    // which the tolerance of 0.05 takes in.
    anim->Play("Lowering", 0.75f);
    EXPECT_EQ(anim->currentStateName(), "Lowering");
    frames(1);
    EXPECT_NEAR(arm->localPosition().y, -3.0f, 0.05f);
    EXPECT_EQ(probe->count("loweringStarted"), 0); // started past the event at 0
    anim->Play(Animator::StringToHash("Up"));
    EXPECT_EQ(anim->currentStateName(), "Up");
}

TEST_F(AnimatorTest, HashOverloadsDriveTheSameParameters) {
    anim->SetTrigger(Animator::StringToHash("goDown"));
    frames(1);
    EXPECT_EQ(anim->currentStateName(), "Lowering");
    // Written by hash, then read back by name and by hash, so both ways must lead to one stored
    // value.
    anim->SetBool(Animator::StringToHash("closeBarrier"), true);
    EXPECT_TRUE(anim->GetBool("closeBarrier"));
    EXPECT_TRUE(anim->GetBool(Animator::StringToHash("closeBarrier")));
}

TEST_F(AnimatorTest, TriggersWaitUntilATransitionConsumesThemOrTheyAreReset) {
    // In Up, "goUp" has nowhere to lead (the any-state transition skips its own target), so it waits.
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "kept");
        anim->Play("Up");
        frames(1);
        anim->SetTrigger("goUp");
        frames(5);
        EXPECT_TRUE(anim->isTriggerSet("goUp"));
        if (reset) anim->ResetTrigger("goUp");
        anim->SetTrigger("goDown");
        // In the "kept" round both triggers are set, yet one frame goes only as far as Lowering:
        // goDown is taken now and goUp is left for the next frame.
        frames(1);
        EXPECT_EQ(anim->currentStateName(), "Lowering");
        // If still set, goUp now leads back to Up through the any-state transition; after a reset
        // nothing pulls the state away from Lowering.
        frames(1);
        EXPECT_EQ(anim->currentStateName(), reset ? "Lowering" : "Up");
    }
}

TEST_F(AnimatorTest, AnyStateBoolTransitionDoesNotRestartItsTargetEveryFrame) {
    anim->SetBool("closeBarrier", true);
    frames(1);
    EXPECT_EQ(anim->currentStateName(), "Lowering");
    // 1 + 59 frames are 1 s of 2 s. The bool stays true after the transition, unlike a trigger, so
    // a restart on each frame would pin the time near 0 and call loweringStarted again and again.
    frames(59);
    EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-5f);
    EXPECT_EQ(probe->count("loweringStarted"), 1);
}

TEST_F(AnimatorTest, BoolTransitionsFollowTheValue) {
    GameObject* go = walkerWith("passenger");
    auto* a = go->getComponent<Animator>();
    EXPECT_FALSE(a->GetBool("isWalking"));
    EXPECT_TRUE(a->GetBool("open_trainDoors")); // declared default
    struct Step {
        const char* param;
        bool value;
        int frames;
        const char* state;
    };
    // The steps form one run, each starting in the state the one before left, so their order
    // matters. The last shows a transition on a false value: from Idle to DoorsOpen once
    // open_trainDoors loses its default of true.
    const Step steps[] = {
        {"isWalking", true, 1, "Walk"},  {"isWalking", true, 120, "Walk"}, // a looping state stays
        {"isWalking", false, 1, "Idle"}, {"isWalking", true, 1, "Walk"},
        {"isWalking", false, 1, "Idle"}, {"open_trainDoors", false, 1, "DoorsOpen"},
    };
    for (const Step& s : steps) {
        a->SetBool(s.param, s.value);
        EXPECT_EQ(a->GetBool(s.param), s.value);
        frames(s.frames);
        EXPECT_EQ(a->currentStateName(), s.state) << s.param << "=" << s.value;
    }
}

TEST_F(AnimatorTest, TimeScaleOfOneTenMillionthHoldsTheAnimator) {
    Time::setTimeScale(1e-7f);
    anim->SetTrigger("goDown");
    // 10 s at 1e-7 are 1e-6 s, or 5e-7 of the 2 s state. The transition still happens, as a
    // trigger does not wait for game time to pass.
    Engine::get().runFor(10.0);
    EXPECT_EQ(anim->currentStateName(), "Lowering");
    EXPECT_LT(anim->normalizedTime(), 1e-5f);
    EXPECT_NEAR(arm->localEulerAngles().z, 0.0f, 1e-3f);
    EXPECT_EQ(probe->count("barrierLowered:2"), 0);
    Time::setTimeScale(1.0f);
    // 2 s reach the event at the end of Lowering; the extra 0.05 s is three frames of margin.
    Engine::get().runFor(2.05);
    EXPECT_EQ(probe->count("barrierLowered:2"), 1);
}

TEST_F(AnimatorTest, ReactivationStartsOverUnlessTheStateIsKept) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "start over");
        GameObject* go = walkerWith(keep ? "kept" : "fresh");
        auto* a = go->getComponent<Animator>();
        a->keepStateOnDisable = keep;
        a->SetBool("isWalking", true);
        frames(1);
        ASSERT_EQ(a->currentStateName(), "Walk");
        go->setActive(false);
        frames(3);
        go->setActive(true);
        // Read before another frame runs, so the outcome belongs to the deactivation and
        // activation alone. When the state is not kept, the parameters fall back with it and
        // isWalking is false again.
        EXPECT_EQ(a->currentStateName(), keep ? "Walk" : "Idle");
        EXPECT_EQ(a->GetBool("isWalking"), keep);
    }
}

TEST_F(AnimatorTest, DisabledAnimatorDoesNotAdvance) {
    anim->Play("Lowering");
    frames(30);
    anim->setEnabled(false);
    // 30 of 120 frames have run, so about 0.25 has to stand unchanged after 60 more.
    const float held = anim->normalizedTime();
    frames(60);
    EXPECT_FLOAT_EQ(anim->normalizedTime(), held);
}

TEST_F(AnimatorTest, UnknownNamesAreLoggedWithTheObjectAndChangeNothing) {
    LogCapture cap;
    anim->SetTrigger("goSideways");
    anim->SetBool("goDown", true); // a trigger, not a bool
    anim->Play("Sideways");
    EXPECT_TRUE(cap.contains("parameter 'goSideways' is not a trigger"));
    EXPECT_TRUE(cap.contains("parameter 'goDown' is not a bool"));
    EXPECT_TRUE(cap.contains("state 'Sideways' is not in the controller"));
    // One line for each of the three calls, and each gives the object's full path.
    EXPECT_EQ(cap.count("(object 'crossing/barrier')"), 3);
    EXPECT_EQ(anim->currentStateName(), "Up");
    EXPECT_FALSE(anim->isTriggerSet("goDown"));
}

TEST_F(AnimatorTest, EventWithoutReceiverIsLogged) {
    // The probe pointer must not be used from here on. A frame runs before the trigger so that the
    // component is gone when the event is called, and the capture starts after that.
    destroy(probe);
    frames(1);
    LogCapture cap;
    anim->SetTrigger("goDown");
    frames(1);
    EXPECT_TRUE(cap.contains("loweringStarted has no receiver"));
}

TEST_F(AnimatorTest, NamedHandlersLetSceneDataDriveIt) {
    // SetTrigger needs a frame before the state changes, while Play changes it within the call.
    barrier->sendMessage("SetTrigger", std::string("goDown"));
    frames(1);
    EXPECT_EQ(anim->currentStateName(), "Lowering");
    barrier->sendMessage("Play", std::string("Down"));
    EXPECT_EQ(anim->currentStateName(), "Down");
}

TEST_F(AnimatorTest, DamagedControllerDataIsRejectedWithTheReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each text aims at a single defect, so that the wanted reason is the one reported. The
    // transition to B, for instance, carries an exitTime; without it the missing condition would
    // be a second defect.
    const Case cases[] = {
        {R"({"states": [{"name": "A"}], "bogus": 1})", "unknown key \"bogus\""},
        {R"({"states": []})", "at least one state"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "declared twice"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
         "unknown state \"B\""},
        {R"({"parameters": [{"name": "b", "type": "bool"}], "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "trigger": "b"}]})",
         "\"b\" is not a trigger"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})", "has no condition"},
        {R"({"states": [{"name": "A", "tracks": [{"property": "localPosition", "keys": [[1, [0,0,0]], [0, [1,1,1]]]}]}]})",
         "rising time"},
        {R"({"states": [{"name": "A", "tracks": [{"property": "rotation", "keys": [[0, [0,0,0]]]}]}]})",
         "unknown property \"rotation\""},
        {R"({"states": [{"name": "A", "tracks": [{"property": "localScale", "keys": [[0, [0,0]]]}]}]})",
         "array of 3 numbers"},
        {R"({"states": [{"name": "A", "events": [{"time": 0, "function": "f", "int": 1, "string": "x"}]}]})",
         "one argument at most"},
        {R"({"parameters": [{"name": "t", "type": "float"}], "states": [{"name": "A"}]})",
         "\"trigger\" or \"bool\""},
        {R"({"defaultState": "Z", "states": [{"name": "A"}]})", "default state \"Z\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            AnimatorController::fromJson(Json::parse(c.json), "test.anim.json");
            // Reached only if nothing was thrown. The failure is not fatal, so the cases after it
            // still run.
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            // The source name given to fromJson has to be in the message too, so that the damaged
            // data can be found from it.
            EXPECT_NE(std::string(e.what()).find("test.anim.json"), std::string::npos) << e.what();
        }
    }
}

TEST_F(AnimatorTest, DamagedControllerFileIsLoggedAndNotLoaded) {
    LogCapture cap;
    // fromJson throws on bad data; loading through Resources turns that into a log line and an
    // empty pointer.
    EXPECT_FALSE(Resources::load<AnimatorController>("anim/broken"));
    EXPECT_TRUE(cap.contains("unknown key \"lenght\""));
}

TEST_F(AnimatorTest, AnimatorWithoutControllerLogsAndAnswersEmpty) {
    GameObject* go = GameObject::create("bare");
    auto* a = go->addComponent<Animator>();
    LogCapture cap;
    a->SetTrigger("goDown");
    EXPECT_TRUE(cap.contains("the animator on 'bare' has no controller"));
    EXPECT_EQ(a->currentStateName(), "");
    frames(2); // and nothing breaks while it runs
    // The state is read with no frame in between: a controller set late is taken up at once, even
    // after frames without one.
    a->controller = Resources::load<AnimatorController>("anim/walker");
    EXPECT_EQ(a->currentStateName(), "Idle");
}
