#pragma once
#include <filesystem>
#include <string>

namespace engine {

/// @brief The game's private data folder: $XDG_DATA_HOME/switchyard, or ~/.local/share/switchyard.
class DataFolder {
  public:
    /// @brief The folder in use; created on first use.
    static const std::filesystem::path& path();
    /// @brief Overrides the folder (--data-dir, tests) and creates it.
    static void set(const std::filesystem::path& dir);
    /// @brief The default location, from the environment.
    static std::filesystem::path defaultPath();
    /// @brief Why the folder in use cannot hold files ("is a plain file, not a folder", ...), checked when
    /// the folder is chosen; "" when it is usable.
    static const std::string& problem();
};

} // namespace engine
