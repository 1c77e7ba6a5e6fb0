#include "engine/store/KeyValueStore.h"

#include "engine/DataFolder.h"
#include "engine/Log.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {

// Type tags as stored in the type column; never renumber, files in players' data folders use them.
enum StoredType : int { kInt = 0, kFloat = 1, kString = 2 };

// WITHOUT ROWID keeps the rows in the key's b-tree itself: one tree per store, no separate index.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS entries("
                                "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";

enum class OpenResult { Ok, Damaged, Failed };

bool isDamageCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

std::string timestampNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

bool pathTaken(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// Log lines stay one line whatever a key or an SQLite message holds.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return text;
}

fs::path withSuffix(const fs::path& p, const std::string& suffix) {
    return fs::path(p.string() + suffix);
}

// The write-ahead log and its index belong to the damaged file and may hold its latest writes, so
// they travel with it. Moving them is best effort: SQLite ignores a log next to an empty database.
constexpr const char* kCompanions[] = {"-wal", "-shm"};

std::optional<fs::path> moveAside(const fs::path& file, std::string& error) {
    const std::string base = file.string() + ".corrupt-" + timestampNow();
    fs::path target;
    for (int n = 1;; ++n) {
        target = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        bool taken = pathTaken(target);
        for (const char* c : kCompanions)
            taken = taken || pathTaken(withSuffix(target, c));
        if (!taken) break;
    }
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    for (const char* c : kCompanions) {
        const fs::path from = withSuffix(file, c);
        if (pathTaken(from)) fs::rename(from, withSuffix(target, c), ec);
    }
    return target;
}

// SQLite takes a file shorter than one page for an empty database and writes a new one over it, so
// short files are caught here, before they are lost. Unreadable files are left for SQLite to report.
bool looksLikeDatabase(const fs::path& file) {
    static constexpr char kMagic[] = "SQLite format 3"; // 16 bytes with its terminating zero
    static constexpr std::uintmax_t kSmallestPage = 512;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size == 0) return true;
    if (size < kSmallestPage) return false;
    std::ifstream in(file, std::ios::binary);
    char head[sizeof kMagic] = {};
    if (!in.read(head, sizeof head)) return true;
    return std::memcmp(head, kMagic, sizeof kMagic) == 0;
}

} // namespace

struct KeyValueStore::Impl {
    sqlite3* db = nullptr;
    bool onDisk = false;
    bool lazyTried = false;
    fs::path file;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* clear = nullptr;
    sqlite3_stmt* all = nullptr;

    ~Impl() { closeDb(); }

    void closeDb() {
        for (sqlite3_stmt** s : {&put, &get, &del, &clear, &all}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db && sqlite3_close(db) != SQLITE_OK)
            logf("Store: closing ", file.string(), ": ", sqlite3_errmsg(db));
        db = nullptr;
        onDisk = false;
    }

    // Sets up an open connection: schema and statements. On failure the connection stays for the
    // caller to read the error from and close.
    int prepare(std::string& why) {
        char* msg = nullptr;
        int rc = sqlite3_exec(db, kSchema, nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) {
            why = msg ? msg : sqlite3_errstr(rc);
            sqlite3_free(msg);
            return rc;
        }
        const std::pair<sqlite3_stmt**, const char*> statements[] = {
            {&put, "INSERT OR REPLACE INTO entries(key, type, value) VALUES(?1, ?2, ?3)"},
            {&get, "SELECT type, value FROM entries WHERE key = ?1"},
            {&del, "DELETE FROM entries WHERE key = ?1"},
            {&clear, "DELETE FROM entries"},
            {&all, "SELECT key, type, value FROM entries ORDER BY key"},
        };
        for (auto [stmt, sql] : statements) {
            rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
            if (rc != SQLITE_OK) {
                why = sqlite3_errmsg(db);
                return rc;
            }
        }
        return SQLITE_OK;
    }

    // Runs a statement that yields one text row (a pragma) and returns that text.
    int pragma(const char* sql, std::string& result) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            result = text ? text : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
        sqlite3_finalize(s);
        return rc;
    }

    OpenResult tryOpen(const fs::path& path, std::string& why) {
        why.clear();
        if (!looksLikeDatabase(path)) {
            why = "not a database";
            return OpenResult::Damaged;
        }
        int rc =
            sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        std::string result;
        // The checks come before anything writes, so a damaged file is moved aside exactly as found.
        if (rc == SQLITE_OK) {
            // Another copy of the game may hold the write lock for a moment.
            sqlite3_busy_timeout(db, 2000);
            // Damage deep in the file would otherwise surface only when a key on that page is read.
            rc = pragma("PRAGMA quick_check", result);
            if (rc == SQLITE_OK && result != "ok") {
                why = "integrity check: " + oneLine(result);
                closeDb();
                return OpenResult::Damaged;
            }
        }
        if (rc == SQLITE_OK) {
            rc = prepare(why);
            // A database whose entries table has another shape belongs to some other program.
            if (rc == SQLITE_ERROR) {
                closeDb();
                return OpenResult::Damaged;
            }
        }
        if (rc == SQLITE_OK) {
            // A write must survive a crash or power cut right after the call returns. In WAL mode a
            // commit is one append to the log; synchronous=FULL syncs the log on every commit, where
            // NORMAL would leave the last commits to the OS cache until the next checkpoint.
            rc = pragma("PRAGMA journal_mode=WAL", result);
            if (rc == SQLITE_OK) rc = pragma("PRAGMA synchronous=FULL", result);
        }
        if (rc != SQLITE_OK) {
            if (why.empty()) why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            closeDb();
            return isDamageCode(rc) ? OpenResult::Damaged : OpenResult::Failed;
        }
        onDisk = true;
        return OpenResult::Ok;
    }

    // Without a usable file the game still needs this run's values (the chosen level travels to the
    // gameplay scene through the store), so they live in memory until the game ends.
    void openInMemory() {
        std::string why;
        if (sqlite3_open(":memory:", &db) == SQLITE_OK && prepare(why) == SQLITE_OK) return;
        logf("Store: cannot start in memory: ", why.empty() ? sqlite3_errmsg(db) : why);
        closeDb();
    }

    bool open(const fs::path& path) {
        closeDb();
        if (path != file) {
            unsaved.clear();
            unsavedClear = false;
            failures = 0;
        }
        file = path;
        lazyTried = true;
        std::string why;
        OpenResult r = tryOpen(path, why);
        if (r == OpenResult::Damaged) {
            std::string error;
            if (auto aside = moveAside(path, error)) {
                logf("Store: ", path.string(), " is damaged (", why, "), moved aside to ", aside->string(),
                     "; starting empty");
                r = tryOpen(path, why);
            } else {
                logf("Store: ", path.string(), " is damaged (", why, ") and cannot be moved aside: ", error,
                     "; values are kept in memory for this run only");
                openInMemory();
                return false;
            }
        }
        if (r == OpenResult::Ok) return true;
        logf("Store: cannot open ", path.string(), ": ", why,
             "; values are kept in memory for this run only");
        openInMemory();
        return false;
    }

    bool ensure() {
        if (!db && !lazyTried) open(file.empty() ? KeyValueStore::defaultFile() : file);
        return db != nullptr;
    }

    static void bindText(sqlite3_stmt* s, int index, const std::string& text) {
        // Static binding: the statement is reset before the caller's string can go away.
        sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }

    static void done(sqlite3_stmt* s) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }

    // Changes the file did not take (a full disk, a lost file): reads and the dump see them for the rest of
    // the run, so the game goes on as if they were stored. An empty optional is a deleted key.
    std::map<std::string, std::optional<StoreValue>> unsaved;
    // A failed deleteAll: what the file still holds reads as deleted.
    bool unsavedClear = false;
    long failures = 0;

    // The first failure says what happens; after that a line at the 10th, 100th, 1000th... failure, so a
    // disk that fills up mid-run does not flood the log.
    void reportFailure(const std::string& what, const std::string& why) {
        ++failures;
        if (failures == 1) {
            logf("Store: cannot ", what, ": ", oneLine(why),
                 "; values that cannot be written are kept in memory for this run only");
            return;
        }
        long n = failures;
        while (n % 10 == 0)
            n /= 10;
        if (n == 1)
            logf("Store: ", failures, " changes could not be written so far in this run (latest: ", what,
                 ": ", oneLine(why), "); they are kept in memory for this run only");
    }

    static void bindValue(sqlite3_stmt* s, int index, const StoreValue& v) {
        if (const int* i = std::get_if<int>(&v))
            sqlite3_bind_int(s, index, *i);
        else if (const float* f = std::get_if<float>(&v))
            sqlite3_bind_double(s, index, *f);
        else
            bindText(s, index, std::get<std::string>(v));
    }

    static StoredType typeOf(const StoreValue& v) {
        return std::holds_alternative<int>(v) ? kInt : std::holds_alternative<float>(v) ? kFloat : kString;
    }

    // One change on the file; the error text if it failed.
    std::optional<std::string> putOnDisk(const std::string& key, const std::optional<StoreValue>& v) {
        if (!ensure()) return std::string("no store file");
        sqlite3_stmt* s = v ? put : del;
        bindText(s, 1, key);
        if (v) {
            sqlite3_bind_int(s, 2, typeOf(*v));
            bindValue(s, 3, *v);
        }
        std::optional<std::string> error;
        if (sqlite3_step(s) != SQLITE_DONE) error = sqlite3_errmsg(db);
        done(s);
        return error;
    }

    std::optional<std::string> clearOnDisk() {
        if (!ensure()) return std::string("no store file");
        std::optional<std::string> error;
        if (sqlite3_step(clear) != SQLITE_DONE) error = sqlite3_errmsg(db);
        done(clear);
        return error;
    }

    // After the file took a change again, the changes it refused earlier are tried once more.
    void retryUnsaved() {
        if (unsavedClear) {
            if (clearOnDisk()) return;
            unsavedClear = false;
        }
        for (auto it = unsaved.begin(); it != unsaved.end();) {
            if (putOnDisk(it->first, it->second)) return;
            it = unsaved.erase(it);
        }
    }

    void change(const std::string& key, std::optional<StoreValue> v) {
        const char* what = v ? "write" : "delete";
        if (auto error = putOnDisk(key, v)) {
            unsaved[key] = std::move(v);
            reportFailure(std::string(what) + " \"" + oneLine(key) + "\"", *error);
            return;
        }
        if (unsavedClear)
            unsaved[key] = std::move(v); // the file still holds keys that read as deleted
        else
            unsaved.erase(key);
        if (unsavedClear || !unsaved.empty()) retryUnsaved();
    }

    void changeAll() {
        unsaved.clear();
        if (auto error = clearOnDisk()) {
            unsavedClear = true;
            reportFailure("delete all keys", *error);
            return;
        }
        unsavedClear = false;
    }

    // Reads the value at the current row of a statement, columns type and value from `first` on.
    static std::optional<StoreValue> rowValue(sqlite3_stmt* s, int first) {
        switch (sqlite3_column_int(s, first)) {
        case kInt:
            return StoreValue(sqlite3_column_int(s, first + 1));
        case kFloat:
            // SQLite keeps NaN as NULL; nothing else writes NULL into a float entry.
            if (sqlite3_column_type(s, first + 1) == SQLITE_NULL) return StoreValue(std::nanf(""));
            return StoreValue(static_cast<float>(sqlite3_column_double(s, first + 1)));
        case kString: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, first + 1));
            return StoreValue(text ? std::string(text, sqlite3_column_bytes(s, first + 1)) : std::string());
        }
        default:
            return std::nullopt;
        }
    }

    std::optional<StoreValue> read(const std::string& key) {
        if (auto it = unsaved.find(key); it != unsaved.end()) return it->second;
        if (unsavedClear || !ensure()) return std::nullopt;
        bindText(get, 1, key);
        std::optional<StoreValue> value;
        int rc = sqlite3_step(get);
        if (rc == SQLITE_ROW)
            value = rowValue(get, 0);
        else if (rc != SQLITE_DONE)
            logf("Store: cannot read \"", oneLine(key), "\": ", sqlite3_errmsg(db));
        done(get);
        return value;
    }

    template <typename T> T readAs(const std::string& key, T def) {
        std::optional<StoreValue> v = read(key);
        if (v && std::holds_alternative<T>(*v)) return std::get<T>(std::move(*v));
        return def;
    }
};

KeyValueStore::KeyValueStore() : impl_(std::make_unique<Impl>()) {}
KeyValueStore::~KeyValueStore() = default;

bool KeyValueStore::open(const std::filesystem::path& file) {
    return impl_->open(file);
}

void KeyValueStore::close() {
    impl_->closeDb();
    impl_->lazyTried = false;
}

std::filesystem::path KeyValueStore::defaultFile() {
    // SQLite's journal files travel with the database: a store moved without them would lose the writes
    // they still hold.
    return DataFolder::stateFile("store.sqlite", {"-wal", "-shm", "-journal"});
}

bool KeyValueStore::isOpen() const {
    return impl_->db && impl_->onDisk;
}

void KeyValueStore::setInt(const std::string& key, int v) {
    impl_->change(key, StoreValue(v));
}

int KeyValueStore::getInt(const std::string& key, int def) const {
    return impl_->readAs<int>(key, def);
}

void KeyValueStore::setFloat(const std::string& key, float v) {
    impl_->change(key, StoreValue(v));
}

float KeyValueStore::getFloat(const std::string& key, float def) const {
    return impl_->readAs<float>(key, def);
}

void KeyValueStore::setString(const std::string& key, const std::string& v) {
    impl_->change(key, StoreValue(v));
}

std::string KeyValueStore::getString(const std::string& key, const std::string& def) const {
    return impl_->readAs<std::string>(key, def);
}

bool KeyValueStore::hasKey(const std::string& key) const {
    return impl_->read(key).has_value();
}

void KeyValueStore::deleteKey(const std::string& key) {
    impl_->change(key, std::nullopt);
}

void KeyValueStore::deleteAll() {
    impl_->changeAll();
}

std::vector<std::pair<std::string, StoreValue>> KeyValueStore::entries() const {
    std::map<std::string, StoreValue> all;
    if (!impl_->unsavedClear && impl_->ensure()) {
        sqlite3_stmt* s = impl_->all;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            std::string k = key ? std::string(key, sqlite3_column_bytes(s, 0)) : std::string();
            if (auto v = Impl::rowValue(s, 1)) all.emplace(std::move(k), std::move(*v));
        }
        if (rc != SQLITE_DONE) logf("Store: cannot list keys: ", sqlite3_errmsg(impl_->db));
        Impl::done(s);
    }
    for (const auto& [k, v] : impl_->unsaved) {
        if (v)
            all[k] = *v;
        else
            all.erase(k);
    }
    return {all.begin(), all.end()};
}

KeyValueStore& KeyValueStore::instance() {
    static KeyValueStore store;
    return store;
}

} // namespace engine
