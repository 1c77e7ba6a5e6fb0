#pragma once
// Scripted sessions: one command a line, "#" starts a comment. Tests, benchmarks and bug reports
// replay a session with them. The format is stable; subsystems add commands with registerCommand.
//
//   wait SECONDS            game (scaled) time
//   frames N
//   send PATH MESSAGE [ARG] ARG: int, float, @PATH (an object), or the rest of the line as a string
//   load SCENE              build-list name or index; the next line runs once it has loaded
//   dump FILE               the whole state as JSON; "dump -" writes it as one line to standard output
//   until PATH FIELD OP VALUE [TIMEOUT]
//                           holds the script until a field of the object compares true (OP: == != < <= >
//                           >=; numbers as numbers, other values by their text), checked each frame; the
//                           line fails after TIMEOUT unscaled seconds (default 60). FIELD is
//                           [TYPE.]NAME[.KEY...] as the dump shows it, or the object's active,
//                           activeInHierarchy, position, name or tag; a PATH with a slash also finds an
//                           inactive object ("/NAME" for a scene root).
//   quit
//   resize W H              the screen's size in pixels, as when the player resizes the window
//   focus in|out            the window gains or loses the keyboard focus
//   at N [COMMAND ...]      holds the script until frame N of the session (frames counted from the
//                           script's first line, 0 = the first frame) and runs COMMAND for that frame.
//                           The input commands (pointer, key, wheel, text, resize, focus) then let the
//                           next line run in the same frame, so a recording replays several events of one
//                           frame frame for frame; other commands hold as usual. A line whose frame has
//                           passed runs at once.
// PATH: a slash path from a scene root, a bare object name (first active match), or tag:TAG / tag:TAG#K.
#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ScriptRunner {
  public:
    struct Line {
        int number = 0;
        std::string command;
        std::vector<std::string> args; // whitespace-separated words after the command
        std::string rest;              // everything after the command, trimmed
    };
    /// @brief Runs a command; throws ScriptError when it cannot be carried out.
    using Command = std::function<void(ScriptRunner&, const Line&)>;
    static void registerCommand(const std::string& name, Command c);

    /// @brief Reads the script; false (and a log line) if it cannot be read. "-" follows standard input.
    bool loadFile(const std::string& file);
    /// @brief Takes the script from standard input, a line at a time as it arrives, so that another
    /// program can drive the game: it reads a "dump -" line, decides, and writes the next command. With
    /// `block`, a poll with nothing left to run waits for the next line (headless: the game stands still
    /// between commands); without, it runs what has arrived and lets the frame go on (the window keeps
    /// drawing). The script ends when standard input closes.
    void followStandardInput(bool block);
    void loadText(const std::string& text, const std::string& label = "script");

    /// @brief Runs commands until one waits or the script ends. Call once per frame.
    void poll();
    bool finished() const { return next_ >= lines_.size() && !waiting() && (!live_ || liveEnded_); }
    bool failed() const { return failed_; }

    // For commands.
    void waitSeconds(double s);
    void waitFrames(long long n);
    /// @brief Holds the next line until the predicate is true (checked each frame).
    void waitUntil(std::function<bool()> pred);
    /// @brief The same, but the line fails once `timeoutSeconds` of unscaled time pass without the
    /// predicate holding; `whyNot` says what was seen instead, for the log line.
    void waitUntil(std::function<bool()> pred, double timeoutSeconds, std::function<std::string()> whyNot);
    /// @brief Finds the object a PATH names, or throws ScriptError.
    static GameObject* resolve(const std::string& path);
    static GameObject* tryResolve(const std::string& path);
    const std::string& label() const { return label_; }
    /// @brief Frames run since the first poll (the frame number "at" lines count in).
    long long sessionFrame() const;

  private:
    bool waiting() const;
    /// @brief Fails the held line when its check threw or its time ran out; true if it did.
    bool failHeldLine();
    /// @brief Appends the next command line read from standard input; false when none has come (or it
    /// closed).
    bool readLiveLine();
    std::vector<Line> lines_;
    size_t next_ = 0;
    std::string label_;
    bool failed_ = false;
    double waitUntilTime_ = -1;
    long long waitUntilFrame_ = -1;
    std::function<bool()> waitPred_;
    double waitDeadline_ = -1, waitTimeout_ = 0;
    std::function<std::string()> waitWhyNot_;
    mutable std::string waitError_; // what the held line's check threw
    long long baseFrame_ = -1;
    bool live_ = false, liveBlocking_ = false, liveEnded_ = false;
    int liveNumber_ = 0;
    std::string liveBuffer_;
};

/// @brief What the command line asked for.
struct RunOptions {
    bool headless = false;
    std::string scene;   // empty: build index 0
    std::string dataDir; // empty: the default data folder
    double seconds = -1; // stop after this much game time; < 0: no limit
    std::string script;
    bool quitAfterScript = false;
    std::string record; // write the player's input to this file as a script
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool windowModeGiven = false; // --fullscreen or --windowed: the remembered choice does not apply
    bool mute = false;
    bool hasSeed = false; // false: a fresh seed, written to the log
    std::uint64_t seed = 0;
    /// @brief Run once the first scene is loaded, before the front end's first frame; false stops the game.
    std::function<bool()> prepare;
};

/// @brief Prepares data folder, store and first scene; shared by both front ends. False on failure.
bool startGame(const RunOptions& o);
class SessionRecorder;
/// @brief Starts writing the player's input to o.record (when set); false if the file cannot be written.
bool startRecording(const RunOptions& o, SessionRecorder& recorder);
/// @brief The headless loop: virtual clock at 60 frames per game second, as fast as the CPU allows.
int runHeadless(const RunOptions& o);

} // namespace engine
