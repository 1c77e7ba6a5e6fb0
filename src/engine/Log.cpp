/*
 * Turns a message into one escaped line and passes it to the live captures and to stderr. Captures
 * enter a shared list when built and leave it when destroyed.
 */
#include "engine/Log.h"

#include "engine/TextEscape.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {
std::vector<LogCapture*>& captures() {
    static std::vector<LogCapture*> list;
    return list;
}
bool g_quiet = false;
} // namespace

void setLogQuiet(bool quiet) {
    g_quiet = quiet;
}

void log(std::string_view raw) {
    // Lines carry names and lines read from files; a stray line feed or terminal escape in them must not
    // forge or hide log lines.
    std::string escaped;
    std::string_view line = raw;
    // Printable ASCII passes without a copy; bytes from 0x7f up also take the slower path, where
    // valid printable UTF-8 stays as it is.
    if (std::any_of(raw.begin(), raw.end(), [](char c) {
            auto u = static_cast<unsigned char>(c);
            return u < 0x20 || u >= 0x7f;
        })) {
        escaped = escapeForLog(raw);
        line = escaped;
    }
    bool echo = !g_quiet;
    auto& caps = captures();
    // While captures exist the quiet flag has no say: one capture with echo set is enough to print
    // the line.
    if (!caps.empty()) {
        echo = false;
        for (LogCapture* c : caps) {
            c->lines_.emplace_back(line);
            echo = echo || c->echo_;
        }
    }
    if (echo) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
}

LogCapture::LogCapture(bool echo) : echo_(echo) {
    captures().push_back(this);
}
LogCapture::~LogCapture() {
    auto& caps = captures();
    caps.erase(std::remove(caps.begin(), caps.end(), this), caps.end());
}

bool LogCapture::contains(std::string_view text) const {
    return count(text) > 0;
}

int LogCapture::count(std::string_view text) const {
    // Counts lines, not occurrences, so a line holding the text twice adds one.
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

} // namespace engine
