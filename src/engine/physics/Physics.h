#pragma once
// Physics: colliders, rigid bodies, triggers, collisions and ray casts, on Bullet.
//
// Each physics step (after every FixedUpdate of the step) the world
//   1. takes the placement of every static and kinematic collider whose transform (or an ancestor's)
//      changed, or whose shape fields changed, since it last looked (world position, rotation, lossy
//      scale), and applies the forces added since the last step,
//   2. advances the simulation by the fixed step,
//   3. writes the pose of every dynamic body back to its transform,
//   4. reports, in this order: OnTriggerExit of overlaps that ended, OnTriggerEnter of new ones,
//      OnTriggerStay of every overlap (so also on the step it began: a pair overlapping for n steps gets
//      one enter and n stays), then OnCollisionEnter of new contacts.
//
// Callbacks go to every component (enabled or not, as in the classic engines, so a handler can enable
// itself) of both objects of a pair: the collider's object and, when different, the object of the
// Rigidbody it belongs to. Each call is guarded: an exception is logged and the others still run. The
// stay of a pair is reported once per step per collider pair (two colliders of one object inside a
// trigger give two).
//
// Which pairs report:
//   - Triggers need a Rigidbody (kinematic or dynamic) on at least one of the two colliders, as in the
//     classic engines: two static colliders never report, even when one is a trigger. Triggers overlap
//     triggers too.
//   - OnCollisionEnter needs a non-trigger contact with a dynamic body on at least one side. Kinematic and
//     static colliders pass through each other silently.
//   - Colliders of the same Rigidbody never pair.
// An overlap or contact ends silently when one of its colliders leaves the world (collider disabled, its
// object deactivated or destroyed, the scene unloaded): no OnTriggerExit is sent. If it comes back while
// still overlapping, it enters anew.
//
// Ray casts see every collider in the world, triggers and static ones included (grid cells and rail blocks
// have no Rigidbody). A ray that starts inside a collider does not hit that collider; one that starts on
// its surface and points into it hits it at distance 0. Placement is brought up to date before a query:
// colliders that joined the world since the last query or step are always seen where they stand now;
// objects that only moved are taken up once per frame and physics step (call Physics::syncTransforms()
// to see a move made since within the same frame).
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <limits>
#include <vector>

namespace engine {

/// @brief What a ray hit: the collider, the point, the surface normal there and the distance from the origin.
struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    /// @brief The hit collider's object.
    GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
    /// @brief The Rigidbody the hit collider belongs to, or nullptr.
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

/// @brief A contact as OnCollisionEnter reports it, seen from the receiving object.
struct Collision {
    /// @brief The other collider.
    Collider* collider = nullptr;
    /// @brief The other collider's object.
    GameObject* gameObject = nullptr;
    /// @brief A world point of the contact.
    Vec3 point{0.0f};
    /// @brief The other's velocity minus the receiver's, just before they met.
    Vec3 relativeVelocity{0.0f};
};

/// @brief World-wide physics queries and settings.
class Physics {
  public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    /// @brief Every layer.
    static constexpr int kAllLayers = -1;

    /// @brief Nearest collider along the ray; on a miss, hit is reset.
    /// @param direction need not be unit length; a zero direction hits nothing
    /// @param maxDistance world units; infinity for an unlimited ray
    /// @param layerMask bit n set: objects of layer n are seen; -1 sees every layer
    static bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = kAllLayers);
    /// @brief Whether anything is hit along the ray.
    static bool raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                        int layerMask = kAllLayers);
    /// @brief Every collider along the ray, nearest first.
    static std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                              int layerMask = kAllLayers);

    /// @brief Gravity of every dynamic body that uses it; (0, -9.81, 0) at start.
    static void setGravity(Vec3 g);
    static Vec3 gravity();
    /// @brief Rigidbodies in the world now (simulated or following their objects).
    static int bodyCount();

    /// @brief Takes up every transform change now, for queries later in the same frame.
    static void syncTransforms();
};

} // namespace engine
