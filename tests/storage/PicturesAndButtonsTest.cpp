/*
 * Saves textures as PNG files in the data folder and reads them back, then checks that missing,
 * undecodable or refused names give null. The last test switches UI buttons on and off together
 * with the relay component on the same object. Pictures are saved and loaded by bare name, and the
 * ".png" is added on the way to disk. Game objects live in the global engine, so the fixture
 * resets it before and after each test.
 */
#include "storage/CommonStaticData.h"

#include "StorageFixture.h"
#include "engine/Engine.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "kit/RkUIButtonMessageForUUI.h"

using Ardent::RailKit::CommonStaticData;
using Ardent::RailKit::RkUIButtonMessageForUUI;
using namespace storage_test;
using engine::GameObject;

namespace {
class PicturesAndButtonsTest : public DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        engine::Engine::get().reset();
    }
    void TearDown() override {
        engine::Engine::get().reset();
        DataFolderTest::TearDown();
    }
};
} // namespace

TEST_F(PicturesAndButtonsTest, ASavedTextureReadsBackAtItsSizeWithItsPixels) {
    auto t = engine::Texture2D::create(5, 3, engine::Color{0, 0, 1, 1});
    // A single red pixel in the far corner of a 5 x 3 blue picture shows up a flip or swapped
    // sides. Channels of 0 and 1 also survive 8-bit storage exactly.
    t->setPixel(4, 2, engine::Color{1, 0, 0, 1});
    CommonStaticData::saveTexure("RailAndRoad_Loop", *t);
    ASSERT_TRUE(fs::exists(file("RailAndRoad_Loop.png")));
    auto back = CommonStaticData::getTextureFromFile("RailAndRoad_Loop");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 5);
    EXPECT_EQ(back->height(), 3);
    EXPECT_EQ(back->pixels(), t->pixels());
}

TEST_F(PicturesAndButtonsTest, AMissingUnreadableOrRefusedPictureIsNone) {
    EXPECT_EQ(CommonStaticData::getTextureFromFile("RailAndRoad_None"), nullptr);
    writeBytes(file("RailAndRoad_Bad.png"), "not a png");
    engine::LogCapture cap;
    EXPECT_EQ(CommonStaticData::getTextureFromFile("RailAndRoad_Bad"), nullptr);
    EXPECT_TRUE(cap.contains("RailAndRoad_Bad.png"));
    auto t = engine::Texture2D::create(2, 2);
    auto png = t->encodePNG();
    // A valid picture is put outside the data folder, so null for "../outside" shows that the name
    // was refused and not that the file was missing or broken.
    writeBytes(outer / "outside.png", std::string(png.begin(), png.end()));
    for (const char* name : {"../outside", ".", "..", "a/b"})
        EXPECT_EQ(CommonStaticData::getTextureFromFile(name), nullptr) << name;
}

TEST_F(PicturesAndButtonsTest, SetButtonSwitchesTheButtonAndItsRelayTogether) {
    // Three kinds of object: button with relay, button alone, relay alone. setButton must handle
    // whichever components are there.
    GameObject* both = GameObject::create("ButtonSaveRailTrack");
    auto* button = both->addComponent<engine::Button>();
    auto* relay = both->addComponent<RkUIButtonMessageForUUI>();
    GameObject* plain = GameObject::create("ButtonPlain");
    auto* plainButton = plain->addComponent<engine::Button>();
    GameObject* relayOnly = GameObject::create("RelayOnly");
    auto* lonelyRelay = relayOnly->addComponent<RkUIButtonMessageForUUI>();

    CommonStaticData::setButton(both, false);
    EXPECT_FALSE(button->interactable);
    EXPECT_FALSE(relay->enabled());
    CommonStaticData::setButton(both, true);
    EXPECT_TRUE(button->interactable);
    EXPECT_TRUE(relay->enabled());
    CommonStaticData::setButton(relayOnly, false);
    EXPECT_FALSE(lonelyRelay->enabled());
    EXPECT_NO_THROW(CommonStaticData::setButton(nullptr, false));

    // The list holds buttons, yet the relay beside a button must follow as well. Both were just
    // switched on, so being off afterwards is the list call's doing, and the null entry must be
    // skipped.
    CommonStaticData::setButtonList({button, plainButton, nullptr}, false);
    EXPECT_FALSE(button->interactable);
    EXPECT_FALSE(relay->enabled());
    EXPECT_FALSE(plainButton->interactable);
}
