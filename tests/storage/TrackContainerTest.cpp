/*
 * Checks how track containers are read from JSON into a list of names, layout lines and thumbnail
 * bytes. Some tests go through the resource loader or a scene, which share one cached container,
 * so the fixture clears that cache before and after each test. The damaged-file test calls the
 * file loader directly on documents it writes into the scratch folder, and expects an error that
 * names both the file and the reason.
 */
#include "storage/RkTracksContainerScriptable.h"

#include "StorageFixture.h"
#include "engine/Engine.h"
#include "engine/render/Texture2D.h"

using Ardent::RailKit::RkTracksContainerScriptable;
using namespace storage_test;
using engine::Json;

namespace {

// What a created-track player holds: the container as a scene field.
class ContainerHolder : public engine::Component {
  public:
    // Shared with the other holders of the same asset, so a change made through one of them is
    // seen by all.
    std::shared_ptr<RkTracksContainerScriptable> tracksDataContainer;
    static void declare(engine::TypeBuilder<ContainerHolder>& t) {
        t.field("tracksDataContainer", &ContainerHolder::tracksDataContainer);
    }
};
SY_COMPONENT(ContainerHolder);

class TrackContainerTest : public DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        engine::Engine::get().reset();
        // A container cached by an earlier test would keep its changes: one test sets
        // activeTrackToPlay to 2, while another expects a freshly loaded 0.
        engine::Resources::clearCache();
        engine::Resources::addRoot(fs::path(SWITCHYARD_TEST_DIR) / "storage" / "resources");
    }
    void TearDown() override {
        engine::Engine::get().reset();
        // The extra root and the cache outlive a test, so both are dropped to keep the test tracks
        // out of later ones.
        engine::Resources::clearExtraRoots();
        engine::Resources::clearCache();
        DataFolderTest::TearDown();
    }
    std::shared_ptr<RkTracksContainerScriptable> testTracks() {
        return engine::Resources::load<RkTracksContainerScriptable>("TrackContainers/TestTracks");
    }
};

} // namespace

TEST_F(TrackContainerTest, LoadsLayoutLinesNamesAndThumbnailsInOrder) {
    auto c = testTracks();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->tracksDataList.size(), 3u);
    EXPECT_EQ(c->activeTrackToPlay, 0);
    EXPECT_EQ(c->tracksDataList[0].trackname, "Oval");
    // Lines are kept as text in file order; the jump from base(1) to base(139) shows that the
    // numbers need not be consecutive.
    EXPECT_EQ(
        c->tracksDataList[0].TracksData,
        (std::vector<std::string>{"base(0)#TestStraight", "base(1)#TestCurve", "base(139)#TestStraight"}));
    EXPECT_EQ(c->tracksDataList[1].trackname, "Twin");
    EXPECT_EQ(c->tracksDataList[2].trackname, "Twin") << "two entries may share a name";
    // The bytes are still an encoded PNG and are decoded only here. The widths differ, 4 against
    // 8, so thumbnails attached to the wrong entry would be noticed.
    auto oval = engine::Texture2D::decodePNG(c->tracksDataList[0].bytes);
    auto twin = engine::Texture2D::decodePNG(c->tracksDataList[1].bytes);
    ASSERT_TRUE(oval && twin);
    EXPECT_EQ(oval->width(), 4);
    EXPECT_EQ(twin->width(), 8);
    EXPECT_EQ(twin->height(), 6);
    // The second "Twin" has no picture although its namesake does: entries are told apart by
    // position, not by name.
    EXPECT_TRUE(c->tracksDataList[2].bytes.empty());
}

TEST_F(TrackContainerTest, TheChoiceOfLayoutIsSharedByEveryUserOfTheAssetInARun) {
    // Loads the same scene file on both calls; the argument is a label for the reader and is not
    // used.
    auto fromData = [](const char*) {
        ASSERT_TRUE(engine::Engine::get().loadSceneNow(
            (fs::path(SWITCHYARD_TEST_DIR) / "storage/fixtures/ContainerUser.json").string()));
    };
    fromData("choice scene");
    auto* chooser = engine::GameObject::find("GameController")->getComponent<ContainerHolder>();
    ASSERT_NE(chooser->tracksDataContainer, nullptr);
    chooser->tracksDataContainer->activeTrackToPlay = 2;
    fromData("player scene");
    // Looked up again because the scene was loaded anew. The component is a new one, but its
    // container is the asset changed above, so the choice of 2, the third entry, is still there.
    auto* player = engine::GameObject::find("GameController")->getComponent<ContainerHolder>();
    EXPECT_EQ(player->tracksDataContainer->activeTrackToPlay, 2);
    EXPECT_EQ(player->tracksDataContainer->tracksDataList[2].TracksData.size(), 2u);
}

TEST_F(TrackContainerTest, TheShippedContainerLoads) {
    auto c =
        engine::Resources::load<RkTracksContainerScriptable>(RkTracksContainerScriptable::kBuiltInTracks);
    ASSERT_NE(c, nullptr);
    // The number of shipped tracks is left open; each one present needs a name and at least one
    // line.
    for (const auto& t : c->tracksDataList) {
        EXPECT_FALSE(t.trackname.empty());
        EXPECT_FALSE(t.TracksData.empty()) << t.trackname;
    }
}

TEST_F(TrackContainerTest, ADamagedContainerFailsWholeNamingTheFileAndTheEntry) {
    // Thumbnail paths are resolved from the container's own folder, so the pictures go where the
    // container files are written below.
    writeBytes(outer / "Thumb.png", readBytes(fs::path(SWITCHYARD_TEST_DIR) /
                                              "storage/resources/TrackContainers/thumbnails/Oval.png"));
    // The name ends in .png but the content does not match, so the loader has to judge by the
    // bytes.
    writeBytes(outer / "NotPng.png", "GIF89a......");
    // Wraps one track in an otherwise valid document, so that a failure can only come from the
    // track.
    auto withTrack = [](Json track) {
        return Json{{"format", RkTracksContainerScriptable::kFormat},
                    {"version", 1},
                    {"tracks", Json::array({track})}};
    };
    Json good = {{"trackname", "Loop"}, {"lines", {"base(0)#TestStraight"}}, {"thumbnail", "Thumb.png"}};
    struct Case {
        const char* what;
        Json doc;
        const char* message; // a part of the error
    } cases[] = {
        {"wrong format", Json{{"format", "other"}, {"version", 1}, {"tracks", Json::array()}}, "\"format\""},
        {"wrong version",
         Json{{"format", RkTracksContainerScriptable::kFormat}, {"version", 2}, {"tracks", Json::array()}},
         "\"version\""},
        {"unknown key", withTrack({{"trackname", "Loop"}, {"lines", Json::array()}, {"colour", 1}}),
         "track 0: unknown key"},
        {"no name", withTrack({{"lines", Json::array()}}), "track 0: needs a \"trackname\""},
        {"bad line", withTrack({{"trackname", "Loop"}, {"lines", {"base(0)#a", "base3)#b"}}}),
         "track 0 (Loop): line 2"},
        {"line not text", withTrack({{"trackname", "Loop"}, {"lines", {5}}}), "line 1 must be a string"},
        {"missing thumbnail",
         withTrack({{"trackname", "Loop"}, {"lines", Json::array()}, {"thumbnail", "None.png"}}),
         "None.png cannot be read"},
        {"not a png",
         withTrack({{"trackname", "Loop"}, {"lines", Json::array()}, {"thumbnail", "NotPng.png"}}),
         "is not a PNG"},
        {"leaves the folder",
         withTrack({{"trackname", "Loop"}, {"lines", Json::array()}, {"thumbnail", "../x.png"}}),
         "may not leave"},
        {"absolute",
         withTrack({{"trackname", "Loop"}, {"lines", Json::array()}, {"thumbnail", "/etc/passwd"}}),
         "relative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path f = outer / "Damaged.tracks.json";
        writeBytes(f, c.doc.dump());
        try {
            RkTracksContainerScriptable::loadFile(f);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const engine::DataError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find(f.string()), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
        }
    }
    // The counterpart to the failures: the same wrapper, with a valid line and a real thumbnail,
    // must load as one track.
    writeBytes(outer / "Good.tracks.json", withTrack(good).dump());
    EXPECT_EQ(RkTracksContainerScriptable::loadFile(outer / "Good.tracks.json")->tracksDataList.size(), 1u);
}
