#pragma once
// Colliders: the shapes that physics, trigger volumes and ray casts see.
//
// A collider takes its object's world position, rotation and lossy scale. One without a Rigidbody in
// its object or an ancestor is static: it can be hit by rays and collided with, and a trigger of its
// own reports only bodies that carry a Rigidbody. See Physics.h for the callbacks.
#include "engine/core/Object.h"

namespace engine {

class Rigidbody;

namespace detail {
class PhysicsWorld;
struct ColliderEntry;
struct ShapeInputs;

/// @brief A collider's shape in world units (already scaled), around localCenter in the object's frame.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Rect };
    Kind kind = Kind::Box;
    Vec3 localCenter{0.0f};  ///< in the object's local (unscaled) coordinates
    Vec3 halfExtents{0.0f};  ///< Box and Rect (Rect: x and y; z is the thin slab)
    float radius = 0.0f;     ///< Sphere and Capsule
    float halfHeight = 0.0f; ///< Capsule: half the length of the axis segment between the two cap centres
    int axis = 1;            ///< Capsule: 0 = X, 1 = Y, 2 = Z
    bool operator==(const ColliderShape&) const = default;
};
} // namespace detail

/// @brief Base of every collider. Fields: "isTrigger", "center" (and "enabled" as every component).
/// A collider joins the physics world when it becomes enabled and active, and leaves it when it stops
/// being so: inactive objects neither collide nor are hit by rays.
class Collider : public Component {
public:
    /// @brief A trigger reports overlaps (OnTriggerEnter/Stay/Exit) instead of colliding.
    bool isTrigger = false;
    /// @brief Centre of the shape in the object's local coordinates.
    Vec3 center{0.0f};

    ~Collider() override;
    void OnEnable() override;
    void OnDisable() override;

    /// @brief The active Rigidbody that moves this collider: on its object or the nearest ancestor; nullptr if static.
    Rigidbody* attachedRigidbody() const;

    /// @brief Internal: the shape for an object of this (absolute) lossy scale.
    virtual detail::ColliderShape describe(Vec3 absScale) const = 0;

protected:
    template <typename T> static void declareBase(TypeBuilder<T>& t) {
        t.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
            .field("center", static_cast<Vec3 T::*>(&Collider::center));
    }
    /// @brief Names the fields besides "center" that describe() reads, lying together from first to end,
    /// so the physics world can tell an unchanged shape by comparing bytes. Without it every physics
    /// step describes the shape afresh.
    void shapeFields(const void* first, const void* end) {
        shapeFields_ = first;
        shapeFieldBytes_ = static_cast<size_t>(static_cast<const char*>(end) - static_cast<const char*>(first));
    }

private:
    friend class detail::PhysicsWorld;
    friend struct detail::ShapeInputs;
    detail::ColliderEntry* entry_ = nullptr;
    const void* shapeFields_ = nullptr;
    size_t shapeFieldBytes_ = 0;
};

/// @brief A box of "size" around "center".
class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};
    BoxCollider() { shapeFields(&size, &size + 1); }
    detail::ColliderShape describe(Vec3 absScale) const override;
    static void declare(TypeBuilder<BoxCollider>& t);
};

/// @brief A sphere of "radius"; the largest axis of the scale scales it.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    SphereCollider() { shapeFields(&radius, &radius + 1); }
    detail::ColliderShape describe(Vec3 absScale) const override;
    static void declare(TypeBuilder<SphereCollider>& t);
};

/// @brief A capsule of "radius" and total "height" along "direction" (0 = X, 1 = Y, 2 = Z).
/// A height below twice the radius makes a sphere.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    CapsuleCollider() { shapeFields(&radius, &direction + 1); }
    detail::ColliderShape describe(Vec3 absScale) const override;
    static void declare(TypeBuilder<CapsuleCollider>& t);
};

/// @brief A flat rectangle in the object's local XY plane ("size", "offset" from "center"), for grid cells
/// and other flat things that a camera ray presses. Rays hit it from either side; for overlaps it is a
/// slab 0.01 units thick.
class BoxCollider2D : public Collider {
public:
    Vec2 size{1.0f};
    Vec2 offset{0.0f};
    BoxCollider2D() { shapeFields(&size, &offset + 1); }
    detail::ColliderShape describe(Vec3 absScale) const override;
    static void declare(TypeBuilder<BoxCollider2D>& t);
};

} // namespace engine
