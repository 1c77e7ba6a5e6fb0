/*
 * Checks how pushed key and pointer events turn into the state that game code polls. The tests
 * push events first and then run a frame, since it is the frame that makes them visible as held
 * keys and as down or up edges. One test polls from inside a component's callbacks and logs the
 * frame numbers; the others ask Input directly after the frame. Input is static and shared by all
 * tests, so the fixture clears it along with the engine before and after each one.
 */
#include "engine/Engine.h"
#include "engine/input/Input.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Reads the keys in Update and FixedUpdate, as game code does.
class KeyWatcher : public Component {
  public:
    std::vector<std::string> seen;
    void Update() override {
        if (Input::getKeyDown(Key::Escape)) seen.push_back("down " + std::to_string(Time::frameCount()));
        if (Input::getKeyUp(Key::Escape)) seen.push_back("up " + std::to_string(Time::frameCount()));
    }
    // Has its own label, so an edge seen in a physics step cannot be mistaken for one seen in
    // Update. An entry "fixed down 3" would mean that the press outlived its frame.
    void FixedUpdate() override {
        if (Input::getKeyDown(Key::Escape))
            seen.push_back("fixed down " + std::to_string(Time::frameCount()));
    }
};
SY_COMPONENT(KeyWatcher);

class InputKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::get().reset();
        Input::reset();
    }
    void TearDown() override {
        Engine::get().reset();
        Input::reset();
    }
};

TEST_F(InputKeys, KeyEdgesLastOneFrameAndHeldKeysStayHeld) {
    auto* w = GameObject::create("Pause")->addComponent<KeyWatcher>();
    Engine::get().frame(1.0 / 60); // frame 1: started
    Input::pushKey(Key::Escape, true);
    Engine::get().frame(0.05); // frame 2: down (long enough for physics steps in the next frame)
    EXPECT_TRUE(Input::getKey(Key::Escape));
    Engine::get().frame(0.05); // frame 3: held, no edge (not even in its FixedUpdate)
    EXPECT_TRUE(Input::getKey(Key::Escape));
    EXPECT_FALSE(Input::getKeyDown(Key::Escape));
    Input::pushKey(Key::Escape, true); // a repeat while held is no new press
    Input::pushKey(Key::Escape, false);
    Engine::get().frame(0.05); // frame 4: up
    EXPECT_FALSE(Input::getKey(Key::Escape));
    // The full log is compared, so a second "down" from the repeated press or a late edge in
    // FixedUpdate fails as well as a missing entry.
    EXPECT_EQ(w->seen, (std::vector<std::string>{"down 2", "up 4"}));
}

TEST_F(InputKeys, ATapWithinOneFrameGivesBothEdges) {
    Input::pushKey(Key::Enter, true);
    // Press and release both arrive before the frame. Keeping only the final state would lose the
    // tap, so both edges are reported although the key is no longer held.
    Input::pushKey(Key::Enter, false);
    Engine::get().frame(1.0 / 60);
    EXPECT_TRUE(Input::getKeyDown(Key::Enter));
    EXPECT_TRUE(Input::getKeyUp(Key::Enter));
    EXPECT_FALSE(Input::getKey(Key::Enter));
    Engine::get().frame(1.0 / 60);
    EXPECT_FALSE(Input::getKeyDown(Key::Enter));
}

// Several spellings may lead to one key, and letter case does not matter ("a" and "Z" both work).
// The whole name has to match: "Escapee" gives None, not Escape.
TEST_F(InputKeys, KeyNamesReadAsScriptsWriteThem) {
    struct Case {
        const char* name;
        Key key;
    } cases[] = {
        {"Escape", Key::Escape},
        {"back", Key::Escape},
        {"ESC", Key::Escape},
        {"enter", Key::Enter},
        {"Return", Key::Enter},
        {"a", Key::A},
        {"Z", Key::Z},
        {"7", Key::Alpha7},
        {"Alpha0", Key::Alpha0},
        {"ctrl", Key::LeftCtrl},
        {"RightCtrl", Key::RightCtrl},
        {"F12", Key::F12},
        {"left", Key::Left},
        {"Backspace", Key::Backspace},
        {"F13", Key::None},
        {"", Key::None},
        {"Escapee", Key::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Input::keyFromName(c.name), c.key) << c.name;
    // Every key from 1 up to Count must have a name that leads back to that same key, so a key
    // added to the enum without one fails here.
    for (int k = 1; k < static_cast<int>(Key::Count); ++k)
        EXPECT_EQ(Input::keyFromName(Input::keyName(static_cast<Key>(k))), static_cast<Key>(k)) << k;
}

TEST_F(InputKeys, EitherCtrlCountsAsCtrlAndTheMouseIsThePointer) {
    Input::pushKey(Key::RightCtrl, true);
    Input::pushPointer(PointerAction::Down, {12, 34});
    Engine::get().frame(1.0 / 60);
    EXPECT_TRUE(Input::ctrl());
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_FALSE(Input::getMouseButton(1));
    EXPECT_EQ(Input::mousePosition(), Vec2(12, 34));
    Engine::get().reset(); // a new scene forgets what was held
    EXPECT_FALSE(Input::ctrl());
    // No frame runs after the reset, so the held state must be gone at once.
    EXPECT_FALSE(Input::getMouseButton(0));
}

} // namespace
