/*
 * Settles on one data folder for the process, creates it and hands out paths below it. The folder
 * and the text of its problem live in two function-local statics that set() writes together.
 * path() applies the default on first use, and the other queries go through it, so no start-up
 * call is needed. A folder that cannot be created or a file that cannot be moved is logged, and
 * the caller still gets a path.
 */
#include "engine/DataFolder.h"

#include "engine/Log.h"

#include <cstdlib>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine {
namespace {
// Empty until a folder has been chosen, which is what tells path() to apply the default.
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
    // lstat looks at the link itself and stat follows it, so a link that exists but leads nowhere
    // is told apart here, before create_directories runs into it.
    if (::lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(dir.c_str(), &st) != 0)
        return "is a link to a folder that does not exist";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The outcome is judged by stat; ec only supplies the wording when the folder is still not
    // there.
    if (::stat(dir.c_str(), &st) != 0) return "cannot be created (" + (ec ? ec.message() : "not found") + ")";
    if (!S_ISDIR(st.st_mode)) return "is a plain file, not a folder";
    // Making a file in a folder takes both write and search permission.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return "cannot be written to";
    return "";
}
} // namespace

std::filesystem::path DataFolder::defaultPath() {
    // A variable that is set but empty counts as unset, here and for HOME below.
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
    // Made absolute so that a later change of working directory does not move the folder.
    current() = std::filesystem::absolute(dir);
    currentProblem() = prepare(*current());
    if (!currentProblem().empty()) logf("Data folder: ", current()->string(), " ", currentProblem());
}

const std::string& DataFolder::problem() {
    // Called for its side effect: choosing the folder is what fills in the problem text.
    path();
    return currentProblem();
}

std::filesystem::path DataFolder::stateFolder() {
    std::filesystem::path dir = path() / "state";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) logf("Data folder: cannot create ", dir.string(), ": ", ec.message());
    return dir;
}

std::filesystem::path DataFolder::stateFile(const std::string& name,
                                            std::initializer_list<const char*> companionSuffixes) {
    namespace fs = std::filesystem;
    const fs::path old = path() / name;
    const fs::path dir = stateFolder();
    const fs::path moved = dir / name;
    std::error_code ec;
    if (!fs::is_regular_file(old, ec)) return moved;
    if (fs::exists(moved, ec)) {
        static std::set<std::string> told; // once a run, however often the file is asked for
        if (told.insert(old.string()).second)
            logf("Data folder: ", old.string(), " is left where it is; the state folder already has ", name);
        return moved;
    }
    // stateFolder() returns its path even when creation failed, so the folder is checked before
    // anything is moved.
    if (!fs::is_directory(dir, ec)) {
        logf("Data folder: no state folder ", dir.string(), "; ", name, " stays at ", old.string());
        return old;
    }
    // Companions first and the file itself last: a move cut short is taken up again at the next start,
    // and the file never arrives without the changes its companions hold.
    for (const char* suffix : companionSuffixes) {
        const fs::path from = old.string() + suffix;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, moved.string() + suffix, ec);
        if (ec) {
            logf("Data folder: cannot move ", from.string(), " to ", dir.string(), ": ", ec.message(), "; ",
                 name, " stays at ", old.string());
            return old;
        }
    }
    fs::rename(old, moved, ec);
    if (ec) {
        logf("Data folder: cannot move ", old.string(), " to ", dir.string(), ": ", ec.message(),
             "; it stays in use where it is");
        return old;
    }
    logf("Data folder: moved ", name, " into ", dir.string());
    return moved;
}

} // namespace engine
