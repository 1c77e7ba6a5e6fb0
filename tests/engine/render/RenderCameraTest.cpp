/*
 * Checks that a camera's rays, its screen points and its matrices describe the same picture. Each
 * test builds cameras in an emptied engine, then compares the results with values worked out by
 * hand or takes a point from pixel to world and back. Pixels count from the top left with y
 * downwards while world y goes up, so expected heights turn over between the two. Perspective and
 * orthographic views, viewport rectangles, mirroring and the choice of the main camera are
 * covered.
 */
#include "engine/Engine.h"
#include "engine/render/Render.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// The pixels expected by the tests hold for 1920 x 1080 only. TearDown puts the headless size back
// because the screen size is shared with whatever test runs next in the process.
class RenderCamera : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::get().reset();
        Screen::setSize(1920, 1080);
    }
    void TearDown() override {
        Engine::get().reset();
        Screen::setSize(Screen::kHeadlessWidth, Screen::kHeadlessHeight);
    }
    static Camera* camera(const char* name, Vec3 at, Vec3 euler = Vec3(0.0f)) {
        GameObject* go = GameObject::create(name);
        go->transform().setLocalPosition(at);
        go->transform().setLocalEulerAngles(euler);
        return go->addComponent<Camera>();
    }
};

void expectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(RenderCamera, OrthographicRaysRunParallelFromThePixelsPlaceOnTheNearPlane) {
    Camera* cam = camera("cameraSettings", {10, 20, -5});
    cam->orthographic = true;
    cam->orthographicSize = 4; // 8 units high, 8 x 16/9 wide
    // Pixel (1440, 270) is half way from the centre to the right and top edges: 0.5 x 4 x 16/9 =
    // 3.56 across and 0.5 x 4 = 2 up, so y is 22. The z of -4.7 is the camera's -5 plus the near
    // distance of 0.3.
    struct Case {
        Vec2 pixel;
        Vec3 origin;
    } cases[] = {
        {{960, 540}, {10, 20, -5 + 0.3f}},
        {{0, 0}, {10 - 4 * 16.0f / 9, 24, -4.7f}},       // top-left corner
        {{1920, 1080}, {10 + 4 * 16.0f / 9, 16, -4.7f}}, // bottom-right corner
        {{1440, 270}, {10 + 2 * 16.0f / 9, 22, -4.7f}},
    };
    for (const Case& c : cases) {
        Ray r = cam->screenPointToRay(c.pixel);
        expectVec(r.origin, c.origin);
        expectVec(r.direction, {0, 0, 1});
    }
}

TEST_F(RenderCamera, PerspectiveRaysFanOutThroughTheFieldOfView) {
    Camera* cam = camera("Main Camera", {0, 1, -10});
    cam->fieldOfView = 90; // tan(45) = 1: the top edge is 45 degrees up
    Ray centre = cam->screenPointToRay({960, 540});
    expectVec(centre.direction, {0, 0, 1});
    expectVec(centre.origin, {0, 1, -10 + 0.3f});
    Ray top = cam->screenPointToRay({960, 0});
    expectVec(top.direction, glm::normalize(Vec3(0, 1, 1)));
    Ray right = cam->screenPointToRay({1920, 540});
    // The field of view is the vertical one, so the slope at the right edge is 1 times the aspect.
    expectVec(right.direction, glm::normalize(Vec3(16.0f / 9, 0, 1)));
    // A camera turned 90 degrees about y looks along +x.
    Camera* side = camera("Side", {0, 0, 0}, {0, 90, 0});
    expectVec(side->screenPointToRay({960, 540}).direction, {1, 0, 0});
}

TEST_F(RenderCamera, WorldToScreenPointUndoesTheRay) {
    for (bool ortho : {false, true}) {
        Camera* cam = camera(ortho ? "Ortho" : "Persp", {3, 4, -12}, {15, -20, 0});
        cam->orthographic = ortho;
        for (Vec2 px : {Vec2(100, 200), Vec2(960, 540), Vec2(1800, 1000)}) {
            Ray r = cam->screenPointToRay(px);
            Vec3 world = r.getPoint(7.5f);
            // s.z carries the depth, which screenToWorldPoint needs to return to this very point
            // and not just to its ray.
            Vec3 s = cam->worldToScreenPoint(world);
            EXPECT_NEAR(s.x, px.x, 0.01f) << (ortho ? "ortho" : "perspective");
            EXPECT_NEAR(s.y, px.y, 0.01f);
            Vec3 again = cam->screenToWorldPoint(s);
            expectVec(again, world, 1e-3f);
        }
    }
}

TEST_F(RenderCamera, ViewportRectCountsFromTheBottomLeftAndLimitsTheRays) {
    Camera* cam = camera("Minimap", {0, 0, -10});
    // The rect's y counts up but pixelRect's counts down: its top is (1 - 0 - 0.5) x 1080 = 540.
    // The centre is then 960 + 480 = 1440 by 540 + 270 = 810.
    cam->rect = {0.5f, 0.0f, 0.5f, 0.5f}; // bottom-right quarter
    EXPECT_EQ(cam->pixelRect(), (Rect{960, 540, 960, 540}));
    EXPECT_FLOAT_EQ(cam->aspect(), 16.0f / 9);
    expectVec(cam->screenPointToRay({1440, 810}).direction, {0, 0, 1});
    Vec3 s = cam->worldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(s.x, 1440, 0.01f);
    EXPECT_NEAR(s.y, 810, 0.01f);
    // Depth is measured from the camera itself; from the near plane it would be 9.7.
    EXPECT_NEAR(s.z, 10, 1e-4f);
}

TEST_F(RenderCamera, MainIsTheFirstEnabledTaggedCameraAndAllAreSortedByDepth) {
    Camera* untagged = camera("Other", {0, 0, 0});
    untagged->depth = -1;
    Camera* a = camera("A", {0, 0, 0});
    Camera* b = camera("B", {0, 0, 0});
    a->gameObject()->setTag("MainCamera");
    b->gameObject()->setTag("MainCamera");
    a->depth = 2;
    b->depth = 1;
    // Depth has no say here: a wins although b has the lower one. The untagged camera is no
    // substitute either, which is why the last check in this run gives null.
    EXPECT_EQ(Camera::main(), a);
    a->setEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    b->gameObject()->setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    b->gameObject()->setActive(true);
    a->setEnabled(true);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{untagged, b, a}));
}

TEST_F(RenderCamera, ProjectionMatrixPutsWhatTheRaySeesWhereThePixelIs) {
    Camera* cam = camera("Main Camera", {1, 2, -8}, {10, 30, 0});
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        Vec3 world = cam->screenPointToRay({480, 270}).getPoint(5);
        Vec4 clip = cam->projectionMatrix() * cam->worldToCameraMatrix() * Vec4(world, 1);
        // Pixel 480 becomes 480 / 960 - 1 = -0.5, and 270 becomes 1 - 270 / 540 = 0.5.
        Vec3 ndc = Vec3(clip) / clip.w;
        EXPECT_NEAR(ndc.x, -0.5f, 1e-4f);
        EXPECT_NEAR(ndc.y, 0.5f, 1e-4f);
        EXPECT_GT(ndc.z, -1.0f);
        EXPECT_LT(ndc.z, 1.0f);
    }
}

// A mirror shows what lies on its right on the left of its picture; the renderer's matrix, the rays and the
// screen points all agree on it.
TEST_F(RenderCamera, AMirroredCameraShowsTheRightOnTheLeft) {
    Camera* cam = camera("Buscam", {0, 3, 0}, {0, 180, 0}); // looking back along -z
    const Vec3 rightOfView{-4, 3, -10};                     // its own right, looking back
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        cam->mirrored = false;
        const float plain = cam->worldToScreenPoint(rightOfView).x;
        EXPECT_GT(plain, 960.0f);
        cam->mirrored = true;
        const Vec3 px = cam->worldToScreenPoint(rightOfView);
        EXPECT_NEAR(px.x, 1920.0f - plain, 1e-2f) << "the same place, turned left for right";
        Vec4 clip = cam->projectionMatrix() * cam->worldToCameraMatrix() * Vec4(rightOfView, 1);
        EXPECT_NEAR((clip.x / clip.w + 1.0f) * 0.5f * 1920.0f, px.x, 1e-2f);
        const Ray r = cam->screenPointToRay({px.x, px.y});
        // The dot product is the distance along the ray to the spot nearest the point, so the two
        // meet only if the mirrored ray really passes through it.
        expectVec(r.getPoint(glm::dot(rightOfView - r.origin, r.direction)), rightOfView, 1e-3f);
    }
}

} // namespace
