/*
 * Checks the typed keys through which progress is kept, by writing with a key object and reading
 * the store back under a literal name, so that a wrong name or type shows up. Integer keys carry
 * their own default, string keys act as flags through isYes, and the volumes are floats. The tests
 * rely on a store that holds none of these entries when they start.
 */
#include "kit/ProgressKeys.h"

#include "menus/MenusFixture.h"

using namespace menus_test;
using engine::KeyValueStore;

namespace {
// Adds nothing to MenusTest; it gives these tests a suite name of their own.
class ProgressKeysTest : public MenusTest {};
} // namespace

// The names, types and defaults every scene relies on; a misspelt or mistyped key silently splits progress
// between two entries of the store.
TEST_F(ProgressKeysTest, IntegerKeysReadTheirDefaultWhenAbsentAndWriteUnderTheirExactName) {
    struct Case {
        const ProgressKeys::IntKey& key;
        const char* name;
        int fresh;
    } cases[] = {
        {ProgressKeys::Selected_level, "Selected_level", 1},
        {ProgressKeys::unlockLevel, "unlockLevel", 1},
        {ProgressKeys::Selected_Train, "Selected_Train", 0},
        {ProgressKeys::unlockedTrain, "unlockedTrain", 0},
        {ProgressKeys::kTotalCoins, "kTotalCoins", 0},
        {ProgressKeys::comingFirstTime, "comingFirstTime", 0},
        {ProgressKeys::totalMillage_Train, "totalMillage_Train", 0},
        {ProgressKeys::rateDialoug_show, "rateDialoug_show", 0},
        {ProgressKeys::unlockIt, "unlockIt", 0},
        {ProgressKeys::ChartBoastPart, "ChartBoastPart", 0},
        {ProgressKeys::MM_Ad_Call, "MM_Ad_Call", 0},
        {ProgressKeys::ConsentAccepted, "ConsentAccepted", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.key.get(), c.fresh);
        c.key.set(7);
        // The fallback of -1 matches no default in the table, so an entry stored under another
        // name cannot pass.
        EXPECT_EQ(KeyValueStore::instance().getInt(c.name, -1), 7);
        EXPECT_EQ(c.key.get(), 7);
    }
    // One entry per key also shows that get with a missing key returned the default without
    // storing it, and that no two keys share a name.
    EXPECT_EQ(KeyValueStore::instance().entries().size(), std::size(cases));
}

TEST_F(ProgressKeysTest, UnlockLevelCanBeReadWithTheWatchVideoChecksOwnDefault) {
    // The caller's default wins while the key is absent, so the same missing entry reads as 0 here
    // and as 1 on the next line. Once 1 + 1 is stored, the default no longer matters.
    EXPECT_EQ(ProgressKeys::unlockLevel.get(0), 0);
    EXPECT_EQ(ProgressKeys::unlockLevel.get(), 1);
    ProgressKeys::unlockLevel.set(ProgressKeys::unlockLevel.get() + 1);
    EXPECT_EQ(ProgressKeys::unlockLevel.get(0), 2);
}

TEST_F(ProgressKeysTest, StringFlagsCountAsSetOnlyWhenExactlyYes) {
    for (const auto* key : {&ProgressKeys::Coming_From_GP, &ProgressKeys::trainMillage}) {
        SCOPED_TRACE(std::string(key->name));
        EXPECT_EQ(key->get(), "");
        EXPECT_FALSE(key->isYes());
        for (const char* no : {"yes", "YES", "Yes ", "No", ""}) {
            key->set(no);
            EXPECT_FALSE(key->isYes()) << no;
        }
        key->set("Yes");
        EXPECT_TRUE(key->isYes());
        EXPECT_EQ(KeyValueStore::instance().getString(std::string(key->name)), "Yes");
        // Removing differs from storing an empty string: the entry itself must be gone.
        key->remove();
        EXPECT_FALSE(KeyValueStore::instance().hasKey(std::string(key->name)));
    }
    // The loop above looks keys up by their own name and would follow a misspelling, so the names
    // are compared with literals here.
    EXPECT_EQ(std::string(ProgressKeys::Coming_From_GP.name), "Coming_From_GP");
    EXPECT_EQ(std::string(ProgressKeys::trainMillage.name), "trainMillage");
}

TEST_F(ProgressKeysTest, VolumesAreStoredAsFloatsThatSurviveAReopen) {
    ProgressKeys::savedVolume.set(0.25f);
    ProgressKeys::savedMusicVolume.set(0.75f);
    // Closing and reopening forces the values through the file. 0.25 and 0.75 are exact in binary,
    // so no rounding blurs the comparison.
    KeyValueStore::instance().close();
    KeyValueStore::instance().open(KeyValueStore::defaultFile());
    EXPECT_FLOAT_EQ(KeyValueStore::instance().getFloat("savedVolume", -1), 0.25f);
    EXPECT_FLOAT_EQ(KeyValueStore::instance().getFloat("savedMusicVolume", -1), 0.75f);
}
