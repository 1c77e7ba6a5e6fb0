#include "engine/DataFolder.h"

#include "engine/Log.h"

#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine {
namespace {
std::optional<std::filesystem::path>& current() {
    static std::optional<std::filesystem::path> p;
    return p;
}
std::string& currentProblem() {
    static std::string problem;
    return problem;
}

// Creates the folder if needed and says what keeps it from holding files, "" if nothing does.
std::string prepare(const std::filesystem::path& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(dir.c_str(), &st) != 0)
        return "is a link to a folder that does not exist";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (::stat(dir.c_str(), &st) != 0) return "cannot be created (" + (ec ? ec.message() : "not found") + ")";
    if (!S_ISDIR(st.st_mode)) return "is a plain file, not a folder";
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return "cannot be written to";
    return "";
}
} // namespace

std::filesystem::path DataFolder::defaultPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "switchyard";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "switchyard";
    return std::filesystem::current_path() / "switchyard-data";
}

const std::filesystem::path& DataFolder::path() {
    if (!current()) set(defaultPath());
    return *current();
}

void DataFolder::set(const std::filesystem::path& dir) {
    current() = std::filesystem::absolute(dir);
    currentProblem() = prepare(*current());
    if (!currentProblem().empty()) logf("Data folder: ", current()->string(), " ", currentProblem());
}

const std::string& DataFolder::problem() {
    path();
    return currentProblem();
}

} // namespace engine
