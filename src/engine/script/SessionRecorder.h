#pragma once
// Writes what the player does as a script of the runner's own commands, so that the session replays
// frame for frame headless: `switchyard --headless --seed N --script FILE`.
//
//   # Switchyard session, recorded by 0.1.0
//   # replay: switchyard --headless --seed 42 --scene createTrackScenePlayMode --script FILE
//   --quit-after-script # seed 42 at 0 resize 1280 720 at 14 pointer 633.5 402 move at 14 pointer 633.5 402
//   down at 20 key down Space at 95 text "yard 2" at 300 wheel 0 -1 at 410 focus out at 512
//
// Each line is stamped with the frame whose input it went into (0 = the first frame); the last line
// holds the replay to the frame the session ended in. Lines are flushed each frame, so a session that
// ends in a crash still leaves its input up to the frame before.
#include <cstdint>
#include <fstream>
#include <string>

namespace engine {

struct InputEvent;

class SessionRecorder {
  public:
    struct Header {
        std::uint64_t seed = 0;
        std::string scene; // empty: the game started at build index 0
        std::string version;
    };
    ~SessionRecorder();

    /// @brief Opens the file and starts listening to the input; false (and a log line) if it cannot be
    /// written.
    bool start(const std::string& file, const Header& header);
    /// @brief Call before each frame runs: notes a changed screen size or focus, and flushes.
    void beforeFrame();
    /// @brief Writes the closing line (the frame the session ended in) and stops listening.
    void finish();
    bool recording() const { return out_.is_open(); }

  private:
    void onEvent(const InputEvent& e);
    long long frame() const;
    std::ofstream out_;
    std::string file_;
    long long baseFrame_ = 0;
    int width_ = 0, height_ = 0;
    bool focused_ = true;
};

} // namespace engine
