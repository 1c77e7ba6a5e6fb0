#include "RailTestKit.h"

#include "rail/CameraCover.h"
#include "rail/SmoothFollow.h"

#include <cmath>

using namespace railtest;
using Ardent::RailKit::SmoothFollow;
using engine::Engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

float heading(GameObject* g) {
    return g->transform().eulerAngles().y;
}

// Signed shortest turn from a to b, in degrees.
float turn(float a, float b) {
    float d = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
    return d;
}

struct Rig {
    GameObject* target;
    GameObject* camera;
    SmoothFollow* follow;
};

Rig rig(float targetYaw, float cameraYaw, float damping) {
    Rig r;
    r.target = GameObject::create("trainLocomotor_0");
    r.target->transform().setEulerAngles({0, targetYaw, 0});
    r.camera = GameObject::create("MainCameraTrain");
    r.camera->transform().setEulerAngles({0, cameraYaw, 0});
    r.camera->transform().setPosition({0, 5, 0});
    r.follow = r.camera->addComponent<SmoothFollow>();
    r.follow->target = r.target;
    r.follow->rotationDamping = damping;
    r.follow->heightDamping = damping;
    return r;
}

} // namespace

class FollowCamera : public RailScene {};

TEST_F(FollowCamera, TurnsTheShortWayRound) {
    Rig r = rig(350, 350, 3);
    Engine::get().frame(kFrame);
    ASSERT_NEAR(turn(heading(r.camera), 350), 0, 0.01);
    r.target->transform().setEulerAngles({0, 10, 0});
    float before = heading(r.camera);
    Engine::get().frame(kFrame);
    // 3 x dt of the remaining 20 degrees.
    EXPECT_NEAR(turn(before, heading(r.camera)), 20.0f * 3.0f / 60.0f, 0.02f);
    for (int i = 0; i < 240; ++i) {
        float prev = heading(r.camera);
        Engine::get().frame(kFrame);
        float step = turn(prev, heading(r.camera));
        ASSERT_GE(step, -1e-3f) << "turns one way only, frame " << i;
        ASSERT_LE(step, 1.1f) << "no jump, frame " << i;
        float h = heading(r.camera);
        ASSERT_TRUE(h >= 349.9f || h <= 10.01f) << "through 0, not round by 180: " << h;
    }
    EXPECT_NEAR(turn(heading(r.camera), 10), 0, 0.1);
}

TEST_F(FollowCamera, StaysBehindAndAboveItsTarget) {
    struct Case {
        const char* what;
        float damping;
        float expectedYaw;    // after one frame: the camera's heading
        float expectedHeight; // and its height
    };
    // Camera at heading 0 and height 5; the target turned to 90 at height 2 (wanted height 7).
    const Case cases[] = {
        {"no damping keeps heading and height", 0.0f, 0.0f, 5.0f},
        {"damping 3 catches up 3 x dt", 3.0f, 90.0f * 3.0f / 60.0f, 5.0f + 2.0f * 3.0f / 60.0f},
    };
    for (const Case& c : cases) {
        Engine::get().reset();
        Rig r = rig(0, 0, c.damping);
        r.follow->distance = 8;
        r.follow->height = 5;
        r.target->transform().setPosition({10, 2, 20});
        r.target->transform().setEulerAngles({0, 90, 0});
        Engine::get().frame(kFrame);
        Vec3 cam = r.camera->transform().position();
        float a = glm::radians(c.expectedYaw);
        Vec3 wanted = Vec3(10, 0, 20) - Vec3(std::sin(a), 0, std::cos(a)) * 8.0f;
        EXPECT_NEAR(cam.x, wanted.x, 0.02f) << c.what;
        EXPECT_NEAR(cam.z, wanted.z, 0.02f) << c.what;
        EXPECT_NEAR(cam.y, c.expectedHeight, 0.01f) << c.what;
        Vec3 toTarget = glm::normalize(Vec3(10, 2, 20) - cam);
        EXPECT_NEAR(glm::dot(r.camera->transform().forward(), toTarget), 1.0f, 1e-4f)
            << "looks at the target: " << c.what;
    }
}

TEST_F(FollowCamera, WithoutTargetStaysPut) {
    Rig r = rig(0, 30, 3);
    r.follow->target = nullptr;
    Engine::get().frame(kFrame);
    EXPECT_EQ(r.camera->transform().position(), Vec3(0, 5, 0));
    EXPECT_NEAR(heading(r.camera), 30, 1e-3);
}

TEST_F(FollowCamera, KeepsUnderCoverFromBeforeATunnelUntilTheCameraIsClearOfIt) {
    // A covered stretch from z = 100 to z = 200 along the target's way (+z), the camera 10 behind and 5 up
    // in the open, 1.5 up under cover.
    GameObject* tunnel = GameObject::create("CameraCover_0");
    auto* cover = tunnel->addComponent<Ardent::RailKit::CameraCover>();
    cover->points = {{0, 0, 100}, {0, 0, 200}};
    cover->radius = 4.0f;
    Rig r = rig(0, 0, 3);
    r.follow->distance = 10.0f;
    r.follow->height = 5.0f;
    r.follow->coverHeight = 1.5f;
    struct Step {
        float z;    // where the target stands
        bool under; // the camera must be down at the cover height
        bool open;  // the camera must be back at its own height
    };
    // Covered once the target is on the stretch (from z = 100) and as long as the camera, 10 behind, is (up
    // to z = 210): the stretch ends square at its ends, so the camera is up again 3 units past the way out;
    // each stand is held long enough for the camera to settle.
    const Step steps[] = {{50, false, true},  {97, false, true},  {101, true, false}, {150, true, false},
                          {209, true, false}, {213, false, true}, {260, false, true}};
    for (const Step& s : steps) {
        r.target->transform().setPosition({0, 0, s.z});
        for (int i = 0; i < 240; ++i)
            Engine::get().frame(kFrame);
        const float y = r.camera->transform().position().y;
        if (s.under) {
            EXPECT_NEAR(y, 1.5f, 0.01f) << "target at z " << s.z;
        }
        if (s.open) {
            EXPECT_NEAR(y, 5.0f, 0.01f) << "target at z " << s.z;
        }
        EXPECT_NEAR(r.camera->transform().position().z, s.z - 10.0f, 0.01f) << "the same distance behind";
    }
    // Without a cover the camera never leaves its height.
    tunnel->setActive(false);
    r.target->transform().setPosition({0, 0, 150});
    for (int i = 0; i < 240; ++i)
        Engine::get().frame(kFrame);
    EXPECT_NEAR(r.camera->transform().position().y, 5.0f, 0.01f) << "the cover is gone";
}

TEST_F(FollowCamera, DownUnderCoverOnABendItStaysOnTheTrainsWayAndRisesBehindItAfter) {
    // The way: 60 units straight along +z, then a right-hand half circle of radius 20, all under cover, then
    // on straight into the open; the target runs it at 10 units a second, the camera 30 behind.
    const float radius = 20.0f;
    auto wayAt = [&](float s) -> std::pair<engine::Vec3, float> {
        if (s < 60.0f) return {{0, 0, s - 60.0f}, 0.0f};
        const float phi = std::min((s - 60.0f) / radius, 3.14159265f);
        engine::Vec3 p{radius - radius * std::cos(phi), 0, radius * std::sin(phi)};
        if (s - 60.0f > radius * 3.14159265f) p.z -= s - 60.0f - radius * 3.14159265f;
        return {p, phi * 180.0f / 3.14159265f};
    };
    GameObject* tunnel = GameObject::create("CameraCover_0");
    auto* cover = tunnel->addComponent<Ardent::RailKit::CameraCover>();
    for (float s = 0.0f; s <= 60.0f + radius * 3.14159265f; s += 2.0f)
        cover->points.push_back(wayAt(s).first);
    cover->radius = 6.0f;
    Rig r = rig(0, 0, 3);
    r.follow->distance = 30.0f;
    r.follow->height = 16.0f;
    r.follow->coverHeight = 5.5f;
    float worstOffWay = 0.0f, lastHeight = 0.0f;
    bool rising = true;
    for (float s = 0.0f; s < 60.0f + radius * 3.14159265f + 120.0f; s += 10.0f * static_cast<float>(kFrame)) {
        auto [p, yaw] = wayAt(s);
        r.target->transform().setPosition(p);
        r.target->transform().setEulerAngles({0, yaw, 0});
        Engine::get().frame(kFrame);
        const engine::Vec3 c = r.camera->transform().position();
        if (s > 75.0f && s < 60.0f + radius * 3.14159265f) {
            // Low on the bend: no farther from the way than the bore is wide.
            float off = 1e9f;
            for (float q = 0.0f; q <= s; q += 0.25f) {
                const engine::Vec3 w = wayAt(q).first;
                off = std::min(off, std::hypot(c.x - w.x, c.z - w.z));
            }
            worstOffWay = std::max(worstOffWay, off);
        }
        if (s > 60.0f + radius * 3.14159265f + 10.0f) {
            // Out in the open: it only climbs, back to its own height and place behind the heading.
            if (c.y < lastHeight - 1e-3f) rising = false;
            lastHeight = c.y;
        } else {
            lastHeight = c.y;
        }
    }
    EXPECT_LT(worstOffWay, 1.5f) << "the low camera stood beside the train, off its way";
    EXPECT_TRUE(rising) << "it came back up in one climb";
    const engine::Vec3 c = r.camera->transform().position();
    const engine::Vec3 t = r.target->transform().position();
    EXPECT_NEAR(c.y, t.y + 16.0f, 0.05f);
    EXPECT_NEAR(c.x, t.x, 0.05f);
    EXPECT_NEAR(c.z, t.z + 30.0f, 0.05f) << "behind the target on its heading, which is now -z";
}
