/*
 * Drives the screenshot component with simulated key presses in a loaded scene and checks which
 * files land in the test's data folder. A fake capture backend hands out a fixed picture and
 * counts requests, so a test can tell a capture taken from a file written. Each key change is
 * followed by a frame, because the component acts while frames run and not at the moment a key is
 * pushed.
 */
#include "storage/RkGetScreenShoot.h"

#include "StorageFixture.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"

using Ardent::RailKit::RkGetScreenShoot;
using namespace storage_test;

namespace {

// Hands out a small picture as the last frame, and counts the captures.
class FakeFrame : public engine::ScreenCaptureBackend {
  public:
    int captures = 0;
    std::shared_ptr<engine::Texture2D> captureFrame() override {
        ++captures;
        return engine::Texture2D::create(2, 2, engine::Color{1, 0, 0, 1});
    }
};

class ScreenShootTest : public DataFolderTest {
  protected:
    FakeFrame frameSource;
    void SetUp() override {
        DataFolderTest::SetUp();
        engine::Engine::get().reset();
        // File names contain the screen size, so it is fixed here; the expected
        // "_Screenshot_1920_1080_" comes from these two numbers.
        engine::Screen::setSize(1920, 1080);
        engine::ScreenCapture::setBackend(&frameSource);
    }
    void TearDown() override {
        // The backend is a plain pointer to a member of this fixture, so it is cleared before the
        // member is destroyed.
        engine::ScreenCapture::setBackend(nullptr);
        engine::Engine::get().reset();
        DataFolderTest::TearDown();
    }
    void openScene() {
        ASSERT_TRUE(engine::Engine::get().loadSceneNow(
            (fs::path(SWITCHYARD_TEST_DIR) / "storage/fixtures/createTrackScenePlayMode.json").string()));
        frame();
    }
    void frame() { engine::Engine::get().frame(1.0 / 60.0); }
    // Press and release get a frame each, so the component sees the key go down and then come up
    // as two separate states.
    void tapJ() {
        engine::Input::pushKey(engine::Key::J, true);
        frame();
        engine::Input::pushKey(engine::Key::J, false);
        frame();
    }
};

} // namespace

TEST_F(ScreenShootTest, ReleasingJSavesNumberedCapturesNamedAfterScreenSuffixAndScene) {
    openScene();
    auto* shoot = engine::GameObject::find("ScreenShoot")->getComponent<RkGetScreenShoot>();
    EXPECT_EQ(shoot->levelName, "createTrackScenePlayMode");
    engine::Input::pushKey(engine::Key::J, true);
    frame();
    EXPECT_EQ(frameSource.captures, 0) << "pressing is not enough";
    engine::Input::pushKey(engine::Key::J, false);
    frame();
    tapJ();
    EXPECT_EQ(entries(data),
              (std::vector<std::string>{"_Screenshot_1920_1080__createTrackScenePlayMode_0.png",
                                        "_Screenshot_1920_1080__createTrackScenePlayMode_1.png"}));
    // The files took numbers 0 and 1, so progr now holds the next free number.
    EXPECT_EQ(shoot->progr, 2);
}

TEST_F(ScreenShootTest, ANewVisitNumbersFromZeroAgainAndOverwrites) {
    openScene();
    tapJ();
    tapJ();
    auto firstBytes = readBytes(file("_Screenshot_1920_1080__createTrackScenePlayMode_0.png"));
    openScene();
    engine::GameObject::find("ScreenShoot")->getComponent<RkGetScreenShoot>()->suffix = "";
    tapJ();
    EXPECT_EQ(frameSource.captures, 3);
    // The first visit wrote files 0 and 1. The third capture starts at 0 again and replaces that
    // file, which leaves two files for three captures.
    EXPECT_EQ(entries(data).size(), 2u);
    EXPECT_EQ(readBytes(file("_Screenshot_1920_1080__createTrackScenePlayMode_0.png")), firstBytes);
}

TEST_F(ScreenShootTest, ASuffixWithAPathSeparatorWritesNothingButStillCounts) {
    openScene();
    auto* shoot = engine::GameObject::find("ScreenShoot")->getComponent<RkGetScreenShoot>();
    shoot->suffix = "../escape";
    engine::LogCapture cap;
    tapJ();
    // The name is rejected before the backend is asked for a picture, yet progr still moves on by
    // one.
    EXPECT_EQ(frameSource.captures, 0);
    EXPECT_TRUE(entries(data).empty());
    EXPECT_EQ(entries(outer), std::vector<std::string>{"data"});
    EXPECT_EQ(shoot->progr, 1);
    EXPECT_TRUE(cap.contains("refused"));
}
