/*
 * Steps the engine by hand, one frame or a stretch of time at a time, and checks which component
 * callbacks ran, in which order and on which object. Recorder writes "object.Callback" strings
 * into one list shared by the whole program, which the fixture empties before a test and
 * filtered() narrows down afterwards. Several tests compare the list exactly, so they clear it
 * between phases; an entry left from an earlier phase would make the comparison fail.
 */
#include "engine/Engine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// One function-local static holds the list, so entries stay from one test to the next until
// somebody clears them. Callers get a reference and append or clear in place.
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

// Records every callback with its object's name.
class Recorder : public Component {
  public:
    void Awake() override { calls().push_back(name() + ".Awake"); }
    void OnEnable() override { calls().push_back(name() + ".OnEnable"); }
    void Start() override { calls().push_back(name() + ".Start"); }
    void Update() override { calls().push_back(name() + ".Update"); }
    void LateUpdate() override { calls().push_back(name() + ".LateUpdate"); }
    void FixedUpdate() override { calls().push_back(name() + ".FixedUpdate"); }
    void OnDisable() override { calls().push_back(name() + ".OnDisable"); }
    void OnDestroy() override { calls().push_back(name() + ".OnDestroy"); }
};
SY_COMPONENT(Recorder);

class NoTicks : public Component {};
SY_COMPONENT(NoTicks);

class Thrower : public Component {
  public:
    int updates = 0;
    void Update() override {
        ++updates;
        throw std::runtime_error("boom");
    }
};
SY_COMPONENT(Thrower);

class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset goes first, so that any callback a leftover Recorder gets from it is wiped by
        // the clear that follows.
        Engine::get().reset();
        calls().clear();
    }
    void frame() { Engine::get().frame(1.0 / 60.0); }
};

// Keeps recorded order and matches a fragment anywhere in the entry, object name included. An
// entry containing two of the fragments would be added twice, so callers pass fragments that do
// not overlap.
std::vector<std::string> filtered(std::initializer_list<const char*> keep) {
    std::vector<std::string> out;
    for (auto& c : calls())
        for (const char* k : keep)
            if (c.find(k) != std::string::npos) out.push_back(c);
    return out;
}

} // namespace

TEST_F(CoreTest, LifecycleRunsInDocumentedOrder) {
    GameObject* a = GameObject::create("a");
    a->addComponent<Recorder>();
    // On an active object addComponent delivers both callbacks before it returns; Start has to
    // wait for a frame.
    EXPECT_EQ(calls(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    calls().clear();
    // 0.02 s frames: one physics step each.
    Engine::get().frame(0.02);
    EXPECT_EQ(calls(), (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    calls().clear();
    a->setActive(false);
    destroy(a);
    Engine::get().frame(0.02);
    // OnDisable belongs to setActive and is not repeated by the destruction, and the last frame
    // gives the inactive object no further update.
    EXPECT_EQ(calls(), (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

TEST_F(CoreTest, AwakeRunsForDisabledComponentsButStartWaitsForEnable) {
    GameObject* holder = GameObject::create("holder");
    holder->setActive(false);
    GameObject* b = GameObject::create("b", holder);
    auto* r = b->addComponent<Recorder>();
    // Disabled before the object is first active, so that activation can deliver Awake without
    // OnEnable.
    r->setEnabled(false);
    EXPECT_TRUE(calls().empty()) << "nothing runs while the object is inactive";
    holder->setActive(true);
    EXPECT_EQ(calls(), (std::vector<std::string>{"b.Awake"}));
    frame();
    frame();
    EXPECT_EQ(calls(), (std::vector<std::string>{"b.Awake"}))
        << "a disabled component gets no Start or Update";
    r->setEnabled(true);
    frame();
    EXPECT_EQ(filtered({"Start", "OnEnable"}), (std::vector<std::string>{"b.OnEnable", "b.Start"}));
    calls().clear();
    holder->setActive(false);
    holder->setActive(true);
    EXPECT_EQ(calls(), (std::vector<std::string>{"b.OnDisable", "b.OnEnable"}))
        << "Awake and Start run once only";
}

TEST_F(CoreTest, ObjectsCreatedDuringAFrameStartOnTheNextFrame) {
    struct Spawner : Component {
        bool spawned = false;
        void Update() override {
            // Spawning once keeps every "late." entry tied to a single object.
            if (spawned) return;
            spawned = true;
            GameObject::create("late")->addComponent<Recorder>();
        }
    };
    GameObject::create("spawner")->addComponent<Spawner>();
    frame(); // spawner starts, and its first Update creates "late"
    // Awake and OnEnable ran inside the spawner's Update. That Start is absent shows the new
    // object sat out the rest of that frame.
    EXPECT_EQ(filtered({"late"}), (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    frame();
    auto late = filtered({"late.Start", "late.Update"});
    // Stops the test here if entries are missing, since the next lines index the first two.
    ASSERT_GE(late.size(), 2u);
    EXPECT_EQ(late[0], "late.Start");
    EXPECT_EQ(late[1], "late.Update");
}

TEST_F(CoreTest, DestroyTakesEffectAtEndOfFrameAndWeakRefsReadNone) {
    GameObject* go = GameObject::create("victim");
    GameObject* child = GameObject::create("child", go);
    auto* comp = child->addComponent<NoTicks>();
    // The three refs cover the object, its child and a component on the child, so the test sees
    // that the destruction reaches down the tree.
    Ref<GameObject> ref(go);
    Ref<GameObject> childRef(child);
    Ref<NoTicks> compRef(comp);
    destroy(go);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    EXPECT_EQ(GameObject::find("victim"), go);
    frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(GameObject::find("victim"), nullptr);
}

TEST_F(CoreTest, DestroyWithDelayWaitsForScaledTime) {
    GameObject* go = GameObject::create("later");
    Ref<GameObject> ref(go);
    destroy(go, 0.5f);
    // 0.4 s falls short of the 0.5 s delay, and the next 0.2 s makes 0.6 s, which is past it.
    // Neither check depends on the exact frame in which the delay runs out.
    Engine::get().runFor(0.4);
    EXPECT_TRUE(ref);
    Engine::get().runFor(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(CoreTest, OnlyComponentsThatDefineUpdateAreTicked) {
    EXPECT_FALSE(registerComponent<NoTicks>().hasUpdate);
    EXPECT_FALSE(registerComponent<NoTicks>().hasFixedUpdate);
    EXPECT_TRUE(registerComponent<Recorder>().hasUpdate);
    EXPECT_TRUE(registerComponent<Recorder>().hasLateUpdate);
}

TEST_F(CoreTest, AnExceptionInGameCodeIsOneLogLineAndTheGameGoesOn) {
    LogCapture cap;
    GameObject* go = GameObject::create("bad");
    auto* t = go->addComponent<Thrower>();
    GameObject::create("good")->addComponent<Recorder>();
    frame();
    frame();
    // Two updates in two frames show that a component which has thrown is still ticked, with one
    // log line for each throw.
    EXPECT_EQ(t->updates, 2);
    EXPECT_EQ(cap.count("Exception in Thrower.Update on 'bad': boom"), 2);
    EXPECT_EQ(filtered({"good.Update"}).size(), 2u);
}

TEST_F(CoreTest, FixedStepComesFromAnAccumulatorOfScaledTime) {
    struct Counter : Component {
        int steps = 0;
        float dt = 0;
        void FixedUpdate() override {
            ++steps;
            dt = Time::deltaTime();
        }
    };
    auto* c = GameObject::create("c")->addComponent<Counter>();
    frame(); // Start
    c->steps = 0;
    Engine::get().runFor(1.0);
    // 1.0 / 0.02 gives 50 steps. The first frame's 1/60 s is less than a step, so even 1.0167 s in
    // the accumulator makes 50.
    EXPECT_EQ(c->steps, 50);
    // Inside FixedUpdate the delta is the fixed step, not the 1/60 s of the frame around it.
    EXPECT_FLOAT_EQ(c->dt, 0.02f);
    Time::setTimeScale(1e-7f);
    c->steps = 0;
    Engine::get().runFor(10.0);
    EXPECT_EQ(c->steps, 0) << "a frozen game takes no physics steps";
    EXPECT_NEAR(Time::deltaTime(), 1e-7f / 60.0f, 1e-12);
    // The single frame, then 1 s and 10 s at 60 frames each: runFor counts unscaled time, so the
    // tiny time scale does not reduce the number of frames.
    EXPECT_EQ(Time::frameCount(), 1 + 60 + 600);
}

TEST_F(CoreTest, AwakeSeesTheWholeNewlyActiveHierarchy) {
    struct Counter : Component {
        size_t seen = 0;
        void Awake() override { seen = gameObject()->getComponentsInChildren<NoTicks>().size(); }
    };
    GameObject* root = GameObject::create("root");
    root->setActive(false);
    // Added while root is inactive, which holds Awake back until the tree below is built; on an
    // active root it would run at once and count nothing.
    auto* counter = root->addComponent<Counter>();
    GameObject::create("a", root)->addComponent<NoTicks>();
    GameObject::create("b", GameObject::create("mid", root))->addComponent<NoTicks>();
    root->setActive(true);
    EXPECT_EQ(counter->seen, 2u) << "children are active when their parent's Awake runs";
}
