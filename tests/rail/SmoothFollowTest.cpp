#include "RailTestKit.h"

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
