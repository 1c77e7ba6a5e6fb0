#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// @brief Writes one line to the engine log (stderr), and to every active capture. Control characters and
/// bytes that are not UTF-8 are written as "\xNN", so a line stays one line of text.
void log(std::string_view line);

/// @brief Concatenates its arguments with operator<< and logs the result as one line.
template <typename... Args> void logf(Args&&... args);

/// @brief Collects log lines while alive; for tests. Captures nest.
class LogCapture {
  public:
    /// @param echo also write captured lines to stderr
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    /// @brief True if some line contains the text.
    bool contains(std::string_view text) const;
    /// @brief Number of lines that contain the text.
    int count(std::string_view text) const;
    void clear() { lines_.clear(); }

  private:
    friend void log(std::string_view line);
    std::vector<std::string> lines_;
    bool echo_;
};

/// @brief Silences stderr output of log lines (captures still see them).
void setLogQuiet(bool quiet);

} // namespace engine

#include <sstream>
template <typename... Args> void engine::logf(Args&&... args) {
    std::ostringstream out;
    (out << ... << args);
    log(out.str());
}
