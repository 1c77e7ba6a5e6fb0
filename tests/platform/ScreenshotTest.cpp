// The real window under Xvfb with Mesa's software renderer: the game draws a fixture scene and a
// script takes a screen capture, which is then checked pixel by pixel.
#include "engine/Engine.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "platform/Palette.h"
#include "platform/ProcessSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

const std::filesystem::path kPlatformDir = std::filesystem::path(SWITCHYARD_TEST_DIR) / "platform";
const std::filesystem::path kScene = kPlatformDir / "fixtures" / "screenshot_scene.json";
const std::filesystem::path kAssets = kPlatformDir / "assets";
constexpr int kWidth = 1280, kHeight = 720;

struct Rgb {
    float r, g, b;
};

Rgb at(const engine::Texture2D& t, int x, int y) {
    engine::Color c = t.getPixel(x, y);
    return {c.r, c.g, c.b};
}

// The middle colour of a small square, so a stray edge pixel cannot decide a check.
Rgb around(const engine::Texture2D& t, engine::Vec2 p) {
    std::vector<Rgb> s;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) s.push_back(at(t, static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy));
    auto mid = [&](auto get) {
        std::vector<float> v;
        for (const Rgb& c : s) v.push_back(get(c));
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return {mid([](const Rgb& c) { return c.r; }), mid([](const Rgb& c) { return c.g; }),
            mid([](const Rgb& c) { return c.b; })};
}

std::string show(Rgb c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", c.r, c.g, c.b);
    return buf;
}

// Runs the game in a window under a private X server with the given script.
int runWindowed(const platform_test::ScratchDir& dir, const std::string& script, std::string& log) {
    platform_test::writeFile(dir / "script.txt", script);
    setenv("SWITCHYARD_ASSETS", kAssets.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    int rc = platform_test::run({"timeout", "180", "xvfb-run", "-a", "-s", "-screen 0 1280x720x24", SWITCHYARD_BINARY,
                                 "--scene", kScene.string(), "--script", (dir / "script.txt").string(),
                                 "--quit-after-script", "--mute", "--data-dir", (dir / "data").string()},
                                dir / "log.txt");
    unsetenv("SWITCHYARD_ASSETS");
    log = platform_test::readFile(dir / "log.txt");
    return rc;
}

// Where the fixture's objects land on a 1280 x 720 screen, worked out by the engine itself.
struct Layout {
    engine::Vec2 box, sprite, spriteCorner;
    engine::Rect button;
};

Layout fixtureLayout() {
    engine::Engine& e = engine::Engine::get();
    e.reset();
    engine::Resources::clearCache();
    engine::setAssetRoot(kAssets);
    engine::Screen::setSize(kWidth, kHeight);
    Layout l{};
    if (!e.loadSceneNow(kScene.string())) return l;
    e.frame(1.0 / 60.0);
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return l;
    auto screen = [&](engine::Vec3 p) {
        engine::Vec3 s = cam->worldToScreenPoint(p);
        return engine::Vec2(s.x, s.y);
    };
    engine::GameObject* box = engine::GameObject::find("Box");
    engine::GameObject* marker = engine::GameObject::find("Marker");
    engine::GameObject* button = engine::GameObject::find("Canvas/StartButton");
    if (!box || !marker || !button) return l;
    l.box = screen(box->transform().position());
    engine::Vec3 m = marker->transform().position();
    l.sprite = screen(m);
    // The corner of the sprite's square lies outside its round picture: transparent there.
    float half = 0.32f * marker->transform().localScale.x;
    l.spriteCorner = screen(m + engine::Vec3(half * 0.92f, half * 0.92f, 0));
    l.button = engine::uiScreenRect(button);
    e.reset();
    engine::setAssetRoot({});
    engine::Screen::setSize(engine::Screen::kHeadlessWidth, engine::Screen::kHeadlessHeight);
    return l;
}

TEST(WindowScreenshot, ShowsTheBoxTheSpriteAndTheLabelledButtonAtTheWindowsSize) {
    platform_test::ScratchDir dir;
    std::string log;
    auto shot = dir / "shot.png";
    ASSERT_EQ(runWindowed(dir, "frames 3\nscreenshot " + shot.string() + "\n", log), 0) << log;
    auto bytes = platform_test::readFile(shot);
    auto picture = engine::Texture2D::decodePNG(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(picture) << "no readable PNG was written\n" << log;
    ASSERT_EQ(picture->width(), kWidth);
    ASSERT_EQ(picture->height(), kHeight);

    std::set<uint32_t> colours;
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 7) {
            engine::Color c = picture->getPixel(x, y);
            colours.insert(uint32_t(c.r * 255) << 16 | uint32_t(c.g * 255) << 8 | uint32_t(c.b * 255));
        }
    EXPECT_GT(colours.size(), 200u) << "the picture is (nearly) blank";

    Layout l = fixtureLayout();
    ASSERT_GT(l.button.width, 0) << "the fixture scene did not load in the test";

    Rgb box = around(*picture, l.box);
    EXPECT_GT(box.r, 0.45f) << "box " << show(box);
    EXPECT_LT(box.g, 0.35f) << "box " << show(box);
    EXPECT_LT(box.b, 0.25f) << "box " << show(box);

    Rgb sprite = around(*picture, l.sprite);
    EXPECT_NEAR(sprite.r, 0xb0 / 255.0f, 0.08f) << "sprite " << show(sprite);
    EXPECT_NEAR(sprite.g, 0x3c / 255.0f, 0.08f) << "sprite " << show(sprite);
    EXPECT_NEAR(sprite.b, 1.0f, 0.08f) << "sprite " << show(sprite);
    Rgb corner = around(*picture, l.spriteCorner);
    EXPECT_FALSE(corner.b > 0.9f && corner.g < 0.3f) << "the sprite's transparent corner is drawn " << show(corner);

    // The plain button takes the palette's button colour (a slight top-to-bottom shade).
    engine::Rect b = l.button;
    Rgb face = around(*picture, {b.x + 16, b.y + b.height * 0.5f});
    engine::Color want = platform::palette::kButton;
    EXPECT_NEAR(face.r, want.r, 0.06f) << "button " << show(face);
    EXPECT_NEAR(face.g, want.g, 0.06f) << "button " << show(face);
    EXPECT_NEAR(face.b, want.b, 0.06f) << "button " << show(face);

    // White label pixels inside the button, and in its middle, not spilling out.
    int inside = 0, middle = 0;
    for (int y = static_cast<int>(b.y); y < static_cast<int>(b.yMax()); ++y)
        for (int x = static_cast<int>(b.x); x < static_cast<int>(b.xMax()); ++x) {
            Rgb c = at(*picture, x, y);
            if (c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) {
                ++inside;
                if (std::abs(x - b.center().x) < b.width * 0.3f && std::abs(y - b.center().y) < b.height * 0.35f) ++middle;
            }
        }
    EXPECT_GT(inside, 400) << "no text in the button";
    EXPECT_EQ(middle, inside) << "text pixels outside the middle of the button";
}

TEST(WindowScreenshot, AScreenshotThatCannotBeWrittenFailsTheScript) {
    platform_test::ScratchDir dir;
    std::string log;
    auto target = dir / "no-such-folder" / "shot.png";
    EXPECT_EQ(runWindowed(dir, "frames 2\nscreenshot " + target.string() + "\n", log), 1) << log;
    EXPECT_NE(log.find("cannot write the screen capture"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(target));
}

} // namespace
