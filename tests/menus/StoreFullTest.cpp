// A disk that fills up while the player moves the volume sliders: every value still holds for the rest of the
// run, and the log gets a few lines, not one per change.
#include "MenusFixture.h"
#include "engine/Log.h"
#include "engine/ui/Slider.h"
#include "menus/SoundManager_Script.h"

#include <csignal>
#include <sys/resource.h>

using namespace menus_test;
using engine::GameObject;

namespace {

class StoreFullTest : public MenusTest {};

TEST_F(StoreFullTest, VolumesSetWhileTheDiskIsFullHoldForTheRunWithAFewLogLines) {
    ASSERT_TRUE(engine::Engine::get().loadSceneNow(fixture("SoundWithSliders.json").string()));
    frame();
    auto* volume = GameObject::find("Canvas/VolumeSlider")->getComponent<engine::Slider>();
    volume->setValue(0.5f);
    auto& store = engine::KeyValueStore::instance();
    ASSERT_FLOAT_EQ(store.getFloat("savedVolume", -1), 0.5f);
    engine::LogCapture cap;
    {
        // The largest file this process may write is what the store's files hold now: a full disk.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        std::error_code ec;
        auto wal = fs::file_size(fs::path(engine::KeyValueStore::defaultFile().string() + "-wal"), ec);
        rlimit full = saved;
        full.rlim_cur = std::max<rlim_t>(ec ? 1 : wal, 1);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
        // A player dragging the slider about: a thousand changes.
        for (int i = 1; i <= 1000; ++i)
            volume->setValue(static_cast<float>(i % 100) / 100.0f);
        volume->setValue(0.25f);
        const float during = store.getFloat("savedVolume", -1);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FLOAT_EQ(during, 0.25f) << "the run goes on with the value the player set";
    }
    int storeLines = cap.count("Store: ");
    EXPECT_GE(storeLines, 1) << "the disk was not full after all";
    EXPECT_LE(storeLines, 4) << "a line per failed write floods the log";
    EXPECT_TRUE(cap.contains("kept in memory for this run"));
    // A later visit of the scene in the same run sees the value.
    ASSERT_TRUE(engine::Engine::get().loadSceneNow(fixture("SoundWithSliders.json").string()));
    frame();
    EXPECT_FLOAT_EQ(store.getFloat("savedVolume", -1), 0.25f);
    engine::AudioListener::setVolume(1.0f);
}

} // namespace
