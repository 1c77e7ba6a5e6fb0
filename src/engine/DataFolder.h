#pragma once
#include <filesystem>
#include <initializer_list>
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
    /// @brief The folder of the game's own state (the store, the analytics log), kept apart from the saved
    /// files: path() / "state", created on first use.
    static std::filesystem::path stateFolder();
    /// @brief stateFolder() / name. A file of that name that an older version left directly in the data
    /// folder moves there first, its companions (name + each suffix) before it, unless the state folder
    /// already has one; when the move cannot be made the old file is returned and stays in use, so nothing
    /// is lost.
    static std::filesystem::path stateFile(const std::string& name,
                                           std::initializer_list<const char*> companionSuffixes = {});
};

} // namespace engine
