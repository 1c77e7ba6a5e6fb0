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
/// being so: inactive objects neither collide nor are hit by rays. The shape fields are read from scene
/// data before it joins and through the setters after, which tell the physics world of the change.
class Collider : public Component {
  public:
    ~Collider() override;
    void OnEnable() override;
    void OnDisable() override;

    /// @brief A trigger reports overlaps (OnTriggerEnter/Stay/Exit) instead of colliding.
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool v) { set(isTrigger_, v); }
    /// @brief Centre of the shape in the object's local coordinates.
    Vec3 center() const { return center_; }
    void setCenter(Vec3 v) { set(center_, v); }

    /// @brief The active Rigidbody that moves this collider: on its object or the nearest ancestor; nullptr
    /// if static.
    Rigidbody* attachedRigidbody() const;

    /// @brief Internal: the shape for an object of this (absolute) lossy scale.
    virtual detail::ColliderShape describe(Vec3 absScale) const = 0;

  protected:
    template <typename T> static void declareBase(TypeBuilder<T>& t) {
        t.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger_))
            .field("center", static_cast<Vec3 T::*>(&Collider::center_));
    }
    /// @brief Writes a shape field; a change is looked at by the next physics step or ray.
    template <typename V> void set(V& field, const V& value) {
        if (field == value) return;
        field = value;
        shapeChanged();
    }

  private:
    friend class detail::PhysicsWorld;
    void shapeChanged();
    bool isTrigger_ = false;
    Vec3 center_{0.0f};
    detail::ColliderEntry* entry_ = nullptr;
};

/// @brief A box of "size" around "center".
class BoxCollider : public Collider {
  public:
    Vec3 size() const { return size_; }
    void setSize(Vec3 v) { set(size_, v); }
    detail::ColliderShape describe(Vec3 absScale) const override;
    static void declare(TypeBuilder<BoxCollider>& t);

  private:
    Vec3 size_{1.0f};
};

/// @brief A sphere of "radius"; the largest axis of the scale scales it.
class SphereCollider : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float v) { set(radius_, v); }
    detail::ColliderShape describe(Vec3 absScale) const override;
    static void declare(TypeBuilder<SphereCollider>& t);

  private:
    float radius_ = 0.5f;
};

/// @brief A capsule of "radius" and total "height" along "direction" (0 = X, 1 = Y, 2 = Z).
/// A height below twice the radius makes a sphere.
class CapsuleCollider : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float v) { set(radius_, v); }
    float height() const { return height_; }
    void setHeight(float v) { set(height_, v); }
    int direction() const { return direction_; }
    void setDirection(int v) { set(direction_, v); }
    detail::ColliderShape describe(Vec3 absScale) const override;
    static void declare(TypeBuilder<CapsuleCollider>& t);

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

/// @brief A flat rectangle in the object's local XY plane ("size", "offset" from "center"), for grid cells
/// and other flat things that a camera ray presses. Rays hit it from either side; for overlaps it is a
/// slab 0.01 units thick.
class BoxCollider2D : public Collider {
  public:
    Vec2 size() const { return size_; }
    void setSize(Vec2 v) { set(size_, v); }
    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 v) { set(offset_, v); }
    detail::ColliderShape describe(Vec3 absScale) const override;
    static void declare(TypeBuilder<BoxCollider2D>& t);

  private:
    Vec2 size_{1.0f};
    Vec2 offset_{0.0f};
};

} // namespace engine
