/*
 * Checks how components are reached by name and over time: messages with typed arguments,
 * repeating and single timers, coroutines, tag and path lookups, and scene changes. Receiver
 * declares its handlers under string names, which both sendMessage and the Invoke family use, and
 * notes each call in its own fields. Waiter does the same for coroutines through a log. The tests
 * start an action, advance the engine by frames or seconds and then read those fields, so the
 * fields of a destroyed object must not be read; one test counts through an outside integer for
 * that reason.
 */
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

using namespace engine;

namespace {

// visit hands each field to a visitor together with its name. With that, Value::record can wrap
// the struct as the argument of a message.
struct SwitchRecord {
    int state = 0;
    Ref<GameObject> sender;
    template <class V> void visit(V& v) {
        v("state", state);
        v("sender", sender);
    }
};

class Receiver : public Component {
  public:
    std::vector<std::string> got;
    int ticks = 0;
    int* tickSink = nullptr; // counts ticks where a test can still read them after the receiver is gone
    void ping() { got.push_back("ping"); }
    void takeInt(int v) { got.push_back("int " + std::to_string(v)); }
    void takeFloat(float v) { got.push_back("float " + std::to_string(v)); }
    void takeString(std::string s) { got.push_back("string " + s); }
    // A null object is a valid argument and is noted as "none".
    void takeObject(GameObject* g) { got.push_back(std::string("object ") + (g ? g->name() : "none")); }
    void takeRecord(SwitchRecord r) {
        // The sender is dereferenced without a check, so a record sent here has to name a living
        // object.
        got.push_back("record " + std::to_string(r.state) + " " + r.sender->name());
    }
    void tick() {
        ++ticks;
        if (tickSink) ++*tickSink;
    }
    // Cancels its own timer from inside the timer's call, on the third run. It shares the ticks
    // counter with tick(), so a test uses one or the other on a given receiver.
    void stopAfterThree() {
        if (++ticks == 3) CancelInvoke("stopAfterThree");
    }
    // The strings here are what callers pass to sendMessage, Invoke and CancelInvoke. Renaming a
    // method without its string keeps callers working; changing the string breaks them at run
    // time, not at compile time.
    static void declare(TypeBuilder<Receiver>& t) {
        t.handler("ping", &Receiver::ping)
            .handler("takeInt", &Receiver::takeInt)
            .handler("takeFloat", &Receiver::takeFloat)
            .handler("takeString", &Receiver::takeString)
            .handler("takeObject", &Receiver::takeObject)
            .handler("takeRecord", &Receiver::takeRecord)
            .handler("tick", &Receiver::tick)
            .handler("stopAfterThree", &Receiver::stopAfterThree);
    }
};
SY_COMPONENT(Receiver);

class Waiter : public Component {
  public:
    std::vector<std::string> log;
    Routine inner() {
        log.push_back("inner start");
        co_await seconds(0.5);
        log.push_back("inner end");
    }
    // Run to its end, this leaves six lines: begin, the frame number, inner start, inner end,
    // after inner, done. The wait on inner() holds the outer routine until the nested one has
    // finished.
    Routine run() {
        log.push_back("begin");
        co_await next_frame();
        log.push_back("frame " + std::to_string(Time::frameCount()));
        co_await inner();
        log.push_back("after inner");
        co_await seconds(1.0);
        log.push_back("done");
    }
    // Waits once before throwing, so the exception arises while a frame resumes the routine and
    // not inside StartCoroutine.
    Routine failing() {
        co_await next_frame();
        throw std::runtime_error("routine broke");
    }
    // Has no end of its own and logs one line per resumed frame, so the length of the log tells
    // whether it is still running.
    Routine forever() {
        while (true) {
            co_await next_frame();
            log.push_back("tick");
        }
    }
};
SY_COMPONENT(Waiter);

class MessagingTest : public ::testing::Test {
  protected:
    void SetUp() override { Engine::get().reset(); }
    void frame() { Engine::get().frame(1.0 / 60.0); }
};

} // namespace

TEST_F(MessagingTest, SendMessageConvertsTypedArguments) {
    GameObject* go = GameObject::create("target");
    auto* r = go->addComponent<Receiver>();
    GameObject* other = GameObject::create("other");
    SwitchRecord rec{1, Ref<GameObject>(other)};
    go->sendMessage("ping");
    go->sendMessage("takeInt", 7);
    go->sendMessage("takeFloat", 3); // an int reaches a float handler
    go->sendMessage("takeString", "abc");
    go->sendMessage("takeObject", other);
    go->sendMessage("takeRecord", Value::record(rec));
    // No frame is run before this check: sendMessage calls the handler directly. std::to_string
    // prints a float with six decimals, hence "float 3.000000".
    EXPECT_EQ(r->got, (std::vector<std::string>{"ping", "int 7", "float 3.000000", "string abc",
                                                "object other", "record 1 other"}));
}

TEST_F(MessagingTest, MissingReceiverIsLoggedOnlyWhenRequired) {
    LogCapture cap;
    GameObject* go = GameObject::create("lonely");
    // The empty braces stand for no argument, and the last parameter says whether a missing
    // receiver is to be logged.
    go->sendMessage("nobodyHome", {}, false);
    EXPECT_TRUE(cap.lines().empty());
    go->sendMessage("nobodyHome", {}, true);
    EXPECT_TRUE(cap.contains("SendMessage nobodyHome has no receiver!"));
    EXPECT_TRUE(cap.contains("lonely"));
}

TEST_F(MessagingTest, BroadcastReachesActiveDescendantsOnly) {
    GameObject* root = GameObject::create("root");
    auto* a = GameObject::create("a", root)->addComponent<Receiver>();
    GameObject* hidden = GameObject::create("hidden", root);
    auto* b = hidden->addComponent<Receiver>();
    // The receiver is already in place when its object is switched off, so its silence comes from
    // the inactive object and not from a missing handler.
    hidden->setActive(false);
    // Sits below "a", two levels under root, so the broadcast has to go deeper than direct
    // children.
    auto* c = GameObject::create("c", GameObject::find("root/a"))->addComponent<Receiver>();
    root->broadcastMessage("ping");
    EXPECT_EQ(a->got.size(), 1u);
    EXPECT_TRUE(b->got.empty());
    EXPECT_EQ(c->got.size(), 1u);
}

TEST_F(MessagingTest, ArgumentThatDoesNotFitIsLoggedNotCrashed) {
    LogCapture cap;
    auto* r = GameObject::create("t")->addComponent<Receiver>();
    r->gameObject()->sendMessage("takeObject", 5);
    // A number cannot become an object, so the handler is not called at all; a call with null
    // would have left "object none".
    EXPECT_TRUE(r->got.empty());
    EXPECT_TRUE(cap.contains("does not fit"));
}

TEST_F(MessagingTest, RepeatingTimerKeepsItsRemainder) {
    auto* r = GameObject::create("t")->addComponent<Receiver>();
    r->InvokeRepeating("tick", 0.1f, 0.1f);
    // 1/60 s frames do not divide 0.1 s; the count must still be exact.
    Engine::get().runFor(1.0);
    // Calls fall due at 0.1, 0.2 and so on up to 1.0 s, which makes ten.
    EXPECT_EQ(r->ticks, 10);
    EXPECT_TRUE(r->IsInvoking("tick"));
    r->CancelInvoke("tick");
    EXPECT_FALSE(r->IsInvoking("tick"));
    Engine::get().runFor(1.0);
    EXPECT_EQ(r->ticks, 10);
}

TEST_F(MessagingTest, FastTimerFiresSeveralTimesInOneFrame) {
    auto* r = GameObject::create("t")->addComponent<Receiver>();
    r->InvokeRepeating("tick", 0.01f, 0.01f);
    Engine::get().runFor(5.0);
    // 5.0 / 0.01 is 500 calls in 300 frames, so many frames must fire the timer twice. The margin
    // of one leaves room for rounding at the last boundary.
    EXPECT_NEAR(r->ticks, 500, 1);
}

TEST_F(MessagingTest, TimerCanCancelItselfAndInvokeRunsOnce) {
    auto* r = GameObject::create("t")->addComponent<Receiver>();
    // With no initial delay the three calls come within about 0.1 s. The rest of the second, room
    // for well over ten more, shows that the cancellation holds.
    r->InvokeRepeating("stopAfterThree", 0.0f, 0.05f);
    Engine::get().runFor(1.0);
    EXPECT_EQ(r->ticks, 3);
    r->got.clear();
    r->Invoke("ping", 0.25f);
    // 0.2 s is before the 0.25 s delay and 0.3 s is after it; the further second would reveal a
    // repeat.
    Engine::get().runFor(0.2);
    EXPECT_TRUE(r->got.empty());
    Engine::get().runFor(0.1);
    EXPECT_EQ(r->got.size(), 1u);
    Engine::get().runFor(1.0);
    EXPECT_EQ(r->got.size(), 1u);
}

TEST_F(MessagingTest, TimersStopWithTheirObject) {
    int ticked = 0;
    auto* r = GameObject::create("t")->addComponent<Receiver>();
    // The counter belongs to the test and outlives the receiver, whose own ticks cannot be read
    // once it is destroyed.
    r->tickSink = &ticked;
    r->InvokeRepeating("tick", 0.1f, 0.1f);
    Engine::get().runFor(0.35);
    ASSERT_GE(ticked, 2) << "the timer runs while its object lives";
    const int before = ticked;
    destroy(r->gameObject());
    Engine::get().runFor(1.0); // would crash or count if the timer outlived its component
    // The object goes at the end of the next frame, at about 0.367 s, before the call due at 0.4
    // s. The count therefore must not move at all.
    EXPECT_EQ(ticked, before);
}

TEST_F(MessagingTest, RoutinesResumeAfterUpdateAndRunNestedRoutines) {
    auto* w = GameObject::create("w")->addComponent<Waiter>();
    w->StartCoroutine(w->run());
    EXPECT_EQ(w->log, (std::vector<std::string>{"begin"})) << "runs at once up to its first wait";
    frame();
    // One frame carries run() past its first wait and straight into inner(), which logs and then
    // starts its 0.5 s wait: three lines in all.
    ASSERT_EQ(w->log.size(), 3u);
    EXPECT_EQ(w->log[1], "frame 1");
    EXPECT_EQ(w->log[2], "inner start");
    Engine::get().runFor(0.45);
    EXPECT_EQ(w->log.size(), 3u);
    Engine::get().runFor(0.1);
    // 0.45 + 0.1 s passes the 0.5 s wait. The end of inner() and the line after it have both
    // arrived, so finishing a nested routine resumes the outer one.
    EXPECT_EQ(w->log.size(), 5u);
    EXPECT_EQ(w->log[4], "after inner");
    // The 1 s wait began about 0.5 s after inner() started and ends near 1.5 s; this run reaches
    // 1.55 s.
    Engine::get().runFor(1.0);
    EXPECT_EQ(w->log.back(), "done");
}

TEST_F(MessagingTest, RoutinesStopOnDeactivateStopAllAndThrow) {
    LogCapture cap;
    auto* w = GameObject::create("w")->addComponent<Waiter>();
    w->StartCoroutine(w->forever());
    frame();
    frame();
    EXPECT_EQ(w->log.size(), 2u);
    w->gameObject()->setActive(false);
    w->gameObject()->setActive(true);
    frame();
    EXPECT_EQ(w->log.size(), 2u) << "deactivation stops routines for good";
    w->StartCoroutine(w->forever());
    frame();
    EXPECT_EQ(w->log.size(), 3u);
    w->StopAllCoroutines();
    frame();
    EXPECT_EQ(w->log.size(), 3u);
    int id = w->StartCoroutine(w->forever());
    // Stopped by the id StartCoroutine returned, before any frame could resume it, so not one more
    // line appears.
    w->StopCoroutine(id);
    frame();
    EXPECT_EQ(w->log.size(), 3u);
    w->StartCoroutine(w->failing());
    frame();
    EXPECT_TRUE(cap.contains("routine broke"));
}

TEST_F(MessagingTest, RoutineSecondsAreScaledTime) {
    auto* w = GameObject::create("w")->addComponent<Waiter>();
    w->StartCoroutine(w->inner());
    Time::setTimeScale(1e-7f);
    Engine::get().runFor(5.0);
    // The single line is "inner start", logged by StartCoroutine itself before time was slowed.
    // Five seconds at this scale add only 5e-7 s to the wait.
    EXPECT_EQ(w->log.size(), 1u) << "a frozen game does not advance routines";
    Time::setTimeScale(1);
    Engine::get().runFor(0.6);
    EXPECT_EQ(w->log.size(), 2u);
}

TEST_F(MessagingTest, TagLookupsAreInHierarchyOrderAndSkipInactive) {
    GameObject* r1 = GameObject::create("r1");
    GameObject* r2 = GameObject::create("r2");
    GameObject* a = GameObject::create("a", r1);
    GameObject* b = GameObject::create("b", r2);
    GameObject* c = GameObject::create("c", r1);
    GameObject* off = GameObject::create("off", r1);
    // The inactive object gets the tag too, so its absence from the result is due to its state
    // alone.
    for (GameObject* g : {a, b, c, off})
        g->setTag("railBlock");
    off->setActive(false);
    auto all = GameObject::findGameObjectsWithTag("railBlock");
    // Created in the order a, b, c, but c lies under r1 and so comes before b, which is under r2.
    EXPECT_EQ(all, (std::vector<GameObject*>{a, c, b}));
    EXPECT_EQ(GameObject::findWithTag("railBlock"), a);
    EXPECT_EQ(GameObject::find("off"), nullptr);
    EXPECT_EQ(GameObject::find("r1/c"), c);
    EXPECT_EQ(r1->transform().find("off"), off) << "a transform lookup also sees inactive children";
}

TEST_F(MessagingTest, ObjectsMarkedToSurviveOutliveASceneLoad) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "sy_core_scenes";
    fs::create_directories(dir);
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // load reads it.
    std::ofstream(dir / "one.json") << R"({"objects": [{"name": "inOne"}]})";
    std::ofstream(dir / "two.json") << R"({"objects": [{"name": "inTwo"}]})";
    ASSERT_TRUE(Engine::get().loadSceneNow((dir / "one.json").string()));
    GameObject* keep = GameObject::create("keeper");
    dontDestroyOnLoad(keep);
    Ref<GameObject> one(GameObject::find("inOne"));
    Engine::get().loadScene((dir / "two.json").string());
    EXPECT_TRUE(one) << "a load waits for the end of the frame";
    frame();
    EXPECT_FALSE(one);
    EXPECT_EQ(GameObject::find("keeper"), keep);
    EXPECT_NE(GameObject::find("inTwo"), nullptr);
    // The file has no "name" key, and the scene takes its name from the file without the
    // extension.
    EXPECT_EQ(Engine::get().activeScene().name(), "two");
}
