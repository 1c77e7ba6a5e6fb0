/*
 * Keeps the list of enabled cameras and converts between world space, screen pixels and clip
 * space. Each conversion passes through normalized viewport coordinates (-1..1, y up), with
 * pixelRect supplying the viewport and toNdc and fromNdc the mapping. The point and ray methods do
 * their own arithmetic instead of using the matrices, so a change to the projection or to
 * mirroring must be made in both places to keep picking and drawing in agreement.
 */
#include "engine/render/Camera.h"

#include "engine/render/HierarchyOrder.h"
#include "engine/render/Screen.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
detail::EnabledList<Camera>& cameras() {
    // The list is never destroyed, so a camera that is disabled while the program exits still
    // finds it.
    static auto* list = new detail::EnabledList<Camera>();
    return *list;
}
} // namespace

SY_COMPONENT(Camera);

void Camera::declare(TypeBuilder<Camera>& t) {
    t.field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("rect", &Camera::rect)
        .field("cullingMask", &Camera::cullingMask)
        .field("mirrored", &Camera::mirrored);
}

void Camera::OnEnable() {
    cameras().add(this);
}
void Camera::OnDisable() {
    cameras().remove(this);
}

Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : cameras().items()) {
        if (!c->isActiveAndEnabled() || !c->gameObject()->compareTag("MainCamera")) continue;
        // One pass keeps the earliest match in the hierarchy; depth plays no part in the choice.
        if (!best || detail::hierarchyBefore(c->gameObject(), best->gameObject())) best = c;
    }
    return best;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : cameras().items())
        if (c->isActiveAndEnabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return detail::hierarchyBefore(a->gameObject(), b->gameObject());
    });
    return out;
}

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Both edges are clamped, not the size, so a viewport hanging off the screen is cut: x = -0.25
    // with width 0.5 leaves 0 to 0.25. On a 600 pixel high screen, y = 0 with height 0.5 gives top
    // 300 and height 300.
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
    // The viewport's y counts from the bottom; screen pixels from the top.
    return {x0 * w, (1.0f - y1) * h, (x1 - x0) * w, (y1 - y0) * h};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

namespace {
struct Ndc {
    float x, y;
};
Ndc toNdc(const Camera& c, Vec2 pixel) {
    Rect r = c.pixelRect();
    // An empty viewport is treated as one pixel wide or high to avoid dividing by zero.
    float w = r.width > 0 ? r.width : 1.0f, h = r.height > 0 ? r.height : 1.0f;
    return {2.0f * (pixel.x - r.x) / w - 1.0f, 1.0f - 2.0f * (pixel.y - r.y) / h};
}
Vec2 fromNdc(const Camera& c, float x, float y) {
    Rect r = c.pixelRect();
    return {r.x + (x + 1.0f) * 0.5f * r.width, r.y + (1.0f - y) * 0.5f * r.height};
}
float tanHalfFov(const Camera& c) {
    return std::tan(glm::radians(c.fieldOfView) * 0.5f);
}
} // namespace

Ray Camera::screenPointToRay(Vec2 pixel) const {
    const Transform& t = transform();
    const Quat q = t.rotation();
    const Vec3 p = t.position();
    Ndc n = toNdc(*this, pixel);
    // Mirroring is undone before the ray is built, so a click finds what is drawn under it.
    if (mirrored) n.x = -n.x;
    Ray ray;
    if (orthographic) {
        float halfH = orthographicSize, halfW = orthographicSize * aspect();
        ray.origin = p + q * Vec3(n.x * halfW, n.y * halfH, nearClipPlane);
        ray.direction = glm::normalize(q * math::kForward);
    } else {
        float th = tanHalfFov(*this);
        // A point on the plane one unit ahead; scaling it by nearClipPlane puts the origin on the
        // near plane, not at a fixed distance from the eye.
        Vec3 local(n.x * th * aspect(), n.y * th, 1.0f);
        ray.origin = p + q * (local * nearClipPlane);
        ray.direction = glm::normalize(q * local);
    }
    return ray;
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    const Transform& t = transform();
    Vec3 v = glm::inverse(t.rotation()) * (world - t.position());
    float nx, ny;
    if (orthographic) {
        nx = v.x / (orthographicSize * aspect());
        ny = v.y / orthographicSize;
    } else {
        float th = tanHalfFov(*this);
        // Keeps the division finite for points level with the camera while preserving the sign;
        // the returned z is still the unclamped v.z.
        float z = std::abs(v.z) < 1e-6f ? (v.z < 0 ? -1e-6f : 1e-6f) : v.z;
        nx = v.x / (z * th * aspect());
        ny = v.y / (z * th);
    }
    if (mirrored) nx = -nx;
    Vec2 px = fromNdc(*this, nx, ny);
    return {px.x, px.y, v.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 pixelAndDepth) const {
    const Transform& t = transform();
    Ndc n = toNdc(*this, Vec2(pixelAndDepth));
    if (mirrored) n.x = -n.x;
    float z = pixelAndDepth.z;
    Vec3 local;
    if (orthographic) {
        local = {n.x * orthographicSize * aspect(), n.y * orthographicSize, z};
    } else {
        float th = tanHalfFov(*this);
        // The view widens with depth, so the offsets grow with z; the orthographic branch has no
        // such factor.
        local = {n.x * th * aspect() * z, n.y * th * z, z};
    }
    return t.position() + t.rotation() * local;
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Built from position and rotation only, so the object's scale does not affect the view.
    glm::mat4 camToWorld = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(camToWorld);
}

glm::mat4 Camera::projectionMatrix() const {
    float a = aspect();
    glm::mat4 p;
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * a;
        p = glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    } else {
        p = glm::perspectiveLH_NO(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
    }
    // Applied after the projection, this negates clip x and leaves w alone, matching the sign
    // change in worldToScreenPoint.
    if (mirrored) p = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) * p;
    return p;
}

} // namespace engine
