/*
 * Checks textures, sprites, materials, meshes and screen capture through the public render and
 * resource calls. The plain tests build textures in memory, encode or damage their PNG bytes and
 * compare pixels. The RenderResources fixture writes small picture, material and mesh files into a
 * folder of its own, registers that folder as a resource root and lets Resources::load find them
 * by path without extension. The extra roots and the cache are reached through static calls and
 * outlive a test, so the fixture clears both when a test ends.
 */
#include "engine/Engine.h"
#include "engine/render/Render.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engine;

namespace {

std::shared_ptr<Texture2D> checker() {
    // 3 x 2 pixels, every one different, with partial alpha: catches swapped rows, channels or alpha loss.
    auto t = Texture2D::create(3, 2);
    t->setPixel(0, 0, {1, 0, 0, 1});
    t->setPixel(1, 0, {0, 1, 0, 1});
    t->setPixel(2, 0, {0, 0, 1, 1});
    // An alpha of 0.5 falls between two 8-bit steps (0.5 * 255 = 127.5); the round trip test
    // expects 128 / 255 back.
    t->setPixel(0, 1, {1, 1, 0, 0.5f});
    // Colour under zero alpha: a codec that multiplies colour by alpha would return black here and
    // fail the pixel comparison.
    t->setPixel(1, 1, {0, 1, 1, 0});
    t->setPixel(2, 1, {1, 1, 1, 1});
    return t;
}

TEST(RenderTexture, PngEncodeAndDecodeGiveBackEveryPixel) {
    auto t = checker();
    std::vector<uint8_t> png = t->encodePNG();
    // The PNG signature alone takes 8 bytes; the assert also keeps the index below in range.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    auto back = Texture2D::decodePNG(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->height(), 2);
    EXPECT_EQ(back->pixels(), t->pixels());
    EXPECT_EQ(back->getPixel(0, 1), (Color{1, 1, 0, 128.0f / 255.0f}));
}

TEST(RenderTexture, DamagedPngBytesDecodeToNothing) {
    std::vector<uint8_t> png = checker()->encodePNG();
    std::vector<std::vector<uint8_t>> bad = {
        {},
        {1, 2, 3},
        std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)), // cut short
    };
    // A valid header (checksum fixed up) that claims 20000 x 20000 pixels: refused before allocating.
    std::vector<uint8_t> huge = png;
    // The header's width starts at byte 16 (8 signature, 4 length, 4 chunk type) and the height at
    // 20, both big-endian: 20000 is 0x4E20, so the last two bytes become 0x4E and 0x20.
    for (int field : {16, 20}) {
        huge[static_cast<size_t>(field)] = 0;
        huge[static_cast<size_t>(field) + 1] = 0;
        huge[static_cast<size_t>(field) + 2] = 20000 >> 8;
        huge[static_cast<size_t>(field) + 3] = 20000 & 0xff;
    }
    // The chunk checksum covers type and data, 4 + 13 = 17 bytes from offset 12, and is stored
    // right after them at 29. With a stale value the bytes could be refused for the checksum, and
    // the size would go untested.
    uLong crc = crc32(0, huge.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        huge[29 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    bad.push_back(huge);
    for (auto& b : bad)
        EXPECT_FALSE(Texture2D::decodePNG(b)) << b.size() << " bytes";
    auto t = checker();
    EXPECT_FALSE(t->loadImage({9, 9, 9}));
    EXPECT_EQ(t->width(), 3); // left as it was
}

TEST(RenderTexture, PixelsOutsideThePictureAreIgnored) {
    auto t = Texture2D::create(2, 2, {1, 1, 1, 1});
    uint64_t rev = t->revision();
    t->setPixel(-1, 0, {0, 0, 0, 1});
    // Valid x values are 0 and 1 at a width of 2, so this is the first column past the edge.
    t->setPixel(2, 1, {0, 0, 0, 1});
    EXPECT_EQ(t->getPixel(5, 5), (Color{0, 0, 0, 0}));
    EXPECT_EQ(t->getPixel(1, 1), (Color{1, 1, 1, 1}));
    t->setPixel(1, 1, {0, 0, 0, 1});
    EXPECT_GT(t->revision(), rev);
    EXPECT_FALSE(Texture2D::create(0, 4));
}

// Doubling the picture moves the colour border from row 128 to row 256, so (10, 10) stays red and
// (500, 500) blue. The sprite is made before the resize and must keep the 2.56 units it had for
// 256 pixels.
TEST(RenderTexture, ResizeScalesThePictureSoASpriteStillShowsAllOfIt) {
    auto t = Texture2D::create(256, 256, {0, 0, 1, 1});
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x)
            t->setPixel(x, y, {1, 0, 0, 1}); // top half red
    auto sprite = Sprite::create(t);
    ASSERT_TRUE(t->resize(512, 512));
    EXPECT_EQ(t->width(), 512);
    EXPECT_EQ(t->getPixel(10, 10), (Color{1, 0, 0, 1}));
    EXPECT_EQ(t->getPixel(500, 500), (Color{0, 0, 1, 1}));
    EXPECT_EQ(sprite->uvRect, (Rect{0, 0, 1, 1}));
    EXPECT_EQ(sprite->worldSize(), Vec2(2.56f, 2.56f)); // its size in the world stays
    EXPECT_FALSE(t->resize(0, 10));
}

class RenderResources : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = std::filesystem::temp_directory_path() / ("sy_render_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "Pictures");
        std::vector<uint8_t> png = checker()->encodePNG();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test loads it.
        std::ofstream(dir / "Pictures/basePlaneBordered.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<long>(png.size()));
        std::ofstream(dir / "Pictures/broken.png") << "not a picture";
        std::ofstream(dir / "Pictures/red.mat.json")
            << R"({"color": "#ff0000", "texture": "Pictures/basePlaneBordered"})";
        std::ofstream(dir / "Pictures/sky.mat.json")
            << R"({"shader": "Skybox", "skyTop": [0, 0, 1], "skyBottom": "#ffffff"})";
        std::ofstream(dir / "Pictures/typo.mat.json") << R"({"colour": "#ff0000"})";
        std::ofstream(dir / "Pictures/tri.mesh.json")
            << R"({"positions": [[0,0,0],[0,1,0],[1,0,0]], "triangles": [0,1,2]})";
        // Indices 1 and 2 point past the single position, which must make the load fail.
        std::ofstream(dir / "Pictures/badtri.mesh.json")
            << R"({"positions": [[0,0,0]], "triangles": [0,1,2]})";
        Resources::addRoot(dir);
        // Drops whatever an earlier test loaded, so that paths are looked up afresh under the new
        // root.
        Resources::clearCache();
    }
    void TearDown() override {
        Resources::clearExtraRoots();
        Resources::clearCache();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(RenderResources, APngLoadsAsTextureOrAsAFullSpriteSharingIt) {
    auto tex = Resources::load<Texture2D>("Pictures/basePlaneBordered");
    auto sprite = Resources::load<Sprite>("Pictures/basePlaneBordered");
    ASSERT_TRUE(tex);
    ASSERT_TRUE(sprite);
    // Compares pointers: the sprite must hold the very texture that was loaded, not a second
    // decoded copy.
    EXPECT_EQ(sprite->texture, tex);
    EXPECT_EQ(sprite->name, "basePlaneBordered");
    EXPECT_EQ(sprite->rect, (Rect{0, 0, 3, 2}));
    EXPECT_EQ(tex->getPixel(2, 0), (Color{0, 0, 1, 1}));
}

TEST_F(RenderResources, ADamagedPictureLoadsAsNothingWithALogLine) {
    LogCapture cap;
    EXPECT_FALSE(Resources::load<Texture2D>("Pictures/broken"));
    EXPECT_FALSE(Resources::load<Sprite>("Pictures/broken"));
    EXPECT_TRUE(cap.contains("Pictures/broken"));
}

TEST_F(RenderResources, MaterialsAndMeshesLoadFromJson) {
    auto red = Resources::load<Material>("Pictures/red");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(red->texture, Resources::load<Texture2D>("Pictures/basePlaneBordered"));
    EXPECT_EQ(red->name, "red");
    auto sky = Resources::load<Material>("Pictures/sky");
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->shader, MaterialShader::Skybox);
    EXPECT_EQ(sky->skyTop, (Color{0, 0, 1, 1}));
    auto tri = Resources::load<Mesh>("Pictures/tri");
    ASSERT_TRUE(tri);
    ASSERT_EQ(tri->normals.size(), 3u);
    // The two edges leaving vertex 0 give (0,1,0) x (1,0,0) = (0,0,-1).
    EXPECT_EQ(tri->normals[0], Vec3(0, 0, -1)); // clockwise seen from -z faces -z
    LogCapture cap;
    EXPECT_FALSE(Resources::load<Material>("Pictures/typo"));
    EXPECT_TRUE(cap.contains("colour"));
    EXPECT_FALSE(Resources::load<Mesh>("Pictures/badtri"));
}

TEST_F(RenderResources, ScreenCaptureWithoutAScreenFailsAndSaysSo) {
    LogCapture cap;
    EXPECT_FALSE(ScreenCapture::captureToPNG((dir / "shot.png").string()));
    EXPECT_TRUE(cap.contains("headless"));
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
}

TEST_F(RenderResources, ScreenCaptureWritesTheBackendsFrameAsPng) {
    struct Fake : ScreenCaptureBackend {
        std::shared_ptr<Texture2D> captureFrame() override { return checker(); }
    } fake;
    ScreenCapture::setBackend(&fake);
    bool ok = ScreenCapture::captureToPNG((dir / "shot.png").string());
    // The backend is a local object, so it is taken out before the first assert: a failing ASSERT
    // returns at once and would leave a dangling pointer behind.
    ScreenCapture::setBackend(nullptr);
    ASSERT_TRUE(ok);
    std::ifstream in(dir / "shot.png", std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto back = Texture2D::decodePNG(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels(), checker()->pixels());
}

} // namespace
