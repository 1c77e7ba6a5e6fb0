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
const std::filesystem::path kWidgets = kPlatformDir / "fixtures" / "widgets_scene.json";
const std::filesystem::path kOrientation = kPlatformDir / "fixtures" / "orientation_scene.json";
const std::filesystem::path kShadow = kPlatformDir / "fixtures" / "shadow_scene.json";
const std::filesystem::path kShadowFar = kPlatformDir / "fixtures" / "shadow_far_scene.json";
const std::filesystem::path kColours = kPlatformDir / "fixtures" / "colour_scene.json";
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
        for (int dx = -2; dx <= 2; ++dx)
            s.push_back(at(t, static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy));
    auto mid = [&](auto get) {
        std::vector<float> v;
        for (const Rgb& c : s)
            v.push_back(get(c));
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

bool near(Rgb c, engine::Color want, float tolerance) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

engine::Color hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
            static_cast<float>(rgb & 255) / 255.0f, 1.0f};
}

// Runs the game in a window under a private X server on a fixture scene with the given script.
int runWindowed(const platform_test::ScratchDir& dir, const std::filesystem::path& scene,
                const std::string& script, std::string& log, const std::vector<std::string>& extra = {}) {
    platform_test::writeFile(dir / "script.txt", script);
    setenv("SWITCHYARD_ASSETS", kAssets.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // Under the sanitizer build the X11/Mesa driver stack leaks at exit, outside our code; memory errors are
    // still caught, only the leak report is off for the windowed child.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    platform_test::XServer x("1280x720x24", dir / "xvfb.txt");
    if (x.display().empty()) {
        log = "no X server could be started: " + platform_test::readFile(dir / "xvfb.txt");
        return -1;
    }
    setenv("DISPLAY", x.display().c_str(), 1);
    std::vector<std::string> args = {"timeout",
                                     "180",
                                     SWITCHYARD_BINARY,
                                     "--scene",
                                     scene.string(),
                                     "--script",
                                     (dir / "script.txt").string(),
                                     "--quit-after-script",
                                     "--mute",
                                     "--data-dir",
                                     (dir / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    int rc = platform_test::run(args, dir / "log.txt");
    unsetenv("SWITCHYARD_ASSETS");
    unsetenv("DISPLAY");
    log = platform_test::readFile(dir / "log.txt");
    return rc;
}

std::shared_ptr<engine::Texture2D> readPicture(const std::filesystem::path& file) {
    auto bytes = platform_test::readFile(file);
    return engine::Texture2D::decodePNG(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// The fixture scene loaded in this process on a 1280 x 720 screen, to learn where things land.
class FixtureView {
  public:
    explicit FixtureView(const std::filesystem::path& scene) {
        engine::Engine& e = engine::Engine::get();
        e.reset();
        engine::Resources::clearCache();
        engine::setAssetRoot(kAssets);
        engine::Screen::setSize(kWidth, kHeight);
        loaded_ = e.loadSceneNow(scene.string());
        if (loaded_) e.frame(1.0 / 60.0);
    }
    ~FixtureView() {
        engine::Engine::get().reset();
        engine::setAssetRoot({});
        engine::Screen::setSize(engine::Screen::kHeadlessWidth, engine::Screen::kHeadlessHeight);
    }
    bool loaded() const { return loaded_; }
    engine::Rect rect(const std::string& path) const {
        engine::GameObject* go = engine::GameObject::find(path);
        return go ? engine::uiScreenRect(go) : engine::Rect{};
    }
    engine::Vec3 position(const std::string& name) const {
        engine::GameObject* go = engine::GameObject::find(name);
        return go ? go->transform().position() : engine::Vec3(0);
    }
    /// @brief Screen pixel of a world point as the named camera sees it.
    engine::Vec2 seen(const std::string& camera, engine::Vec3 world) const {
        engine::GameObject* go = engine::GameObject::find(camera);
        engine::Camera* cam = go ? go->getComponent<engine::Camera>() : nullptr;
        if (!cam) return {-1, -1};
        engine::Vec3 s = cam->worldToScreenPoint(world);
        return {s.x, s.y};
    }

  private:
    bool loaded_ = false;
};

TEST(WindowScreenshot, ShowsTheBoxTheSpriteAndTheLabelledButtonAtTheWindowsSize) {
    platform_test::ScratchDir dir;
    std::string log;
    auto shot = dir / "shot.png";
    ASSERT_EQ(runWindowed(dir, kScene, "frames 3\nscreenshot " + shot.string() + "\n", log), 0) << log;
    auto picture = readPicture(shot);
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

    FixtureView view(kScene);
    ASSERT_TRUE(view.loaded()) << "the fixture scene did not load in the test";
    struct {
        engine::Vec2 box, sprite, spriteCorner;
        engine::Rect button;
    } l;
    l.box = view.seen("Main Camera", view.position("Box"));
    engine::Vec3 m = view.position("Marker");
    l.sprite = view.seen("Main Camera", m);
    // The corner of the sprite's square lies outside its round picture: transparent there.
    const float half = 0.32f * 2.5f * 0.92f;
    l.spriteCorner = view.seen("Main Camera", m + engine::Vec3(half, half, 0));
    l.button = view.rect("Canvas/StartButton");
    ASSERT_GT(l.button.width, 0);

    Rgb box = around(*picture, l.box);
    EXPECT_GT(box.r, 0.45f) << "box " << show(box);
    EXPECT_LT(box.g, 0.35f) << "box " << show(box);
    EXPECT_LT(box.b, 0.25f) << "box " << show(box);

    Rgb sprite = around(*picture, l.sprite);
    EXPECT_NEAR(sprite.r, 0xb0 / 255.0f, 0.08f) << "sprite " << show(sprite);
    EXPECT_NEAR(sprite.g, 0x3c / 255.0f, 0.08f) << "sprite " << show(sprite);
    EXPECT_NEAR(sprite.b, 1.0f, 0.08f) << "sprite " << show(sprite);
    Rgb corner = around(*picture, l.spriteCorner);
    EXPECT_FALSE(corner.b > 0.9f && corner.g < 0.3f)
        << "the sprite's transparent corner is drawn " << show(corner);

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
                if (std::abs(x - b.center().x) < b.width * 0.3f &&
                    std::abs(y - b.center().y) < b.height * 0.35f)
                    ++middle;
            }
        }
    EXPECT_GT(inside, 400) << "no text in the button";
    EXPECT_EQ(middle, inside) << "text pixels outside the middle of the button";
}

TEST(WindowScreenshot, AScreenshotThatCannotBeWrittenFailsTheScript) {
    platform_test::ScratchDir dir;
    std::string log;
    auto target = dir / "no-such-folder" / "shot.png";
    EXPECT_EQ(runWindowed(dir, kScene, "frames 2\nscreenshot " + target.string() + "\n", log), 1) << log;
    EXPECT_NE(log.find("cannot write the screen capture"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(WindowScreenshot, DrawsWidgetsFillsFadesCamerasOverCamerasLinesAndParticles) {
    platform_test::ScratchDir dir;
    std::string log;
    auto shot = dir / "widgets.png";
    ASSERT_EQ(runWindowed(dir, kWidgets,
                          "frames 2\nclick Canvas/Name\nframes 2\nscreenshot " + shot.string() + "\n", log),
              0)
        << log;
    auto picture = readPicture(shot);
    ASSERT_TRUE(picture) << log;
    FixtureView view(kWidgets);
    ASSERT_TRUE(view.loaded());
    const engine::Color background = hex(0x1b2430);
    auto px = [&](engine::Vec2 p) { return around(*picture, p); };
    auto inRect = [](engine::Rect r, float fx, float fy) {
        return engine::Vec2(r.x + r.width * fx, r.y + r.height * fy);
    };

    // Slider at 0.75: amber fill before the handle, the slate track after it.
    engine::Rect slider = view.rect("Canvas/Volume");
    EXPECT_TRUE(near(px(inRect(slider, 0.4f, 0.5f)), platform::palette::kAccent, 0.08f))
        << show(px(inRect(slider, 0.4f, 0.5f)));
    EXPECT_TRUE(near(px(inRect(slider, 0.92f, 0.5f)), platform::palette::kTrack, 0.08f))
        << show(px(inRect(slider, 0.92f, 0.5f)));

    // A quarter of a radial fill from the top, clockwise: the top-right quarter only, round.
    engine::Rect timer = view.rect("Canvas/Timer");
    const engine::Color green = hex(0x40d060);
    EXPECT_TRUE(near(px(inRect(timer, 0.7f, 0.3f)), green, 0.05f)) << show(px(inRect(timer, 0.7f, 0.3f)));
    EXPECT_TRUE(near(px(inRect(timer, 0.3f, 0.3f)), background, 0.03f))
        << show(px(inRect(timer, 0.3f, 0.3f)));
    EXPECT_TRUE(near(px(inRect(timer, 0.7f, 0.7f)), background, 0.03f))
        << show(px(inRect(timer, 0.7f, 0.7f)));
    EXPECT_TRUE(near(px(inRect(timer, 0.97f, 0.03f)), background, 0.03f)) << "the corner is outside the disc";

    // Half a horizontal fill from the left.
    engine::Rect bar = view.rect("Canvas/Bar");
    EXPECT_TRUE(near(px(inRect(bar, 0.25f, 0.5f)), hex(0xe04040), 0.05f))
        << show(px(inRect(bar, 0.25f, 0.5f)));
    EXPECT_TRUE(near(px(inRect(bar, 0.75f, 0.5f)), background, 0.03f)) << show(px(inRect(bar, 0.75f, 0.5f)));

    // The toggle is on: its check mark is amber on the slate box.
    engine::Rect toggle = view.rect("Canvas/Sound");
    EXPECT_TRUE(near(px(inRect(toggle, 0.5f, 0.5f)), platform::palette::kAccent, 0.08f));
    EXPECT_TRUE(near(px(inRect(toggle, 0.08f, 0.5f)), platform::palette::kTrack, 0.06f));

    // A group at half alpha shows the red image half over the background.
    engine::Rect faded = view.rect("Canvas/Faded");
    engine::Color half{(1.0f + background.r) / 2, background.g / 2, background.b / 2, 1};
    EXPECT_TRUE(near(px(inRect(faded, 0.5f, 0.7f)), half, 0.04f)) << show(px(inRect(faded, 0.5f, 0.7f)));

    // The clicked field has the focus: an amber edge, and an amber caret after the text inside.
    engine::Rect field = view.rect("Canvas/Name");
    EXPECT_TRUE(near(at(*picture, static_cast<int>(field.x) + 1, static_cast<int>(field.center().y)),
                     platform::palette::kAccent, 0.15f))
        << show(at(*picture, static_cast<int>(field.x) + 1, static_cast<int>(field.center().y)));
    int caret = 0;
    for (int y = static_cast<int>(field.y) + 6; y < static_cast<int>(field.yMax()) - 6; ++y)
        for (int x = static_cast<int>(field.x) + 6; x < static_cast<int>(field.xMax()) - 6; ++x)
            if (near(at(*picture, x, y), platform::palette::kAccent, 0.15f)) ++caret;
    EXPECT_GT(caret, 20) << "no caret in the focused field";

    // The second camera clears nothing: its box is drawn over the first camera's picture, which stays.
    Rgb box = px(view.seen("Overlay Camera", view.position("YellowBox")));
    EXPECT_TRUE(box.r > 0.4f && box.g > 0.3f && box.b < 0.15f && box.r >= box.g) << "box " << show(box);
    EXPECT_TRUE(near(px({20, static_cast<float>(kHeight) - 20}), background, 0.02f))
        << "the first camera's colour is gone";

    // A line renderer's beam and a burst of particles in the first camera's view.
    EXPECT_TRUE(near(px(view.seen("Main Camera", {0, -3, 0})), hex(0xff30a0), 0.05f))
        << show(px(view.seen("Main Camera", {0, -3, 0})));
    Rgb sparks = px(view.seen("Main Camera", view.position("Sparks")));
    EXPECT_TRUE(near(sparks, hex(0x20e0ff), 0.08f)) << "particles " << show(sparks);
}

TEST(WindowScreenshot, PicturesShowTheRightWayUpOnMeshesSpritesAndTheUI) {
    // One picture in quarters: red top-left, green top-right, blue bottom-left, white bottom-right.
    platform_test::ScratchDir dir;
    std::string log;
    auto shot = dir / "orientation.png";
    ASSERT_EQ(runWindowed(dir, kOrientation, "frames 3\nscreenshot " + shot.string() + "\n", log), 0) << log;
    auto picture = readPicture(shot);
    ASSERT_TRUE(picture) << log;
    FixtureView view(kOrientation);
    ASSERT_TRUE(view.loaded());
    const engine::Color red = hex(0xff0000), green = hex(0x00ff00), blue = hex(0x0000ff),
                        white = hex(0xffffff);
    auto quarters = [&](const std::string& what, engine::Vec2 topLeft, engine::Vec2 bottomRight) {
        auto at = [&](float fx, float fy) {
            return around(*picture, topLeft + (bottomRight - topLeft) * engine::Vec2(fx, fy));
        };
        EXPECT_TRUE(near(at(0.25f, 0.25f), red, 0.1f)) << what << " top-left " << show(at(0.25f, 0.25f));
        EXPECT_TRUE(near(at(0.75f, 0.25f), green, 0.1f)) << what << " top-right " << show(at(0.75f, 0.25f));
        EXPECT_TRUE(near(at(0.25f, 0.75f), blue, 0.1f)) << what << " bottom-left " << show(at(0.25f, 0.75f));
        EXPECT_TRUE(near(at(0.75f, 0.75f), white, 0.1f))
            << what << " bottom-right " << show(at(0.75f, 0.75f));
    };
    auto worldSquare = [&](const std::string& name, float half, float nearer) {
        engine::Vec3 c = view.position(name) - engine::Vec3(0, 0, nearer);
        quarters(name, view.seen("Main Camera", c + engine::Vec3(-half, half, 0)),
                 view.seen("Main Camera", c + engine::Vec3(half, -half, 0)));
    };
    worldSquare("Quad", 1.0f, 0);     // 1 x 1, scaled 2
    worldSquare("Box", 0.75f, 0.75f); // its near face: 1.5 across, half the box nearer
    worldSquare("Sprite", 0.32f, 0);  // 64 pixels at 100 per unit
    engine::Rect image = view.rect("Canvas/Picture"), raw = view.rect("Canvas/Thumbnail");
    quarters("image", {image.x, image.y}, {image.xMax(), image.yMax()});
    quarters("raw image", {raw.x, raw.y}, {raw.xMax(), raw.yMax()});
}

float brightness(Rgb c) {
    return 0.3f * c.r + 0.6f * c.g + 0.1f * c.b;
}

TEST(WindowScreenshot, TheSunCastsTheBoxsShadowOnThePlaneUnlessTheLowSettingTurnsShadowsOff) {
    FixtureView view(kShadow);
    ASSERT_TRUE(view.loaded());
    engine::GameObject* sun = engine::GameObject::find("Sun");
    ASSERT_TRUE(sun);
    const engine::Vec3 d = glm::normalize(sun->transform().forward());
    ASSERT_LT(d.y, -0.3f) << "the fixture's sun shines down";
    // Where the box's middle throws its shadow on the ground, and the same spot mirrored to the box's
    // other side, in the open sun; and the ground well to the side of both.
    const engine::Vec3 box = view.position("Box");
    const engine::Vec3 shadow = box + d * (box.y / -d.y);
    const engine::Vec3 open{2 * box.x - shadow.x, 0, 2 * box.z - shadow.z};
    const engine::Vec3 aside{shadow.x, 0, shadow.z + 4};
    struct Case {
        const char* quality;
        bool shadows;
    } cases[] = {{"medium", true}, {"high", true}, {"low", false}};
    for (const Case& c : cases) {
        platform_test::ScratchDir dir;
        std::string log;
        auto shot = dir / "shadow.png";
        ASSERT_EQ(runWindowed(dir, kShadow, "frames 3\nscreenshot " + shot.string() + "\n", log,
                              {"--quality", c.quality}),
                  0)
            << log;
        auto picture = readPicture(shot);
        ASSERT_TRUE(picture) << log;
        float dark = brightness(around(*picture, view.seen("Main Camera", shadow)));
        float lit = brightness(around(*picture, view.seen("Main Camera", open)));
        float side = brightness(around(*picture, view.seen("Main Camera", aside)));
        EXPECT_GT(lit, 0.35f) << c.quality << ": the sunny ground is lit";
        EXPECT_NEAR(side, lit, 0.04f) << c.quality << ": open ground looks the same everywhere";
        if (c.shadows)
            EXPECT_LT(dark, lit * 0.7f)
                << c.quality << ": the shadow is darker (" << dark << " against " << lit << ")";
        else
            EXPECT_NEAR(dark, lit, 0.04f) << c.quality << ": no shadows on the low setting";
    }
}

} // namespace

TEST(WindowScreenshot, F3ShowsTheDiagnosticsOverlayWhichCapturesLeaveOutUnlessAsked) {
    platform_test::ScratchDir dir;
    std::string log;
    auto file = [&](const char* n) { return (dir / n).string(); };
    ASSERT_EQ(runWindowed(dir, kScene,
                          "frames 3\nscreenshot " + file("before.png") +
                              "\nkey down F3\nkey up F3\nframes 20\nscreenshot " + file("shown.png") +
                              "\nscreenshot " + file("asked.png") +
                              " overlay\nkey down F3\nkey up F3\nframes 2\n" + "screenshot " +
                              file("hidden.png") + " overlay\n",
                          log),
              0)
        << log;
    auto before = readPicture(dir / "before.png"), shown = readPicture(dir / "shown.png");
    auto asked = readPicture(dir / "asked.png"), hidden = readPicture(dir / "hidden.png");
    ASSERT_TRUE(before && shown && asked && hidden) << log;
    // The overlay's corner of the window: dark behind light lines of text.
    const int w = 320, h = 90;
    int changed = 0, bright = 0, darker = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb b = at(*before, x, y), s = at(*shown, x, y), a = at(*asked, x, y), o = at(*hidden, x, y);
            auto same = [](Rgb p, Rgb q) {
                return std::abs(p.r - q.r) < 0.02f && std::abs(p.g - q.g) < 0.02f &&
                       std::abs(p.b - q.b) < 0.02f;
            };
            EXPECT_TRUE(same(b, s)) << "a capture that does not ask leaves the overlay out, at " << x << ","
                                    << y;
            EXPECT_TRUE(same(b, o)) << "F3 again hides it, at " << x << "," << y;
            if (same(b, s) && same(b, o) && !same(b, a)) ++changed;
            if (a.r > 0.8f && a.g > 0.8f) ++bright;
            if (a.r + a.g + a.b < (b.r + b.g + b.b) * 0.5f) ++darker;
            if (HasFailure()) return;
        }
    EXPECT_GT(changed, w * h / 2) << "the capture that asks shows the overlay";
    EXPECT_GT(darker, w * h / 3) << "on a dark box";
    EXPECT_GT(bright, 200) << "with light text";
}

TEST(WindowScreenshot, AShadowInTheWideMapShowsOnEveryFrameThoughThatMapIsDrawnEverySecondOne) {
    // The camera high up: the box and its shadow lie past the sharp map's slice, in the wide one.
    FixtureView view(kShadowFar);
    ASSERT_TRUE(view.loaded());
    engine::GameObject* sun = engine::GameObject::find("Sun");
    ASSERT_TRUE(sun);
    const engine::Vec3 d = glm::normalize(sun->transform().forward());
    const engine::Vec3 box = view.position("Box");
    const engine::Vec3 shadow = box + d * (box.y / -d.y);
    const engine::Vec3 open{2 * box.x - shadow.x, 0, 2 * box.z - shadow.z};
    platform_test::ScratchDir dir;
    std::string log;
    const auto first = dir / "first.png", second = dir / "second.png", third = dir / "third.png";
    ASSERT_EQ(runWindowed(dir, kShadowFar,
                          "frames 3\nscreenshot " + first.string() + "\nframes 1\nscreenshot " +
                              second.string() + "\nframes 1\nscreenshot " + third.string() + "\n",
                          log, {"--quality", "medium"}),
              0)
        << log;
    for (const auto& shot : {first, second, third}) {
        auto picture = readPicture(shot);
        ASSERT_TRUE(picture) << log;
        float dark = brightness(around(*picture, view.seen("Main Camera", shadow)));
        float lit = brightness(around(*picture, view.seen("Main Camera", open)));
        EXPECT_GT(lit, 0.35f) << shot.filename() << ": the sunny ground is lit";
        EXPECT_LT(dark, lit * 0.7f) << shot.filename() << ": the shadow is darker (" << dark << " against "
                                    << lit << ")";
    }
}

// Colours as authored reach the window: an unlit mid-grey stays mid-grey (made linear and back), a black
// box shows its glow alone, and boxes far off fade into the sky's horizon colour by as much as their
// distance into the fog says (from 35 % of the draw distance to nothing but fog at its end).
TEST(WindowScreenshot, UnlitGreyGlowAndFogShowTheColoursTheyAreGiven) {
    FixtureView view(kColours);
    ASSERT_TRUE(view.loaded());
    engine::QualitySettings::setQualityLevel(3);
    const float drawDistance = 100.0f * engine::QualitySettings::drawDistanceScale();
    platform_test::ScratchDir dir;
    std::string log;
    auto shot = dir / "colours.png";
    ASSERT_EQ(runWindowed(dir, kColours, "frames 3\nscreenshot " + shot.string() + "\n", log,
                          {"--quality", "medium"}),
              0)
        << log;
    auto picture = readPicture(shot);
    ASSERT_TRUE(picture) << log;
    auto toLinear = [](float c) { return std::pow(c, 2.2f); };
    auto toSrgb = [](float c) { return std::pow(c, 1.0f / 2.2f); };
    const engine::Color fog = hex(0xdfe9f3), dark = hex(0x202020);
    // The fogged colour of the dark box's face nearest the camera, where the line to its middle meets it.
    auto fogged = [&](const std::string& box) {
        const engine::Vec3 c = view.position(box);
        const float half = engine::GameObject::find(box)->transform().localScale().z * 0.5f;
        const float hit = glm::length(c) * (c.z - half) / c.z;
        float f = std::clamp((hit - 0.35f * drawDistance) / (0.65f * drawDistance), 0.0f, 1.0f);
        f = f * f * (3 - 2 * f);
        auto mix = [&](float a, float b) { return toSrgb(toLinear(a) * (1 - f) + toLinear(b) * f); };
        return engine::Color{mix(dark.r, fog.r), mix(dark.g, fog.g), mix(dark.b, fog.b), 1};
    };
    struct Case {
        const char* box;
        engine::Color want;
        float tolerance;
    } cases[] = {{"Grey", hex(0x808080), 0.015f},
                 {"Glow", hex(0x40c070), 0.015f},
                 {"Mid", fogged("Mid"), 0.03f},
                 {"Far", fogged("Far"), 0.03f}};
    for (const Case& c : cases) {
        Rgb got = around(*picture, view.seen("Main Camera", view.position(c.box)));
        EXPECT_TRUE(near(got, c.want, c.tolerance))
            << c.box << ": " << show(got) << " against " << show({c.want.r, c.want.g, c.want.b});
    }
    // The fog does show: the near dark box would be far darker than the one in the fog.
    EXPECT_GT(fogged("Mid").r, dark.r + 0.1f);
    EXPECT_GT(fogged("Far").r, fogged("Mid").r + 0.2f);
}
