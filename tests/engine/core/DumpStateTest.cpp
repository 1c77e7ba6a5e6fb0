// The dump shows what a player perceives: sounds playing, animator states, colours drawn, bodies
// moving, and the scene-wide sky, sun, graphics settings and master volume.
#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/SceneIO.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Adjacent string literals are joined here, so SWITCHYARD_TEST_DIR has to expand to a quoted
// literal. The tests look objects up by path in this scene (speaker, silent, barrier, wall,
// painted, crate, lift, sun, ground), so renaming one there breaks them.
const char* kScene = SWITCHYARD_TEST_DIR "/engine/fixtures/dump/state_scene.json";

// Gives each test the same freshly loaded scene and the same global settings. The helpers read
// components through the dump's JSON, so the tests check what a reader of the dump would see and
// not the components' own getters.
class DumpState : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::get().reset();
        Resources::clearCache();
        Resources::addRoot(SWITCHYARD_TEST_DIR "/engine/fixtures");
        // Quality and volume are set through static calls, not by one object of the scene, so they
        // are put to known values first. The environment test later picks values that differ from
        // all four.
        QualitySettings::setQualityLevel(0);
        QualitySettings::setAntiAliasing(0);
        QualitySettings::setVSyncCount(1);
        AudioListener::setVolume(1.0f);
        setLogQuiet(true); // the barrier's animation events have no receivers here
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to look for
        // objects in a scene that did not load. TearDown still runs.
        ASSERT_TRUE(Engine::get().loadSceneNow(kScene));
    }
    void TearDown() override {
        Engine::get().reset();
        Resources::clearExtraRoots();
        Resources::clearCache();
        AudioListener::setVolume(1.0f);
        setLogQuiet(false);
    }
    // Steps the engine at 60 frames per second: frames(12) is 0.2 seconds and frames(30) half a
    // second. The time checks below rest on this.
    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            Engine::get().frame(1.0 / 60.0);
    }
    /// @brief The "state" of the first component of that type on the object at path, from a fresh dump.
    static Json state(const std::string& path, const std::string& type) {
        // The result is a snapshot. A test that changes something must call state() again to see
        // it; an earlier Json keeps its old values.
        Json d = SceneIO::dump();
        for (const Json& o : d["objects"])
            if (o["path"] == path)
                for (const Json& c : o["components"])
                    if (c["type"] == type) {
                        // Non-fatal checks are needed in this function: gtest's ASSERT macros
                        // return without a value and compile only where the return type is void. A
                        // missing "state" therefore fails the test and yields a null Json.
                        EXPECT_TRUE(c.contains("fields")) << "the declared fields stay where they were";
                        EXPECT_TRUE(c.contains("state")) << path << " " << type;
                        return c.value("state", Json());
                    }
        ADD_FAILURE() << path << " " << type << " not in the dump";
        return Json();
    }
    // The colour must be an array of exactly four numbers in the order r, g, b, a. The tolerance
    // of 0.001 is finer than one step of an 8-bit channel (1/255, about 0.004), so a colour off by
    // one step is caught.
    static void expectColor(const Json& j, Color c, const std::string& what) {
        ASSERT_TRUE(j.is_array() && j.size() == 4) << what << ": " << j.dump();
        const float want[4] = {c.r, c.g, c.b, c.a};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(j[i].get<double>(), want[i], 1e-3) << what << " channel " << i;
    }
};

} // namespace

TEST_F(DumpState, AudioSourcesShowWhetherTheyPlayTheirClipVolumeLoopAndTime) {
    frames(12);
    Json playing = state("speaker", "AudioSource");
    EXPECT_EQ(playing["playing"], true);
    EXPECT_EQ(playing["clip"], "Sounds/horn");
    // 0.4 has no exact float form; widened to double it is off by about 6e-9, so an exact
    // comparison could fail.
    EXPECT_NEAR(playing["volume"].get<double>(), 0.4, 1e-6);
    EXPECT_EQ(playing["loop"], true);
    double t = playing["time"].get<double>();
    EXPECT_GT(t, 0.0) << "twelve frames into the clip";
    // Twelve frames last 0.2 seconds, so the clip cannot be further on than that. Only the range
    // is checked, which leaves open in which frame the sound began.
    EXPECT_LE(t, 12.0 / 60.0 + 1e-3);

    Json silent = state("silent", "AudioSource");
    EXPECT_EQ(silent["playing"], false);
    EXPECT_EQ(silent["time"], 0.0);

    GameObject::find("speaker")->getComponent<AudioSource>()->Stop();
    // No frame runs between Stop() and the dump, so the change has to show at once.
    EXPECT_EQ(state("speaker", "AudioSource")["playing"], false);
}

TEST_F(DumpState, AnAnimatorShowsItsStateAndParametersBeforeAndAfterATrigger) {
    frames(1);
    Json before = state("barrier", "Animator");
    EXPECT_EQ(before["state"], "Up");
    // Comparing the whole object also pins the set of parameters: one too many or one missing
    // fails, not just a wrong value.
    EXPECT_EQ(before["parameters"], (Json{{"goDown", false}, {"goUp", false}, {"closeBarrier", false}}));

    auto* anim = GameObject::find("barrier")->getComponent<Animator>();
    anim->SetTrigger("goDown");
    EXPECT_EQ(state("barrier", "Animator")["parameters"]["goDown"], true) << "set and not yet consumed";
    frames(30);
    Json after = state("barrier", "Animator");
    EXPECT_EQ(after["state"], "Lowering");
    // The margin of 0.02 is 0.04 seconds of the two-second state, a little over two frames, for
    // the frame in which the transition starts.
    EXPECT_NEAR(after["normalizedTime"].get<double>(), 0.25, 0.02) << "half a second into a two-second state";
    EXPECT_EQ(after["parameters"]["goDown"], false) << "the transition consumed the trigger";
    anim->SetBool("closeBarrier", true);
    EXPECT_EQ(state("barrier", "Animator")["parameters"]["closeBarrier"], true);
}

TEST_F(DumpState, RenderersShowTheirMaterialColourTextureByNameAndTheColourDrawn) {
    const Color brick{0.8f, 0.2667f, 0.1333f, 1.0f};
    struct Case {
        const char* path;
        Color drawn;
    };
    // Both objects carry the brick material, but "painted" is drawn green. That shows the dump
    // keeps the material's own colour apart from the colour drawn; for "wall" the two are equal.
    for (const Case& c : {Case{"wall", brick}, Case{"painted", Color{0, 1, 0, 1}}}) {
        Json s = state(c.path, "MeshRenderer");
        ASSERT_TRUE(s["material"].is_object()) << c.path;
        EXPECT_EQ(s["material"]["name"], "dump/brick") << c.path;
        EXPECT_EQ(s["material"]["shader"], "Standard") << c.path;
        EXPECT_EQ(s["material"]["texture"], "BuilderUI/switchArrow") << c.path;
        expectColor(s["material"]["color"], brick, std::string(c.path) + " material");
        expectColor(s["drawnColor"], c.drawn, std::string(c.path) + " drawn");
    }
}

TEST_F(DumpState, BodiesShowTheirVelocityAndAnOverhangingCrateItsTurning) {
    // The crate hangs over the ground's edge: it falls freely, lands on the corner and tips over.
    Engine::get().runFor(0.3);
    Json falling = state("crate", "Rigidbody");
    double vy = falling["velocity"][1].get<double>();
    // Speed after free fall is g times t. Gravity is read from Physics, so the check follows
    // whatever value is in force.
    EXPECT_NEAR(vy, Physics::gravity().y * 0.3, 0.25);
    EXPECT_NEAR(falling["angularVelocity"][2].get<double>(), 0.0, 1e-3) << "nothing turns it in the air";

    double spin = 0;
    // Runs for at most 60 frames and stops once the turning is clear in either direction. The sign
    // is left to the check after the loop, so a crate tipping the wrong way ends the loop but
    // fails the test.
    for (int i = 0; i < 60 && std::abs(spin) < 0.5; ++i) {
        frames(1);
        spin = state("crate", "Rigidbody")["angularVelocity"][2].get<double>();
    }
    EXPECT_LT(spin, -0.5) << "tipping off towards +x turns it about -z";

    // A kinematic body reports how fast code moved it, and no turning.
    GameObject* lift = GameObject::find("lift");
    for (int i = 0; i < 5; ++i) {
        // 0.02 units in each frame of 0.02 seconds makes 1 unit per second, the velocity expected
        // below.
        lift->transform().setPosition(lift->transform().position() + Vec3(0, 0.02f, 0));
        Engine::get().frame(0.02);
    }
    Json kin = state("lift", "Rigidbody");
    EXPECT_NEAR(kin["velocity"][1].get<double>(), 1.0, 0.05);
    EXPECT_EQ(kin["angularVelocity"], Json::array({0.0, 0.0, 0.0}));
}

TEST_F(DumpState, TheEnvironmentShowsSkySunGraphicsSettingsAndMasterVolume) {
    QualitySettings::setQualityLevel(2);
    QualitySettings::setAntiAliasing(4);
    QualitySettings::setVSyncCount(0);
    AudioListener::setVolume(0.25f);
    frames(1);
    Json env = SceneIO::dump()["environment"];
    EXPECT_EQ(env["sky"]["material"], "dump/dusk");
    // The colours are written as hex bytes over 255: 0x20 is 32, so 32/255 or about 0.125.
    expectColor(env["sky"]["top"], Color{0x20 / 255.0f, 0x30 / 255.0f, 0x60 / 255.0f, 1}, "sky top");
    expectColor(env["ambient"], Color{0x40 / 255.0f, 0x40 / 255.0f, 0x40 / 255.0f, 1}, "ambient");
    ASSERT_TRUE(env["mainLight"].is_object());
    EXPECT_EQ(env["mainLight"]["path"], "sun") << "the first directional light, not the lamp before it";
    EXPECT_NEAR(env["mainLight"]["intensity"].get<double>(), 0.8, 1e-6);
    EXPECT_EQ(env["qualityLevel"], 2);
    EXPECT_EQ(env["antiAliasing"], 4);
    EXPECT_EQ(env["vSyncCount"], 0);
    EXPECT_NEAR(env["masterVolume"].get<double>(), 0.25, 1e-6);

    GameObject::find("sun")->setActive(false);
    // With the sun inactive the lamp is still in the scene, so null shows that the search does not
    // fall back to another kind of light.
    EXPECT_TRUE(SceneIO::dump()["environment"]["mainLight"].is_null()) << "a point light is no sun";
}

TEST_F(DumpState, ComponentsWithNothingBeyondTheirFieldsKeepTheirOldShape) {
    Json d = SceneIO::dump();
    for (const Json& o : d["objects"])
        if (o["path"] == "ground") {
            ASSERT_EQ(o["components"].size(), 1u);
            const Json& c = o["components"][0];
            EXPECT_EQ(c["type"], "BoxCollider");
            EXPECT_FALSE(c.contains("state"));
            // Counting the keys catches any extra entry added to components that have no state,
            // whatever its name.
            EXPECT_EQ(c.size(), 3u) << c.dump();
            // Returning here keeps the failure below for the case where the loop ends without
            // meeting "ground"; otherwise a missing object would pass unnoticed.
            return;
        }
    ADD_FAILURE() << "ground not in the dump";
}
