/*
 * Joins colliders to the physics world while they are enabled and turns their fields into scaled
 * shapes. A setter that changes a field calls shapeChanged, which puts the collider on the world's
 * pending list. The next refresh calls describe with the absolute lossy scale and compares the
 * result with the shape it holds, building a new Bullet shape on a difference. The centre stays
 * unscaled, because the world maps it through the transform.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

namespace engine {

Collider::~Collider() {
    // Destroyed without OnDisable (the engine's own teardown at exit): leave the world all the same.
    if (entry_) detail::PhysicsWorld::get().remove(this);
}

void Collider::OnEnable() {
    detail::PhysicsWorld::get().add(this);
}
void Collider::OnDisable() {
    detail::PhysicsWorld::get().remove(this);
}

void Collider::shapeChanged() {
    // Without an entry the new value is just stored, and describe reads it once the collider
    // joins.
    if (entry_) detail::PhysicsWorld::get().queue(*entry_);
}

Rigidbody* Collider::attachedRigidbody() const {
    detail::BodyEntry* b = detail::PhysicsWorld::get().findAttached(this);
    return b ? b->component : nullptr;
}

detail::ColliderShape BoxCollider::describe(Vec3 absScale) const {
    detail::ColliderShape s;
    s.kind = detail::ColliderShape::Kind::Box;
    s.localCenter = center();
    s.halfExtents = glm::abs(size_) * absScale * 0.5f;
    return s;
}

void BoxCollider::declare(TypeBuilder<BoxCollider>& t) {
    declareBase(t);
    t.field("size", &BoxCollider::size_);
}

detail::ColliderShape SphereCollider::describe(Vec3 absScale) const {
    detail::ColliderShape s;
    s.kind = detail::ColliderShape::Kind::Sphere;
    s.localCenter = center();
    s.radius = std::abs(radius_) * std::max({absScale.x, absScale.y, absScale.z});
    return s;
}

void SphereCollider::declare(TypeBuilder<SphereCollider>& t) {
    declareBase(t);
    t.field("radius", &SphereCollider::radius_);
}

detail::ColliderShape CapsuleCollider::describe(Vec3 absScale) const {
    detail::ColliderShape s;
    s.kind = detail::ColliderShape::Kind::Capsule;
    s.localCenter = center();
    // The direction can come from scene data, and it indexes absScale below, so it must stay
    // within 0 to 2.
    s.axis = std::clamp(direction_, 0, 2);
    float across = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (i != s.axis) across = std::max(across, absScale[i]);
    s.radius = std::abs(radius_) * across;
    // The caps take one radius off each end: radius 0.5 and height 2 along Y at scale (1, 3, 2)
    // give radius 1 and half height 3 - 1 = 2.
    s.halfHeight = std::max(0.0f, std::abs(height_) * absScale[s.axis] * 0.5f - s.radius);
    return s;
}

void CapsuleCollider::declare(TypeBuilder<CapsuleCollider>& t) {
    declareBase(t);
    t.field("radius", &CapsuleCollider::radius_)
        .field("height", &CapsuleCollider::height_)
        .field("direction", &CapsuleCollider::direction_);
}

detail::ColliderShape BoxCollider2D::describe(Vec3 absScale) const {
    detail::ColliderShape s;
    s.kind = detail::ColliderShape::Kind::Rect;
    s.localCenter = center() + Vec3(offset_, 0.0f);
    // The half depth ignores absScale.z, so the slab stays 0.01 thick at any z scale.
    s.halfExtents =
        Vec3(std::abs(size_.x) * absScale.x * 0.5f, std::abs(size_.y) * absScale.y * 0.5f, 0.005f);
    return s;
}

void BoxCollider2D::declare(TypeBuilder<BoxCollider2D>& t) {
    declareBase(t);
    t.field("size", &BoxCollider2D::size_).field("offset", &BoxCollider2D::offset_);
}

SY_COMPONENT(BoxCollider);
SY_COMPONENT(SphereCollider);
SY_COMPONENT(CapsuleCollider);
SY_COMPONENT(BoxCollider2D);

} // namespace engine
