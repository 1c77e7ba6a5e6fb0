// A data folder that cannot hold files is told to the player at start, with its place.
#include "services/DataFolderNotice.h"

#include "ServicesFixture.h"
#include "engine/DataFolder.h"
#include "engine/script/ScriptRunner.h"
#include "engine/ui/UI.h"

#include <fstream>

using namespace services_test;

namespace {

class DataFolderNoticeTest : public ServicesTest {
  protected:
    // The notice keeps its state in statics that outlive a fixture, so it is reset here as well as
    // the engine, or a closed notice would carry over into the next test.
    void TearDown() override {
        DataFolderNotice::reset();
        ServicesTest::TearDown();
    }
    void loadScene() {
        ASSERT_TRUE(engine::Engine::get().loadSceneNow(
            (fs::path(SWITCHYARD_TEST_DIR) / "engine/fixtures/core/runner_scene.json").string()));
        frame();
    }
    // Polls the script and runs a frame in turn, at most 60 times, so a click that never completes
    // cannot hang the test.
    void clickClose() {
        engine::ScriptRunner r;
        r.loadText(std::string("click ") + DataFolderNotice::kButtonClose + "\nframes 1\n", "test");
        for (int i = 0; i < 60 && !r.finished() && !r.failed(); ++i) {
            r.poll();
            frame();
        }
        ASSERT_FALSE(r.failed());
    }
    // An object without a Text component yields "(no text)" rather than "", so it cannot pass for
    // an absent notice.
    static std::string shown() {
        engine::GameObject* n = engine::GameObject::find(DataFolderNotice::kNoticeName);
        if (!n) return "";
        auto* t = n->getComponentInChildren<engine::Text>();
        return t ? t->text : "(no text)";
    }
};

TEST_F(DataFolderNoticeTest, AnUnusableFolderIsShownWithItsPlaceUntilThePlayerClosesIt) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& at);
        const char* says; // "" for a usable folder
    } cases[] = {
        {"a usable folder", [](const fs::path&) {}, ""},
        {"a dangling link", [](const fs::path& at) { fs::create_symlink(at.parent_path() / "nowhere", at); },
         "is a link to a folder that does not exist"},
        {"a plain file", [](const fs::path& at) { std::ofstream(at) << "x"; },
         "is a plain file, not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path at = data / "folder";
        c.make(at);
        // The capture starts before the folder is set, so a message logged by set() itself is also
        // caught.
        engine::LogCapture cap;
        engine::DataFolder::set(at);
        loadScene();
        // The first case makes nothing on disk, so a path that does not exist yet must count as
        // usable.
        if (!*c.says) {
            EXPECT_EQ(engine::DataFolder::problem(), "");
            EXPECT_EQ(shown(), "");
        } else {
            EXPECT_TRUE(cap.contains(c.says));
            const std::string text = shown();
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
            EXPECT_NE(text.find(at.string()), std::string::npos) << "the notice says where the folder is";
            // It is there again in the next scene until the player closes it.
            loadScene();
            EXPECT_NE(shown(), "");
            clickClose();
            EXPECT_EQ(shown(), "");
            loadScene();
            EXPECT_EQ(shown(), "");
            // Closing is remembered across scene loads, as the lines above show; without this
            // reset the next bad folder would stay unannounced.
            DataFolderNotice::reset();
        }
        std::error_code ec;
        // The next case reuses this path, so it must be free again. For a link, remove_all removes
        // the link itself.
        fs::remove_all(at, ec);
    }
}

} // namespace
