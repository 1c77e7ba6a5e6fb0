/*
 * Tests the key-value store against real SQLite files in temporary folders. Values are written,
 * read back and read again after reopening; damaged files must be moved aside whole and replaced
 * by an empty store. Where a test needs a process to die, to run into a file size limit or to be
 * killed, it forks a child and then checks the file from the parent. LogCapture counts the
 * messages, so silence on success is checked as well as the wording on failure.
 */
#include "engine/store/KeyValueStore.h"

#include "engine/DataFolder.h"
#include "engine/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using engine::KeyValueStore;
using engine::LogCapture;
using engine::StoreValue;
namespace fs = std::filesystem;

// Owns a fresh folder and removes it with its contents on destruction. A store inside should be
// closed first, so declare it after the folder.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kvstore-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so the pattern becomes the real path. A
        // test cannot go on without its folder, hence the abort.
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~TempDir() {
        // A destructor must not throw, so errors while removing are dropped.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Stream buffer iterators skip no white space and stop at no zero byte. A file that cannot be
// opened gives an empty string.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The variant holds one alternative, so exactly one of the three setters runs.
void setValue(KeyValueStore& store, const std::string& key, const StoreValue& v) {
    if (auto* i = std::get_if<int>(&v)) store.setInt(key, *i);
    if (auto* f = std::get_if<float>(&v)) store.setFloat(key, *f);
    if (auto* s = std::get_if<std::string>(&v)) store.setString(key, *s);
}

// Reads the key with the getter of the value's type; the default differs from every case value.
StoreValue getLike(const KeyValueStore& store, const std::string& key, const StoreValue& like) {
    // Depends on StoreValue listing int first and float second; a change of that order must be
    // followed here.
    switch (like.index()) {
    case 0:
        return store.getInt(key, 424242);
    case 1:
        return store.getFloat(key, 424242.f);
    default:
        return store.getString(key, "<default>");
    }
}

// Exact equality; floats by bits so -0 and 0 differ, and NaN equals NaN.
bool sameValue(const StoreValue& a, const StoreValue& b) {
    // Different types are never equal, and the check keeps std::get below from throwing.
    if (a.index() != b.index()) return false;
    if (auto* fa = std::get_if<float>(&a)) {
        float fb = std::get<float>(b);
        if (std::isnan(*fa) || std::isnan(fb)) return std::isnan(*fa) && std::isnan(fb);
        // By value -0.f == 0.f holds; their bit patterns differ in the sign bit, which memcmp
        // sees.
        return std::memcmp(fa, &fb, sizeof fb) == 0;
    }
    return a == b;
}

std::string show(const StoreValue& v) {
    if (auto* i = std::get_if<int>(&v)) return "int " + std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) return "float " + std::to_string(*f);
    const auto& s = std::get<std::string>(v);
    // The cut at 40 characters keeps the 200000 character case from flooding the output, while the
    // size still shows its length.
    return "string(" + std::to_string(s.size()) + ") " + s.substr(0, 40);
}

// "store.sqlite.corrupt-YYYYmmdd-HHMMSS", optionally followed by "-<n>".
bool isMovedAsideName(const std::string& name) {
    const std::string prefix = "store.sqlite.corrupt-";
    const std::string shape = "dddddddd-dddddd";
    // The length test comes first, so the index in the loop stays in range: 21 prefix characters
    // plus 15 for date and time need at least 36.
    if (name.size() < prefix.size() + shape.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        char c = name[prefix.size() + i];
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) return false;
    }
    std::string rest = name.substr(prefix.size() + shape.size());
    if (rest.empty()) return true;
    // Accepts "-1" but neither a lone "-" nor "-wal", so a log file moved along with its database
    // is not counted as a second database.
    return rest.size() > 1 && rest[0] == '-' && std::all_of(rest.begin() + 1, rest.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c));
           });
}

std::vector<fs::path> movedAside(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (isMovedAsideName(e.path().filename().string())) out.push_back(e.path());
    // Directory order is unspecified; sorting gives the callers a stable list.
    std::sort(out.begin(), out.end());
    return out;
}

// Member order matters: file is built from dir, and store, declared last, is destroyed first and
// so lets go of its file before the folder is removed.
class StoreFile : public ::testing::Test {
  protected:
    TempDir dir;
    fs::path file = dir.path / "store.sqlite";
    KeyValueStore store;

    void SetUp() override { ASSERT_TRUE(store.open(file)); }

    // A failing ASSERT inside a helper returns from the helper alone; the test itself continues.
    void reopen() {
        store.close();
        ASSERT_TRUE(store.open(file));
    }
};

TEST_F(StoreFile, KeepsEachValueExactlyWithinTheRunAndAfterReopening) {
    using std::string_literals::operator""s;
    // Besides edge values this holds keys that a careless store would merge: "key", "KEY" and
    // "key" followed by a zero byte. The quoted key and value would alter the table if they were
    // pasted into SQL text.
    const std::pair<std::string, StoreValue> cases[] = {
        {"Selected_level", 3},
        {"zero", 0},
        {"negative", -17},
        {"int max", INT_MAX},
        {"int min", INT_MIN},
        {"savedVolume", 0.35f},
        {"float zero", 0.f},
        {"negative zero", -0.f},
        {"float max", std::numeric_limits<float>::max()},
        {"float denormal", std::numeric_limits<float>::denorm_min()},
        {"infinity", -std::numeric_limits<float>::infinity()},
        {"not a number", std::numeric_limits<float>::quiet_NaN()},
        {"trainMillage", "Yes"s},
        {"empty string", ""s},
        {"unicode", "Lokomotive \xC3\x9C \xE6\xA9\x9F\xE9\x96\xA2\xE8\xBB\x8A"s},
        {"embedded nul", "a\0b"s},
        {"long string", std::string(200000, 'x')},
        {"quote'); DROP TABLE entries; --", "x'); DELETE FROM entries; --"s},
        {"", "empty key"s},
        {"key\0with nul"s, 5},
        {"key", 6},
        {"KEY", 7},
    };
    // All values are written before the first read, so a key that overwrote another one shows up.
    for (const auto& [key, value] : cases)
        setValue(store, key, value);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "same run" : "after reopening");
        for (const auto& [key, value] : cases) {
            SCOPED_TRACE("key \"" + key + "\"");
            StoreValue got = getLike(store, key, value);
            EXPECT_TRUE(sameValue(got, value)) << "wrote " << show(value) << ", read " << show(got);
        }
        // The count catches extra or merged entries, which reading key by key would miss.
        EXPECT_EQ(store.entries().size(), std::size(cases));
        // After the first pass this makes the second one read from the file instead of from the
        // running store.
        reopen();
    }
}

TEST_F(StoreFile, ReturnsTheReadersDefaultForAbsentKeys) {
    store.setInt("present", 1);
    EXPECT_EQ(store.getInt("Selected_level", 1), 1);
    EXPECT_EQ(store.getInt("unlockedTrain"), 0);
    EXPECT_EQ(store.getFloat("savedVolume", 0.5f), 0.5f);
    EXPECT_EQ(store.getFloat("savedVolume"), 0.f);
    EXPECT_EQ(store.getString("Coming_From_GP"), "");
    EXPECT_EQ(store.getString("Coming_From_GP", "No"), "No");
    EXPECT_FALSE(store.hasKey("Selected_level"));
    // Keys are case-sensitive: "present" exists, "Present" does not.
    EXPECT_FALSE(store.hasKey("Present"));
}

TEST_F(StoreFile, ReturnsTheDefaultWhenAKeyIsReadWithAnotherType) {
    using std::string_literals::operator""s;
    const StoreValue written[] = {5, 2.5f, "Yes"s};
    for (const StoreValue& w : written) {
        store.deleteAll();
        setValue(store, "k", w);
        for (const StoreValue& readAs : written) {
            // Leaves the six pairs where the written and the read type differ.
            if (readAs.index() == w.index()) continue;
            SCOPED_TRACE("wrote " + show(w) + ", read as " + show(readAs));
            // Reading an absent key with the same getter yields the default, so a type mismatch
            // must look just like absence.
            EXPECT_TRUE(sameValue(getLike(store, "k", readAs), getLike(store, "absent", readAs)));
        }
        // The value stays in place although it was not readable under the other type.
        EXPECT_TRUE(store.hasKey("k"));
    }
}

TEST_F(StoreFile, WritingAnotherTypeReplacesTheValueAndItsType) {
    store.setInt("k", 5);
    store.setString("k", "five");
    EXPECT_EQ(store.getInt("k", -1), -1);
    EXPECT_EQ(store.getString("k"), "five");
    store.setFloat("k", 5.5f);
    reopen();
    EXPECT_EQ(store.getString("k", "none"), "none");
    EXPECT_EQ(store.getFloat("k"), 5.5f);
    EXPECT_EQ(store.entries().size(), 1u);
}

TEST_F(StoreFile, DeletesOneKeyOrAllKeysLastingly) {
    store.setString("Coming_From_GP", "Yes");
    store.setInt("unlockIt", 1);
    store.setFloat("savedVolume", 0.25f);
    // Capturing from here on shows that deleting a key that was never written, and the two
    // reopenings, log nothing.
    LogCapture cap;
    store.deleteKey("Coming_From_GP");
    store.deleteKey("never written");
    reopen();
    EXPECT_FALSE(store.hasKey("Coming_From_GP"));
    EXPECT_EQ(store.getString("Coming_From_GP", "absent"), "absent");
    EXPECT_EQ(store.getInt("unlockIt"), 1);
    EXPECT_EQ(store.getFloat("savedVolume"), 0.25f);

    store.deleteAll();
    reopen();
    EXPECT_TRUE(store.entries().empty());
    EXPECT_FALSE(store.hasKey("unlockIt"));
    // The message after << is evaluated on failure alone, when the list is known to have a first
    // line.
    EXPECT_TRUE(cap.lines().empty()) << cap.lines().front();
}

TEST_F(StoreFile, ListsEntriesInKeyOrderWithTheirTypes) {
    using std::string_literals::operator""s;
    // Written as b, c, a, so insertion order cannot pass for key order.
    store.setFloat("b", 1.5f);
    store.setString("c", "Yes");
    store.setInt("a", 3);
    auto entries = store.entries();
    const std::vector<std::pair<std::string, StoreValue>> expected = {{"a", 3}, {"b", 1.5f}, {"c", "Yes"s}};
    EXPECT_EQ(entries, expected);
}

TEST_F(StoreFile, ReopensItsFileWhenUsedAfterClosing) {
    store.setInt("unlockLevel", 2);
    store.close();
    EXPECT_FALSE(store.isOpen());
    store.setInt("Selected_level", 2);
    EXPECT_TRUE(store.isOpen());
    // A second store on the same file while the first is still open: it sees values from before
    // the close and from after the automatic reopening.
    KeyValueStore other;
    ASSERT_TRUE(other.open(file));
    EXPECT_EQ(other.getInt("unlockLevel"), 2);
    EXPECT_EQ(other.getInt("Selected_level"), 2);
}

// ---- damaged files ----

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// A real store spanning a few dozen pages, closed so that everything is in the main file.
std::string realStoreBytes(const fs::path& scratch) {
    // The static is filled on the first call alone; later calls return the stored bytes and create
    // no scratch file.
    static const std::string bytes = [&] {
        {
            // The inner block closes the store before the bytes are read. 300 values of 400
            // characters make about 120000 bytes, or some 30 pages of 4096.
            KeyValueStore s;
            s.open(scratch);
            for (int i = 0; i < 300; ++i)
                s.setString("key" + std::to_string(i), std::string(400, 'a' + i % 26));
        }
        return readBytes(scratch);
    }();
    return bytes;
}

// Builds a valid SQLite database whose entries table has columns of another program, so the damage
// lies in the layout and not in the bytes.
std::string foreignDatabaseBytes(const fs::path& scratch) {
    sqlite3* db = nullptr;
    sqlite3_open(scratch.string().c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE entries(id INTEGER PRIMARY KEY, payload BLOB)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return readBytes(scratch);
}

struct Damage {
    const char* what;
    // A plain function pointer: the lambdas in the table capture nothing and therefore convert to
    // it.
    std::string (*make)(const fs::path& scratch);
};

const Damage kDamages[] = {
    {"random bytes", [](const fs::path&) { return randomBytes(8192, 1); }},
    {"one random byte", [](const fs::path&) { return randomBytes(1, 2); }},
    {"text file", [](const fs::path&) { return std::string("Selected_level=3\nunlockLevel=4\n"); }},
    {"database cut inside its header", [](const fs::path& p) { return realStoreBytes(p).substr(0, 60); }},
    {"database cut to its first page", [](const fs::path& p) { return realStoreBytes(p).substr(0, 4096); }},
    {"database cut in half",
     [](const fs::path& p) {
         std::string b = realStoreBytes(p);
         return b.substr(0, b.size() / 2);
     }},
    {"database missing its last page",
     [](const fs::path& p) {
         std::string b = realStoreBytes(p);
         // Takes off one page of 4096 bytes, so the header describes one page more than the file
         // has.
         return b.substr(0, b.size() - 4096);
     }},
    {"database with pages overwritten",
     [](const fs::path& p) {
         std::string b = realStoreBytes(p);
         std::string noise = randomBytes(4096, 3);
         // Overwrites the fourth page (bytes 12288 to 16383) and keeps the length, so neither the
         // header nor the file size gives the damage away.
         return b.replace(3 * 4096, 4096, noise);
     }},
    {"database of another program", foreignDatabaseBytes},
};

TEST(DamagedStoreFile, IsMovedAsideWithItsBytesAndAnEmptyStoreStarts) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        TempDir dir;
        const fs::path file = dir.path / "store.sqlite";
        const std::string bytes = damage.make(dir.path / "scratch.sqlite");
        // Leaves the damaged file alone in the folder. Removing is harmless where no scratch file
        // was made.
        fs::remove(dir.path / "scratch.sqlite");
        writeBytes(file, bytes);

        LogCapture cap;
        KeyValueStore store;
        ASSERT_TRUE(store.open(file));
        EXPECT_TRUE(store.isOpen());
        // One line per damaged file, no more: the caller should find the event in the log without
        // repeats.
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_TRUE(cap.contains("moved aside")) << cap.lines().front();

        auto aside = movedAside(dir.path);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(cap.contains(aside[0].string())) << cap.lines().front();
        // Compares with == inside EXPECT_TRUE, which keeps binary content out of the failure
        // output.
        EXPECT_TRUE(readBytes(aside[0]) == bytes) << "moved-aside file differs from the damaged one";

        EXPECT_TRUE(store.entries().empty());
        store.setInt("Selected_level", 4);
        store.close();
        // The replacement must be a sound store: it opens again with its value, and the count
        // below shows that nothing was moved a second time.
        ASSERT_TRUE(store.open(file));
        EXPECT_EQ(store.getInt("Selected_level"), 4);
        EXPECT_EQ(movedAside(dir.path).size(), 1u);
    }
}

TEST(DamagedStoreFile, NeverReplacesAnEarlierMovedAsideFile) {
    TempDir dir;
    const fs::path file = dir.path / "store.sqlite";
    LogCapture cap;
    // The rounds can fall into the same second and then want the same time stamp, which is where
    // the numbered suffix is needed.
    for (unsigned round = 0; round < 3; ++round) {
        writeBytes(file, randomBytes(100, round));
        KeyValueStore store;
        ASSERT_TRUE(store.open(file));
    }
    auto aside = movedAside(dir.path);
    ASSERT_EQ(aside.size(), 3u);
    std::vector<std::string> contents;
    for (const auto& p : aside)
        contents.push_back(readBytes(p));
    // Both lists are sorted because file names need not reflect the order of the rounds.
    std::sort(contents.begin(), contents.end());
    std::vector<std::string> expected = {randomBytes(100, 0), randomBytes(100, 1), randomBytes(100, 2)};
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(contents == expected);
    EXPECT_EQ(cap.count("moved aside"), 3);
}

// Runs fn in a child process and returns its exit status (or -signal).
template <typename Fn> int inChild(Fn fn) {
    // The child leaves through _exit, so it runs neither the parent's exit handlers nor the
    // remaining tests. An exit status holds 0 to 255, so a negative result can only mean a signal.
    pid_t pid = fork();
    if (pid == 0) {
        int rc = fn();
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(DamagedStoreFile, TakesItsWriteAheadLogAlong) {
    TempDir dir;
    const fs::path file = dir.path / "store.sqlite";
    const fs::path wal = dir.path / "store.sqlite-wal";
    // A process that ends without closing leaves its writes in the log.
    ASSERT_EQ(inChild([&] {
                  KeyValueStore s;
                  s.open(file);
                  s.setInt("kTotalCoins", 500);
                  _exit(fs::exists(wal) ? 0 : 1); // before the store closes and empties the log
                  // Never reached, but it gives the lambda the return type int that inChild needs.
                  return 2;
              }),
              0);
    // Read before the store opens the file, since opening may move or change the log.
    const std::string walBytes = readBytes(wal);
    ASSERT_FALSE(walBytes.empty());
    // Damages the main file alone; the log beside it still belongs to the old content.
    writeBytes(file, randomBytes(4096, 9));

    LogCapture cap;
    KeyValueStore store;
    ASSERT_TRUE(store.open(file));
    auto aside = movedAside(dir.path);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(readBytes(aside[0].string() + "-wal") == walBytes);
    // The old log must not be applied to the new, empty store.
    EXPECT_FALSE(store.hasKey("kTotalCoins"));
}

// ---- unusable locations and write failures ----

TEST(UnusableStoreLocation, IsLoggedAndTheRunKeepsItsValuesInMemory) {
    struct Case {
        const char* what;
        fs::path (*make)(const fs::path& dir);
    };
    const Case cases[] = {
        {"missing folder", [](const fs::path& d) { return d / "no such folder" / "store.sqlite"; }},
        {"a folder in the file's place",
         [](const fs::path& d) {
             fs::create_directory(d / "store.sqlite");
             return d / "store.sqlite";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = c.make(dir.path);
        LogCapture cap;
        KeyValueStore store;
        // Unlike a damaged file, an unusable place makes open() return false, and nothing is moved
        // aside.
        EXPECT_FALSE(store.open(file));
        EXPECT_FALSE(store.isOpen());
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_TRUE(cap.contains("cannot open " + file.string())) << cap.lines().front();

        store.setInt("Selected_level", 7);
        EXPECT_EQ(store.getInt("Selected_level", 1), 7);
        EXPECT_TRUE(movedAside(dir.path).empty());
        // Using the store after the failed open adds no second message.
        EXPECT_EQ(cap.lines().size(), 1u);
    }
}

TEST(StoreWriteFailure, KeepsTheValuesForTheRunSaysSoOnceAndLeavesTheFileIntact) {
    TempDir dir;
    const fs::path file = dir.path / "store.sqlite";
    // Runs in a child because the lowered limit holds for the whole process. Each check returns
    // its own number, so the exit code tells which one failed.
    int rc = inChild([&] {
        LogCapture cap;
        KeyValueStore s;
        if (!s.open(file)) return 10;
        s.setInt("before", 1);
        s.setString("gone", "x");
        // The file size limit makes the disk look full to this process.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        // Leaves 8192 bytes beyond the current log size, too little for the 65536 byte value
        // written below.
        limit.rlim_cur = limit.rlim_max = fs::file_size(fs::path(file.string() + "-wal")) + 8192;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
        const std::string big(1 << 16, 'b');
        s.setString("big", big);
        if (cap.lines().size() != 1 || !cap.contains("cannot write \"big\"")) return 12;
        if (!cap.contains("kept in memory for this run")) return 13;
        // The rest of the run sees the value; other keys are as they were.
        if (s.getString("big", "none") != big) return 14;
        if (s.getInt("before") != 1) return 15;
        // A full disk that stays full: a failing write every frame for a while.
        for (int i = 0; i < 999; ++i)
            s.setString("big", big + std::to_string(i));
        // The first write and the 999 in the loop make 1000 failures; the last suffix is 998
        // because i starts at 0.
        if (s.getString("big") != big + "998") return 16;
        // Failures 1, 10, 100 and 1000 each leave one line.
        if (cap.lines().size() != 4) return 17;
        if (!cap.contains("1000 changes could not be written so far")) return 18;
        // entries() (the dump) shows the run's values too.
        bool listed = false;
        for (auto& [k, v] : s.entries())
            if (k == "big") listed = std::get<std::string>(v) == big + "998";
        if (!listed) return 19;
        return 0;
    });
    ASSERT_EQ(rc, 0);
    LogCapture cap;
    // The parent has no such limit and sees what really reached the file.
    KeyValueStore store;
    ASSERT_TRUE(store.open(file));
    EXPECT_EQ(store.getInt("before"), 1);
    EXPECT_FALSE(store.hasKey("big")) << "a value the disk refused is not in the file afterwards";
    EXPECT_EQ(store.getString("gone"), "x") << "keys written before the disk filled are kept";
    EXPECT_TRUE(cap.lines().empty()) << cap.lines().front();
}

TEST(StoreWriteFailure, ValuesKeptInMemoryReachTheFileOnceItTakesChangesAgain) {
    TempDir dir;
    const fs::path file = dir.path / "store.sqlite";
    int rc = inChild([&] {
        KeyValueStore s;
        if (!s.open(file)) return 10;
        s.setInt("before", 1);
        s.setString("doomed", "old");
        // By default this signal ends the process; ignored, the write returns an error that the
        // store can handle.
        signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        // Lowers the soft limit and keeps the hard one, so the process may raise it again later.
        limit.rlim_cur = fs::file_size(fs::path(file.string() + "-wal")) + 8192;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
        s.setString("big", std::string(1 << 20, 'b'));
        // Made while the 1 MiB value is still pending, so the order of the kept changes counts as
        // well.
        s.deleteKey("before");
        // Room again: the next write takes the refused ones with it.
        if (setrlimit(RLIMIT_FSIZE, &saved) != 0) return 12;
        // A small write that triggers the retry; nothing else asks the store to catch up.
        s.setInt("later", 3);
        return 0;
    });
    ASSERT_EQ(rc, 0);
    KeyValueStore store;
    ASSERT_TRUE(store.open(file));
    EXPECT_EQ(store.getString("big").size(), 1u << 20);
    EXPECT_EQ(store.getInt("later"), 3);
    // A key that was not touched while the limit held must come through the retry unchanged.
    EXPECT_EQ(store.getString("doomed"), "old");
    // The delete was refused at first too and went through with the rest (it may have fitted on its own).
    EXPECT_FALSE(store.hasKey("before"));
}

// ---- lazy opening ----

TEST(GameStore, OpensTheDataFolderStoreWhenUsedBeforeOpening) {
    TempDir dir;
    // Other tests set their own data folder; this one leaves it at a folder that is removed afterwards.
    engine::DataFolder::set(dir.path);
    {
        // The block closes the first store, so the second one reads what was left in the file.
        KeyValueStore store;
        EXPECT_FALSE(store.isOpen());
        store.setInt("comingFirstTime", 1);
        EXPECT_TRUE(store.isOpen());
    }
    KeyValueStore again;
    ASSERT_TRUE(again.open(dir.path / "state" / "store.sqlite")) << "the store lives apart from the layouts";
    EXPECT_FALSE(fs::exists(dir.path / "store.sqlite"));
    EXPECT_EQ(again.getInt("comingFirstTime"), 1);
}

// ---- durability ----

// Writes k<first>, k<first+1>, ... and reports each index on the pipe once setInt has returned.
[[noreturn]] void writeStreamUntilKilled(const fs::path& file, int first, int ackFd) {
    KeyValueStore s;
    if (!s.open(file)) _exit(3);
    for (int i = first; i < first + 1000000; ++i) {
        s.setInt("k" + std::to_string(i), i);
        // Sent after setInt has returned, so a number on the pipe is a promise that the value
        // survives.
        if (write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
    }
    _exit(0);
}

TEST(StoreDurability, KeepsEveryAcknowledgedWriteOfAProcessKilledAtRandom) {
    TempDir dir;
    const fs::path file = dir.path / "store.sqlite";
    // A new seed on every run varies the moments of the kill; the trace prints it so that a
    // failure can be repeated with the same delays.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 20000);

    int next = 0; // first index the next child writes; everything below has been acknowledged
    for (int round = 0; round < 30; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each side closes the end it does not use. If the parent kept its write end, the
            // draining loop below would never see the end of the pipe.
            close(fds[0]);
            writeStreamUntilKilled(file, next, fds[1]);
        }
        close(fds[1]);
        // The kill falls at a random point after the first acknowledged write: on a busy machine opening
        // the store alone can take longer than any fixed delay, and a round that writes nothing tests
        // nothing.
        int index = 0;
        // Blocks until the child has finished a write or ended, in which case the read comes back
        // short.
        bool first = read(fds[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index);
        usleep(static_cast<useconds_t>(delayUs(rng)));
        // SIGKILL cannot be caught, so the store gets no chance to close or clean up.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself in round " << round;
        ASSERT_TRUE(first) << "writer acknowledged nothing in round " << round;
        // A value written but not yet acknowledged at the kill is simply written again in the next
        // round, with the same key and number.
        ASSERT_EQ(index, next) << "acknowledgements out of order";
        ++next;
        // Acknowledgements sent before the kill are still in the pipe; reading goes on until it is
        // empty and closed.
        while (read(fds[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index)) {
            ASSERT_EQ(index, next) << "acknowledgements out of order";
            ++next;
        }
        close(fds[0]);
    }
    // Each of the 30 rounds must have contributed at least one write.
    ASSERT_GE(next, 30) << "too few writes were acknowledged to test anything";
    ::testing::Test::RecordProperty("acknowledged_writes", next);

    LogCapture cap;
    KeyValueStore store;
    ASSERT_TRUE(store.open(file));
    // The default of -1 equals no index, so a lost value and a wrong one are both counted.
    int missing = 0;
    for (int i = 0; i < next; ++i)
        if (store.getInt("k" + std::to_string(i), -1) != i) ++missing;
    EXPECT_EQ(missing, 0) << "of " << next << " acknowledged writes";
    EXPECT_TRUE(cap.lines().empty()) << cap.lines().front();
    // Thirty kills must not make the store take its own file for a damaged one.
    EXPECT_TRUE(movedAside(dir.path).empty());
}

} // namespace
