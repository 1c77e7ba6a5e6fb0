#include "services/CustomAnalytics.h"

#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/core/Fields.h"
#include "services/ServiceSettings.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace {

std::string utcNow() {
    auto t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// One write() per event, on a file opened for appending: lines of two events never interleave and a crash
// can cut at most the last line short.
void append(const std::string& line) {
    std::filesystem::path file = engine::DataFolder::stateFile(std::string(ServiceSettings::kAnalyticsFile));
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
    ssize_t n = ::write(fd, line.data(), line.size());
    int err = errno;
    ::close(fd);
    if (n < 0) throw std::system_error(err, std::generic_category(), "cannot write " + file.string());
    if (static_cast<size_t>(n) != line.size()) throw std::runtime_error("short write to " + file.string());
}

} // namespace

void CustomAnalytics::logDesignEvent(const std::string& name) {
    std::string event = name;
    for (char& c : event)
        if (c == ' ') c = '_';
    try {
        engine::Json j = engine::Json::object();
        j["name"] = event;
        j["time"] = utcNow();
        // Invalid UTF-8 in a name is replaced rather than refused.
        append(j.dump(-1, ' ', false, engine::Json::error_handler_t::replace) + "\n");
        engine::log("Analytics: " + event);
    } catch (const std::exception& e) {
        engine::log(std::string("Analytics: Error in Analytics: ") + e.what());
    }
}
