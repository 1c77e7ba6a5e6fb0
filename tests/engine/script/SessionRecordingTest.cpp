// Recorded sessions: the recorder writes each input event with the frame it went into, and the
// script runner's "at" lines give them back to the very same frames.
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/render/Screen.h"
#include "engine/script/ScriptRunner.h"
#include "engine/script/SessionRecorder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

/// @brief One event as the engine saw it, with the session frame it was queued for.
struct Seen {
    // Counted from the start of the session, so recordings and replays that begin at different
    // engine frames can be compared.
    long long frame;
    std::string what;
    // Member-wise equality lets whole event lists be compared with one EXPECT_EQ.
    bool operator==(const Seen&) const = default;
};

// Lets the test library print readable entries when two lists differ.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.frame << ": " << s.what;
}

// Turns an event into text that holds what matters for its type, so events compare as strings.
// Coordinates use the stream's default six significant digits, enough for values such as 633.25.
std::string describe(const InputEvent& e) {
    std::ostringstream s;
    switch (e.type) {
    case InputEvent::Type::Pointer:
        s << "pointer " << static_cast<int>(e.action) << " " << e.position.x << "," << e.position.y;
        break;
    case InputEvent::Type::Key:
        s << "key " << Input::keyName(e.key) << (e.down ? " down" : " up");
        break;
    case InputEvent::Type::Text:
        // The brackets make leading and trailing blanks visible.
        s << "text [" << e.text << "]";
        break;
    case InputEvent::Type::Scroll:
        s << "wheel " << e.scroll.x << "," << e.scroll.y;
        break;
    }
    return s.str();
}

// Puts engine, input, focus and screen size back to a known state around each test, since all four
// are shared by the process, and offers the means to list what the engine receives per frame.
class SessionRecording : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::get().reset();
        Input::reset();
        Application::reset();
        Screen::setSize(Screen::kHeadlessWidth, Screen::kHeadlessHeight);
        file = fs::temp_directory_path() / ("sy_session_" + std::to_string(::getpid()) + ".txt");
        setLogQuiet(true);
    }
    void TearDown() override {
        // The observer captures this fixture, so it is removed first; a later event would
        // otherwise call into a destroyed object.
        Input::setObserver(nullptr);
        Input::reset();
        Application::reset();
        Screen::setSize(Screen::kHeadlessWidth, Screen::kHeadlessHeight);
        Engine::get().reset();
        setLogQuiet(false);
        // With an error code the removal does not throw; several tests never create the file.
        std::error_code ec;
        fs::remove(file, ec);
    }
    /// @brief Notes each queued event (and size and focus changes) with the frame it is queued for.
    void watch(long long base) {
        // The frame is read when the event arrives, not when the observer is installed. With a
        // base of 100, an event queued while the counter stands at 103 is noted as frame 3.
        Input::setObserver([this, base](const InputEvent& e) {
            seen.push_back({Engine::get().frameCount() - base, describe(e)});
        });
    }
    // Size and focus do not come through the input observer, so they are polled and noted on
    // change. Call it after the frame's actions and before the frame runs, or the change is booked
    // under the wrong frame.
    void noteWindow(long long base) {
        std::string size = std::to_string(Screen::width()) + "x" + std::to_string(Screen::height());
        std::string focus = Application::focused() ? "focused" : "unfocused";
        if (size != lastSize) seen.push_back({Engine::get().frameCount() - base, "size " + size});
        if (focus != lastFocus) seen.push_back({Engine::get().frameCount() - base, focus});
        lastSize = size;
        lastFocus = focus;
    }
    /// @brief Runs a script as the loop does: poll, then a frame, until it ends.
    bool replay(const std::string& text, long long& frames) {
        ScriptRunner r;
        r.loadText(text, "replay");
        // Taken anew for every replay, so several replays can follow one another without resetting
        // the engine.
        long long base = Engine::get().frameCount();
        watch(base);
        // The bound keeps a script that never ends from hanging the test.
        for (int guard = 0; guard < 1000; ++guard) {
            r.poll();
            // On failure the caller's frame count stays as it was.
            if (r.failed()) return false;
            // Comes before the finished check, so a size or focus change made by the last line is
            // still noted.
            noteWindow(base);
            if (r.finished()) break;
            Engine::get().frame(1.0 / 60.0);
        }
        frames = Engine::get().frameCount() - base;
        return true;
    }
    fs::path file;
    std::vector<Seen> seen;
    // Start values for a focused 1920x1080 window: as long as the window is in that state, the
    // first noteWindow call adds nothing. They must be set back before a second run is compared.
    std::string lastSize = "1920x1080", lastFocus = "focused";
};

} // namespace

TEST_F(SessionRecording, ARecordedSessionReplaysEveryEventIntoTheFrameItWasRecordedIn) {
    // The session a player plays: several events in some frames, none in others, odd pixels,
    // text with blanks and quotes, a resize and a focus change.
    using Step = std::function<void()>;
    // Pairs of frame and action, sorted by frame. The loops below advance through the list while
    // the frame matches, so an entry out of order would block itself and those after it.
    std::vector<std::pair<int, Step>> session = {
        {2,
         [] {
             Input::pushPointer(PointerAction::Move, {633.25f, 402.5f});
         }},
        {2,
         [] {
             Input::pushPointer(PointerAction::Down, {633.25f, 402.5f});
         }},
        {3,
         [] {
             Input::pushPointer(PointerAction::Up, {634.0f, 401.75f});
         }},
        {3, [] { Input::pushKey(Key::LeftCtrl, true); }},
        {3, [] { Input::pushKey(Key::Z, true); }},
        {4, [] { Input::pushKey(Key::Z, false); }},
        {4, [] { Input::pushKey(Key::Alpha7, true); }},
        {9, [] { Input::pushText("yard \"2\" \u00e9"); }},
        {9, [] { Screen::setSize(1280, 720); }},
        {12,
         [] {
             Input::pushScroll({0.0f, -1.5f});
         }},
        {15, [] { Application::setFocused(false); }},
        {16, [] { Input::pushKey(Key::F3, true); }},
        {18, [] { Application::setFocused(true); }},
    };
    // Frames 18 to 20 follow the last action without input of their own from 19 on; the recording
    // has to preserve this tail as well.
    const int lastFrame = 21;

    SessionRecorder rec;
    SessionRecorder::Header h;
    h.seed = 42;
    h.scene = "createTrackScenePlayMode";
    h.version = "test";
    ASSERT_TRUE(rec.start(file.string(), h));
    size_t next = 0;
    for (int f = 0; f < lastFrame; ++f) {
        for (; next < session.size() && session[next].first == f; ++next)
            session[next].second();
        // Sits between the actions and the frame, so the recorder sees the state that this frame
        // is about to receive.
        rec.beforeFrame();
        Engine::get().frame(1.0 / 60.0);
    }
    // The file is read back right afterwards, so the recording has to be ended first.
    rec.finish();

    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string script = text.str();
    EXPECT_NE(script.find("# seed 42"), std::string::npos) << script;
    EXPECT_NE(script.find("--seed 42 --scene createTrackScenePlayMode"), std::string::npos) << script;

    // What the engine receives when the live session is replayed by hand, and from the file.
    Engine::get().reset();
    Input::reset();
    Application::reset();
    Screen::setSize(Screen::kHeadlessWidth, Screen::kHeadlessHeight);
    std::vector<Seen> live;
    {
        long long b = Engine::get().frameCount();
        watch(b);
        size_t k = 0;
        for (int f = 0; f < lastFrame; ++f) {
            for (; k < session.size() && session[k].first == f; ++k)
                session[k].second();
            // Same place in the loop as in replay(): after the actions, before the frame. This
            // makes both lists comparable entry by entry.
            noteWindow(b);
            Engine::get().frame(1.0 / 60.0);
        }
        live = seen;
    }
    Engine::get().reset();
    Input::reset();
    Application::reset();
    Screen::setSize(Screen::kHeadlessWidth, Screen::kHeadlessHeight);
    // The first list was copied to live; the replay must start from an empty list and the same
    // window state.
    seen.clear();
    lastSize = "1920x1080";
    lastFocus = "focused";
    long long frames = 0;
    ASSERT_TRUE(replay(script, frames)) << script;
    EXPECT_EQ(seen, live) << script;
    EXPECT_EQ(frames, lastFrame) << "the last line holds the replay to the frame the session ended in";
    EXPECT_TRUE(Application::focused());
    EXPECT_EQ(Screen::width(), 1280);
}

TEST_F(SessionRecording, AtLinesOfInputShareTheirFrameAndOtherCommandsStillHold) {
    // Two key events in one frame: both reach frame 3's input phase.
    long long frames = 0;
    // The bare "at 6" carries no command and merely holds the script until frame 6, which is why 6
    // frames are expected although the last event is in frame 5.
    ASSERT_TRUE(replay("at 3 key down A\nat 3 key down B\nat 5 key up A\nat 6\n", frames));
    EXPECT_EQ(seen, (std::vector<Seen>{{3, "key A down"}, {3, "key B down"}, {5, "key A up"}}));
    EXPECT_EQ(frames, 6);
    // Without "at", each input command takes a frame of its own.
    seen.clear();
    ASSERT_TRUE(replay("key down C\nkey down D\n", frames));
    ASSERT_EQ(seen.size(), 2u);
    // Compares the distance between both events, not their absolute frames.
    EXPECT_EQ(seen[1].frame - seen[0].frame, 1);
    // A line whose frame has passed runs at once.
    seen.clear();
    ASSERT_TRUE(replay("frames 4\nat 1 key up C\n", frames));
    // The wait of 4 frames has passed frame 1 already, so the event lands in frame 4.
    EXPECT_EQ(seen, (std::vector<Seen>{{4, "key C up"}}));
}

TEST_F(SessionRecording, BadLinesStopTheReplayWithTheLineNamed) {
    struct Case {
        const char* script;
        const char* says;
    };
    const Case cases[] = {
        {"at\n", "usage: at FRAME"},
        {"at soon key down A\n", "usage: at FRAME"},
        {"at -2 key down A\n", "usage: at FRAME"},
        {"at 1 at 2 key down A\n", "one command"},
        {"at 0 launch\n", "unknown command \"launch\""},
        {"text hello\n", "quoted JSON string"},
        {"text \"\"\n", "quoted JSON string"},
        {"wheel 1\n", "usage: wheel DX DY"},
        {"wheel up 1\n", "not a number"},
        {"resize 0 720\n", "not a size"},
        {"resize 1280\n", "usage: resize W H"},
        {"focus sideways\n", "in or out"},
    };
    for (const Case& c : cases) {
        LogCapture cap;
        long long frames = 0;
        EXPECT_FALSE(replay(c.script, frames)) << c.script;
        bool named = false;
        // Prefix and message must be on the same log line; rfind with position 0 tests for a line
        // that starts with the prefix.
        for (const auto& l : cap.lines())
            if (l.rfind("Script replay:1:", 0) == 0 && l.find(c.says) != std::string::npos) named = true;
        EXPECT_TRUE(named) << c.script << " should say " << c.says;
    }
}

TEST_F(SessionRecording, EveryKeyNameARecordingWritesReadsBackAsThatKey) {
    // Walks the enum between its two end markers. Two keys sharing a name would fail here, since a
    // name reads back as one key.
    for (int i = static_cast<int>(Key::None) + 1; i < static_cast<int>(Key::Count); ++i) {
        Key k = static_cast<Key>(i);
        EXPECT_EQ(Input::keyFromName(Input::keyName(k)), k) << Input::keyName(k);
    }
}

TEST_F(SessionRecording, AFileThatCannotBeWrittenIsRefusedWithALogLine) {
    SessionRecorder rec;
    LogCapture cap;
    EXPECT_FALSE(rec.start((fs::temp_directory_path() / "no_such_dir_sy" / "rec.txt").string(), {}));
    EXPECT_FALSE(rec.recording());
    // Guards the call to back(), which is undefined on an empty list.
    ASSERT_FALSE(cap.lines().empty());
    EXPECT_NE(cap.lines().back().find("cannot write"), std::string::npos) << cap.lines().back();
}
