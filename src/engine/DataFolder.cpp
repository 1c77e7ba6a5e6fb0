#include "engine/DataFolder.h"

#include "engine/Log.h"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace engine {
namespace {
std::optional<std::filesystem::path>& current() {
    static std::optional<std::filesystem::path> p;
    return p;
}
void ensure(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) logf("Data folder: cannot create ", dir.string(), ": ", ec.message());
}
} // namespace

std::filesystem::path DataFolder::defaultPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "switchyard";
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
    ensure(*current());
}

} // namespace engine
