/*
 * Checks the data side of rendering without looking at a drawn picture: what scene files put into
 * renderers, lights, cameras and the environment, and how materials, particles, primitive meshes
 * and lines behave afterwards. Tests either load one shared scene or build objects by hand, then
 * read the components back. Particle tests also run the engine for a set time, since particles are
 * born and die only as time passes. The engine is reset before and after each test, because the
 * scene and the render settings are global.
 */
#include "engine/Engine.h"
#include "engine/render/Render.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class RenderModel : public ::testing::Test {
  protected:
    void SetUp() override { Engine::get().reset(); }
    void TearDown() override { Engine::get().reset(); }
    static bool load() {
        return Engine::get().loadSceneNow(SWITCHYARD_TEST_DIR "/engine/fixtures/ui/render_scene.json");
    }
};

TEST_F(RenderModel, SceneDataFillsRenderersLightsAndCameras) {
    ASSERT_TRUE(load());
    auto* signal = GameObject::find("Signal")->getComponent<MeshRenderer>();
    EXPECT_EQ(signal->mesh, PrimitiveMesh::Cylinder);
    EXPECT_EQ(signal->effectiveColor(), (Color{0, 1, 0, 1}));
    auto* ground = GameObject::find("Ground")->getComponent<MeshRenderer>();
    EXPECT_FALSE(ground->color.has_value());
    EXPECT_EQ(ground->effectiveColor(), (Color{1, 1, 1, 1}));
    EXPECT_EQ(GameObject::find("Sun")->getComponent<Light>()->intensity, 0.75f);
    EXPECT_EQ(Light::all().size(), 1u);
    EXPECT_EQ(MeshRenderer::all().size(), 2u);
    auto* cam = GameObject::find("GridCamera")->getComponent<Camera>();
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::Nothing);
    Json fields = SceneIO::dumpObject(signal->gameObject())["components"][0]["fields"];
    EXPECT_EQ(fields["mesh"], "cylinder");
    EXPECT_EQ(fields["color"], Json::parse("[0.0, 1.0, 0.0, 1.0]"));
    // Null keeps "no colour set" apart from white, so a dump does not pin the ground to the white
    // it happens to show.
    EXPECT_TRUE(SceneIO::dumpObject(ground->gameObject())["components"][0]["fields"]["color"].is_null());
}

TEST_F(RenderModel, AColourOverrideLeavesTheSharedMaterialAlone) {
    auto shared = Material::create("signalRed", {1, 0, 0, 1});
    GameObject* a = GameObject::create("a");
    GameObject* b = GameObject::create("b");
    auto* ra = a->addComponent<MeshRenderer>();
    auto* rb = b->addComponent<MeshRenderer>();
    ra->material = rb->material = shared;
    ra->setColor({0, 1, 0, 1});
    EXPECT_EQ(ra->effectiveColor(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(rb->effectiveColor(), (Color{1, 0, 0, 1}));
    // The change reaches rb at once, while ra keeps its green until clearColor. After that ra
    // shows the material's present blue, not the red it had before the override.
    shared->color = {0, 0, 1, 1};
    EXPECT_EQ(rb->effectiveColor(), (Color{0, 0, 1, 1}));
    ra->clearColor();
    EXPECT_EQ(ra->effectiveColor(), (Color{0, 0, 1, 1}));
}

TEST_F(RenderModel, TheScenesEnvironmentSetsSkyAndAmbientLight) {
    ASSERT_TRUE(load());
    auto sky = RenderSettings::skybox();
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->shader, MaterialShader::Skybox);
    EXPECT_NEAR(sky->skyTop.g, 0x20 / 255.0f, 1e-5f);
    EXPECT_EQ(sky->skyBottom, (Color{1, 1, 1, 1}));
    EXPECT_NEAR(RenderSettings::ambientLight().r, 0x40 / 255.0f, 1e-5f);
    Engine::get().reset(); // the next scene starts from the defaults
    // sky still holds the old scene's material, so this compares old with new. It would fail if
    // the reset kept that material or changed it in place.
    EXPECT_NE(RenderSettings::skybox()->skyTop, sky->skyTop);
}

TEST_F(RenderModel, ADamagedEnvironmentFallsBackToTheDefaultsWithALogLine) {
    struct Case {
        const char* json;
        const char* says;
    } cases[] = {
        {R"({"sky": {"top": "blue"}})", "colour"},
        {R"({"sky": {"material": "Nowhere/sky"}})", "not found"},
        {R"({"sky": {"material": "a", "top": "#000000"}})", "either"},
        {R"({"sky": {"horizon": "#000000"}})", "horizon"},
        {R"({"ambient": 5})", "colour"},
    };
    // Taken as a copy before the loop, so that each refused environment is compared with the
    // untouched default. An unknown key inside "sky" is refused, unlike an unknown key beside it,
    // as "fog" shows below.
    Color defaultTop = RenderSettings::skybox()->skyTop;
    for (const Case& c : cases) {
        LogCapture cap;
        EXPECT_FALSE(RenderSettings::applyEnvironment(Json::parse(c.json))) << c.json;
        EXPECT_TRUE(cap.contains(c.says)) << c.json;
        EXPECT_EQ(RenderSettings::skybox()->skyTop, defaultTop);
    }
    EXPECT_TRUE(RenderSettings::applyEnvironment(Json::parse(R"({"fog": true})"))); // other systems' keys
}

TEST_F(RenderModel, ParticlesAreEmittedAtTheirRateAndDieAfterTheirLifetime) {
    ASSERT_TRUE(load());
    auto* smoke = GameObject::find("Smoke")->getComponent<ParticleSystem>();
    EXPECT_TRUE(smoke->isPlaying()); // plays on awake
    Engine::get().runFor(0.5);
    // 20 a second for 0.5 s makes 10; the frame steps may put one more or one less inside that
    // time.
    EXPECT_NEAR(smoke->particleCount(), 10, 1);
    Engine::get().runFor(1.5);
    EXPECT_EQ(smoke->particleCount(), 15); // capped by maxParticles (20 a second, living 1 s)
    smoke->Stop();
    EXPECT_FALSE(smoke->isPlaying());
    // 1.1 s outlasts the 1 s lifetime, so even a particle born just before Stop is gone.
    Engine::get().runFor(1.1);
    EXPECT_EQ(smoke->particleCount(), 0); // stopped: the last ones died out
    for (const Particle& p : smoke->particles)
        EXPECT_LE(p.age, p.lifetime);
}

TEST_F(RenderModel, ANonLoopingBurstEndsWhenItsLastParticleDies) {
    GameObject* go = GameObject::create("Explosion");
    go->transform().setEulerAngles({-90, 0, 0}); // +z turned to point up
    auto* fx = go->addComponent<ParticleSystem>();
    fx->loop = false;
    fx->duration = 0.1f;
    fx->rateOverTime = 0;
    fx->burstCount = 30;
    fx->coneAngle = 0;
    fx->startSpeed = 2;
    fx->startLifetime = 0.5f;
    fx->Play(); // playOnAwake already played it once with the old settings: play again
    // Passing true also removes the living particles, so the 30 counted below come from the last
    // Play alone.
    fx->Stop(true);
    fx->Play();
    EXPECT_EQ(fx->particleCount(), 30);
    Engine::get().runFor(0.25);
    // The duration of 0.1 s is over, but playing goes on while particles live, here 0.5 s. At 2
    // units a second straight up they have risen about 0.5 by now, which leaves room above the
    // limit of 0.3.
    EXPECT_TRUE(fx->isPlaying());
    for (const Particle& p : fx->particles)
        EXPECT_GT(p.position.y, 0.3f);
    // This brings the total to 0.75 s, past the 0.5 s lifetime.
    Engine::get().runFor(0.5);
    EXPECT_EQ(fx->particleCount(), 0);
    EXPECT_FALSE(fx->isPlaying());
    go->setActive(false);
    go->setActive(true); // enabling again plays again
    EXPECT_TRUE(fx->isPlaying());
}

TEST_F(RenderModel, PrimitiveMeshesHaveTheirClassicSizes) {
    struct Case {
        PrimitiveMesh kind;
        Vec3 size;
    } cases[] = {
        {PrimitiveMesh::Box, {1, 1, 1}},    {PrimitiveMesh::Cylinder, {1, 2, 1}},
        {PrimitiveMesh::Sphere, {1, 1, 1}}, {PrimitiveMesh::Plane, {10, 0, 10}},
        {PrimitiveMesh::Quad, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        auto m = Mesh::primitive(c.kind);
        ASSERT_TRUE(m);
        Vec3 s = m->boundsSize();
        EXPECT_NEAR(s.x, c.size.x, 1e-3f);
        EXPECT_NEAR(s.y, c.size.y, 1e-3f);
        EXPECT_NEAR(s.z, c.size.z, 1e-3f);
        ASSERT_EQ(m->triangles.size() % 3, 0u);
        // Every face is wound clockwise seen from outside: its winding normal points away from the centre.
        for (size_t i = 0; i < m->triangles.size(); i += 3) {
            Vec3 a = m->positions[m->triangles[i]], b = m->positions[m->triangles[i + 1]],
                 d = m->positions[m->triangles[i + 2]];
            Vec3 n = glm::cross(b - a, d - a);
            // A triangle without area has a zero cross product, and so no winding that the next
            // check could test.
            ASSERT_GT(glm::length(n), 1e-6f) << "a triangle without area";
            Vec3 centre = (a + b + d) / 3.0f;
            Vec3 outward = m->normals[m->triangles[i]];
            EXPECT_GT(glm::dot(n, outward), 0.0f) << static_cast<int>(c.kind) << " triangle " << i / 3;
            // The closed shapes lie around the origin, so a normal that points outwards agrees
            // with the direction to its triangle's centre. A flat plane or quad has no inside to
            // point away from.
            if (c.kind != PrimitiveMesh::Plane && c.kind != PrimitiveMesh::Quad) {
                EXPECT_GT(glm::dot(outward, centre), -1e-4f);
            }
        }
    }
    EXPECT_FALSE(Mesh::primitive(PrimitiveMesh::None));
}

TEST_F(RenderModel, LinePointsInLocalSpaceFollowTheirObject) {
    ASSERT_TRUE(load());
    GameObject* beam = GameObject::find("Beam");
    beam->transform().setLocalPosition({1, 2, 3});
    auto pts = beam->getComponent<LineRenderer>()->worldPoints();
    ASSERT_EQ(pts.size(), 2u);
    // The second point lies 10 units along the object's z, so moving the object to (1, 2, 3) puts
    // it at z = 3 + 10 = 13.
    EXPECT_EQ(pts[1], Vec3(1, 2, 13));
}

} // namespace
