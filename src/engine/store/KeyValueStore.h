#pragma once
// The persistent key-value store for progress and settings, kept in one SQLite file.
//
// A key holds exactly one value of one type: int, float or string. Writing a key with another type
// replaces both the value and its type. Reading a key with a type other than the one it holds returns
// the reader's default, as if the key were absent (hasKey still reports it).
//
// Every write has reached the disk when the call returns. Failures never throw. A write or delete the
// file does not take (disk full, lost file) is kept in memory: reads and entries() see it for the rest of
// the run, and it is tried on the file again after the file takes another change. The first such failure
// writes one log line saying so, later ones only a line at the 10th, 100th, 1000th... A failed read
// returns the default. Used from the main thread only; not safe for concurrent calls.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

/// @brief A stored value, in the type it was written with.
using StoreValue = std::variant<int, float, std::string>;

/// @brief String keys with int, float or string values, durable across runs.
class KeyValueStore {
  public:
    KeyValueStore();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    /// @brief Opens the store file, creating it if needed; closes any file open before.
    ///
    /// A file that is not a database or is damaged is moved aside to "<name>.corrupt-<YYYYmmdd-HHMMSS>"
    /// (with "-2", "-3"... appended if that name is taken; never overwritten), one log line says so,
    /// and an empty store starts. If the file cannot be used at all (missing folder, no permission)
    /// the store logs it, keeps working in memory for this run and returns false.
    /// @return true if the file is open
    bool open(const std::filesystem::path& file);
    /// @brief Closes the file. Used again after closing, the store reopens that file by itself.
    void close();
    /// @brief True while a store file is open (false before open, after close, and when running in memory).
    bool isOpen() const;

    void setInt(const std::string& key, int v);
    int getInt(const std::string& key, int def = 0) const;
    void setFloat(const std::string& key, float v);
    float getFloat(const std::string& key, float def = 0.f) const;
    void setString(const std::string& key, const std::string& v);
    std::string getString(const std::string& key, const std::string& def = "") const;

    /// @brief True if the key holds a value of any type.
    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();

    /// @brief Every key with its value, ordered by key (byte order); for the state dump.
    std::vector<std::pair<std::string, StoreValue>> entries() const;

    /// @brief The game's store. It opens defaultFile() by itself when first used.
    static KeyValueStore& instance();
    /// @brief "store.sqlite" in the data folder's state folder, apart from the saved layouts; a store an
    /// older version kept directly in the data folder moves there first (DataFolder::stateFile).
    static std::filesystem::path defaultFile();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
