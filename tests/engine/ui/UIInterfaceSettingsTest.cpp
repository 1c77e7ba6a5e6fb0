/*
 * Checks the path of the player's interface scale and safe-area margin: percentages in a key-value
 * file, InterfaceSettings, then the static fractions on Canvas that layouts read. One test writes
 * raw numbers and calls load(); the other goes the opposite way, from a slider to the store and
 * the canvas. Both settings outlive a test, so the fixture has to put them back as well as closing
 * its store.
 */
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/render/Screen.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace engine;

namespace {

class UIInterfaceSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::get().reset();
        // The process id keeps test processes running side by side from opening the same file.
        file_ =
            std::filesystem::temp_directory_path() / ("sy_interface_" + std::to_string(getpid()) + ".sqlite");
        std::filesystem::remove(file_);
        ASSERT_TRUE(KeyValueStore::instance().open(file_));
    }
    void TearDown() override {
        // Neutral values: these are static, so a scale of 140 % would otherwise leak into the next
        // test's layout.
        InterfaceSettings::setScalePercent(100);
        InterfaceSettings::setSafeAreaPercent(0);
        KeyValueStore::instance().close();
        std::filesystem::remove(file_);
        Engine::get().reset();
        Screen::setSize(Screen::kHeadlessWidth, Screen::kHeadlessHeight);
    }
    std::filesystem::path file_;
};

TEST_F(UIInterfaceSettings, StoredValuesApplyAtLoadAndOutOfRangeOnesAreClampedWithALogLine) {
    struct Case {
        int scale, margin;
        int wantScale, wantMargin;
        bool logged;
    } cases[] = {
        {125, 4, 125, 4, false},
        {40, 0, 75, 0, true},
        {1000, -3, 150, 0, true},
        {100, 99, 100, 10, true},
    };
    for (const Case& c : cases) {
        KeyValueStore::instance().setInt(InterfaceSettings::kScaleKey, c.scale);
        KeyValueStore::instance().setInt(InterfaceSettings::kSafeAreaKey, c.margin);
        // Capturing starts after the writes, so a line found here comes from load() or the reads
        // below.
        LogCapture cap;
        InterfaceSettings::load();
        EXPECT_EQ(InterfaceSettings::scalePercent(), c.wantScale) << c.scale;
        EXPECT_EQ(InterfaceSettings::safeAreaPercent(), c.wantMargin) << c.margin;
        EXPECT_NEAR(Canvas::interfaceScale(), c.wantScale / 100.0f, 1e-6f);
        EXPECT_NEAR(Canvas::safeAreaMargin(), c.wantMargin / 100.0f, 1e-6f);
        EXPECT_EQ(!cap.lines().empty(), c.logged) << c.scale << " " << c.margin;
    }
}

TEST_F(UIInterfaceSettings, ASettingsSliderShowsTheStoredValueAndStoresWhatThePlayerSets) {
    KeyValueStore::instance().setInt(InterfaceSettings::kScaleKey, 120);
    InterfaceSettings::load();
    Screen::setSize(1920, 1080);
    GameObject* canvas = GameObject::create("Canvas");
    // 1920 / 1280 = 1.5 leaves room for 1.2 and 1.4; with the reference as minimum the canvas
    // would stay at 1.0.
    canvas->addComponent<Canvas>()->minimumSize = {1280, 720};
    GameObject* go = GameObject::create("Scale", canvas);
    go->addComponent<RectTransform>();
    go->addComponent<Image>();
    auto* slider = go->addComponent<Slider>();
    go->addComponent<InterfaceSettingSlider>()->setting = InterfaceSetting::Scale;
    Engine::get().frame(1.0 / 60);
    EXPECT_EQ(slider->value(), 120.0f);
    EXPECT_EQ(slider->minValue, 75.0f);
    EXPECT_EQ(slider->maxValue, 150.0f);
    EXPECT_NEAR(canvas->getComponent<Canvas>()->scale(), 1.2f, 1e-5f);

    // No frame runs after this: the store and the canvas scale must change within the call.
    slider->setValue(140.4f); // whole numbers
    EXPECT_EQ(KeyValueStore::instance().getInt(InterfaceSettings::kScaleKey), 140);
    EXPECT_NEAR(canvas->getComponent<Canvas>()->scale(), 1.4f, 1e-5f);
    // It outlives a restart of the store.
    KeyValueStore::instance().close();
    ASSERT_TRUE(KeyValueStore::instance().open(file_));
    EXPECT_EQ(KeyValueStore::instance().getInt(InterfaceSettings::kScaleKey), 140);
}

} // namespace
