#pragma once
// The diagnostics overlay of the window (F3): how long frames take and what a frame holds. Off at start;
// drawn over the window only, so screen captures leave it out unless they ask for it.
#include <deque>
#include <string>
#include <vector>

namespace platform {

/// @brief Frame times of the last second: their median and the worst of them.
class FrameTimes {
  public:
    /// @param now seconds on a steady clock; @param milliseconds the frame's length
    void add(double now, double milliseconds);
    double median() const;
    double worst() const;
    int count() const { return static_cast<int>(samples_.size()); }

  private:
    std::deque<std::pair<double, double>> samples_; // (when, length)
};

/// @brief What one frame drew.
struct FrameCounts {
    int drawCalls = 0;
    int triangles = 0;
};

class DiagnosticsOverlay {
  public:
    bool visible() const { return visible_; }
    void toggle() { visible_ = !visible_; }
    /// @brief Notes a frame's length, and (while visible) makes the text anew about four times a second.
    void frameDone(double now, double milliseconds, const FrameCounts& counts);
    /// @brief The lines shown (empty while hidden).
    const std::vector<std::string>& lines() const { return lines_; }
    /// @brief The lines for these figures and the engine's state now (scene, objects, bodies, routines).
    std::vector<std::string> describe(const FrameCounts& counts) const;

  private:
    FrameTimes times_;
    bool visible_ = false;
    double refreshedAt_ = -1;
    std::vector<std::string> lines_;
};

} // namespace platform
