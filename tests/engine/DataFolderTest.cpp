/*
 * Checks which file KeyValueStore::defaultFile() settles on when a store lies in the data folder,
 * in its state folder, or cannot be moved between them. Each test works in its own temporary data
 * folder, prepares the files, and calls defaultFile() under a LogCapture. It then opens the
 * returned path and reads values back, so a move that lost data would show even if the path were
 * right.
 */
#include "engine/DataFolder.h"

#include "engine/Log.h"
#include "engine/store/KeyValueStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using engine::DataFolder;
using engine::KeyValueStore;
using engine::LogCapture;
namespace fs = std::filesystem;

namespace {

class StateFolder : public ::testing::Test {
  protected:
    fs::path data;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sy-datafolder-XXXXXX").string();
        // mkdtemp writes the name it made over the X's in place, so pattern holds the real path
        // afterwards.
        if (!mkdtemp(pattern.data())) std::abort();
        data = pattern;
        DataFolder::set(data);
    }
    void TearDown() override {
        // With an error code passed in, a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(data, ec);
    }

    // A store an older version kept in the data folder itself, left by a run that ended without closing
    // it, so that its last writes are still in the journal beside it.
    void leaveOldStore(int keys) {
        // SQLite normally merges the -wal file into the database and deletes it when the last
        // connection closes, so the store is written in a child process that ends with its
        // connection open. _exit also skips the exit handlers and static destructors the child
        // inherited from the test program. A failed open ends it with 3, which the status check in
        // the parent turns into a test failure.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            auto* s = new KeyValueStore; // never closed: the process ends with the journal in place
            if (!s->open(data / "store.sqlite")) _exit(3);
            for (int i = 0; i < keys; ++i)
                s->setInt("k" + std::to_string(i), i);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // The default of -1 equals no i, so a missing key is not counted as found.
    static int countKeys(KeyValueStore& s, int keys) {
        int found = 0;
        for (int i = 0; i < keys; ++i)
            if (s.getInt("k" + std::to_string(i), -1) == i) ++found;
        return found;
    }
};

} // namespace

TEST_F(StateFolder, AnOldStoreMovesOutOfTheDataFolderWithItsJournalAndKeepsEveryValue) {
    leaveOldStore(50);
    ASSERT_TRUE(fs::exists(data / "store.sqlite-wal")) << "the old run left its journal";
    // The capture has to exist before defaultFile() is called, because that call does the move and
    // logs it.
    LogCapture cap;
    const fs::path file = KeyValueStore::defaultFile();
    EXPECT_EQ(file, data / "state" / "store.sqlite");
    EXPECT_TRUE(cap.contains("moved store.sqlite into"));
    for (const char* gone : {"store.sqlite", "store.sqlite-wal", "store.sqlite-shm"})
        EXPECT_FALSE(fs::exists(data / gone)) << gone << " is still among the layouts";
    KeyValueStore s;
    ASSERT_TRUE(s.open(file));
    EXPECT_EQ(countKeys(s, 50), 50);

    // The second start finds nothing left to move.
    cap.clear();
    EXPECT_EQ(KeyValueStore::defaultFile(), file);
    EXPECT_TRUE(cap.lines().empty());
}

TEST_F(StateFolder, AStoreAlreadyInTheStateFolderIsKeptAndTheOldOneLeftAlone) {
    {
        // Both stores use the key "who" with different values, so the reads at the end tell which
        // file they came from. The blocks end each store's lifetime before defaultFile() looks at
        // the folders.
        KeyValueStore now;
        ASSERT_TRUE(now.open(DataFolder::stateFolder() / "store.sqlite"));
        now.setString("who", "new");
    }
    {
        KeyValueStore old;
        ASSERT_TRUE(old.open(data / "store.sqlite"));
        old.setString("who", "old");
    }
    LogCapture cap;
    const fs::path file = KeyValueStore::defaultFile();
    EXPECT_EQ(file, data / "state" / "store.sqlite");
    EXPECT_EQ(cap.count("is left where it is"), 1);
    KeyValueStore::defaultFile();
    EXPECT_EQ(cap.count("is left where it is"), 1) << "said once a run";
    KeyValueStore s;
    ASSERT_TRUE(s.open(file));
    EXPECT_EQ(s.getString("who"), "new");
    ASSERT_TRUE(fs::exists(data / "store.sqlite"));
    KeyValueStore old;
    ASSERT_TRUE(old.open(data / "store.sqlite"));
    EXPECT_EQ(old.getString("who"), "old");
}

TEST_F(StateFolder, AStoreThatCannotMoveStaysInUseWhereItIs) {
    leaveOldStore(10);
    // A file where the state folder should be: the folder cannot be made.
    std::ofstream(data / "state") << "in the way";
    LogCapture cap;
    const fs::path file = KeyValueStore::defaultFile();
    EXPECT_EQ(file, data / "store.sqlite");
    EXPECT_TRUE(cap.contains("stays at"));
    // Finding all ten keys shows that the failed move did not part the store from its journal.
    KeyValueStore s;
    ASSERT_TRUE(s.open(file));
    EXPECT_EQ(countKeys(s, 10), 10);
}
