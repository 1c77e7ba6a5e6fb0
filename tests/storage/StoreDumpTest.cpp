// The runner's state dump shows the store and the data folder's files, so a bug report shows saved layouts.
#include "StorageFixture.h"
#include "engine/Engine.h"
#include "storage/CommonStaticData.h"

#include <cstdlib>
#include <fstream>

using Ardent::RailKit::CommonStaticData;
using namespace storage_test;

namespace {
class StoreDumpTest : public DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // The base SetUp has to choose the data folder first: the store file is expected inside
        // it, and the runner test below passes the game nothing but that folder.
        engine::KeyValueStore::instance().open(engine::KeyValueStore::defaultFile());
        engine::Engine::get().reset();
    }
    void TearDown() override {
        engine::KeyValueStore::instance().close();
        engine::Engine::get().reset();
        DataFolderTest::TearDown();
    }
};

// Compares whole names, so "RailAndRoad_yard.png" does not count as "RailAndRoad_yard".
bool listed(const engine::Json& files, const std::string& name) {
    for (const auto& f : files)
        if (f == name) return true;
    return false;
}
} // namespace

TEST_F(StoreDumpTest, TheDumpListsStoreKeysAndSavedLayouts) {
    CommonStaticData::saveStringList({"base(3)#RailStraight"}, "RailAndRoad_yard");
    // The picture goes under the same name with ".png" added, so one layout yields two files. A
    // single byte is enough because the test looks at file names and not at the image.
    CommonStaticData::saveTexure("RailAndRoad_yard", std::vector<std::uint8_t>{1});
    engine::KeyValueStore::instance().setInt("unlockLevel", 4);
    engine::KeyValueStore::instance().setString("Coming_From_GP", "Yes");
    engine::Json d = engine::SceneIO::dump();
    EXPECT_EQ(d["store"]["unlockLevel"], 4);
    EXPECT_EQ(d["store"]["Coming_From_GP"], "Yes");
    EXPECT_TRUE(listed(d["files"], "RailAndRoad_yard"));
    EXPECT_TRUE(listed(d["files"], "RailAndRoad_yard.png"));
}

TEST_F(StoreDumpTest, BytesThatAreNoTextAreEscapedInsteadOfBreakingTheDump) {
    // A file copied in from elsewhere, and a store key and value that are not UTF-8.
    writeBytes(file(std::string("RailAndRoad_\xC0\xAE")), "base(0)#railStraightH\n");
    // 0xFF occurs in no UTF-8 text. ED A0 80 is shaped like a three-byte character but stands for
    // a surrogate, which UTF-8 forbids, so checking only lead and continuation bytes would miss
    // it.
    engine::KeyValueStore::instance().setString(std::string("key\xFF"), std::string("value\xED\xA0\x80"));
    // A lead byte with nothing after it: the text ends in the middle of a character.
    engine::GameObject::create(std::string("object \xC3"));
    engine::Json d = engine::SceneIO::dump();
    std::string text;
    ASSERT_NO_THROW(text = d.dump(1));
    EXPECT_TRUE(listed(d["files"], "RailAndRoad_\\xc0\\xae")) << text.substr(0, 400);
    EXPECT_EQ(d["store"]["key\\xff"], "value\\xed\\xa0\\x80");
    // This searches the serialised text, where JSON doubles each backslash; the four in the
    // literal are two in the text and one in the name itself.
    EXPECT_NE(text.find("object \\\\xc3"), std::string::npos);
}

TEST_F(StoreDumpTest, TheHeadlessRunnerWritesTheSameIntoItsDumpFile) {
    if (!fs::exists(SWITCHYARD_BINARY)) GTEST_SKIP() << "no game binary in this build";
    CommonStaticData::saveStringList({"base(1)#RailCurve"}, "RailAndRoad_loop");
    engine::KeyValueStore::instance().setInt("kTotalCoins", 500);
    // Closed before the game starts, so that the other process finds the 500 in the store file.
    // TearDown closes the store a second time.
    engine::KeyValueStore::instance().close();
    // Script and dump lie beside the data folder, not in it, so they stay out of the dumped file
    // list.
    fs::path script = outer / "dump.txt";
    fs::path out = outer / "state.json";
    // The temporary stream is destroyed at the end of this statement, which puts the script on
    // disk before the game reads it.
    std::ofstream(script) << "frames 2\ndump " << out.string() << "\n";
    std::string cmd =
        std::string(SWITCHYARD_BINARY) + " --headless --data-dir " + data.string() + " --scene " +
        (fs::path(SWITCHYARD_TEST_DIR) / "storage/fixtures/createTrackScenePlayMode.json").string() +
        " --script " + script.string() + " --quit-after-script 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out);
    engine::Json d = engine::Json::parse(in);
    EXPECT_EQ(d["store"]["kTotalCoins"], 500);
    EXPECT_TRUE(listed(d["files"], "RailAndRoad_loop"));
}
