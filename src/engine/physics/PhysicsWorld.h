#pragma once
// Internal: the Bullet world behind Collider, Rigidbody and Physics. Only src/engine/physics includes this.
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine::detail {

struct ColliderEntry;
struct BodyEntry;

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat toGlm(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

/// @brief World placement of a transform, computed in one walk up the hierarchy.
struct WorldPose {
    glm::mat4 matrix{1.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
};
WorldPose worldPoseOf(const Transform& t);

/// @brief What every Bullet object points back to.
struct Proxy {
    enum class Kind : uint8_t { Static, Kinematic, Dynamic };
    Kind kind = Kind::Static;
    bool trigger = false;
    bool hasShapes = true;
    ColliderEntry* collider = nullptr; // a collider with an object of its own
    BodyEntry* body = nullptr;         // the Rigidbody it belongs to (a dynamic body's compound: itself)
};

struct ColliderEntry {
    enum class Mode : uint8_t { None, Standalone, CompoundChild };
    Collider* component = nullptr;
    const Transform* transform = nullptr;  // the component's, for as long as it lives
    ColliderEntry* nextOnObject = nullptr; // the next collider of the same object
    bool queued = false;                   // in PhysicsWorld::pending_
    BodyEntry* attached = nullptr;
    // The Rigidbody found above the collider, while no body came or went and nothing was reparented.
    BodyEntry* found = nullptr;
    uint64_t foundBodies = 0, foundHierarchy = 0;
    bool hasFound = false;
    Mode mode = Mode::None;
    bool trigger = false;
    ColliderShape shape;
    Vec3 absScale{1.0f}; // of the collider's object, taken at the last refresh
    uint64_t serial = 0;
    size_t index = 0;  // in PhysicsWorld::colliders_
    Vec3 origin{0.0f}; // world centre and rotation the pose was made from (standalone)
    Quat rotation{1, 0, 0, 0};
    btTransform pose = btTransform::getIdentity();  // world pose of the shape's centre (standalone)
    btTransform local = btTransform::getIdentity(); // pose in its dynamic body's frame (compound child)
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btRigidBody> object; // standalone only
    btVector3 boxCentre{0, 0, 0};        // of the shape's box when its broadphase box was last made
    bool hasBoxCentre = false;
    Proxy proxy;
};

struct BodyEntry {
    Rigidbody* component = nullptr;
    uint64_t serial = 0;
    size_t index = 0;    // in PhysicsWorld::bodies_
    bool primary = true; // the first Rigidbody of its object; a second one simulates nothing
    bool kinematic = false;
    bool configured = false;
    PlacementKey placement;
    WorldPose pose; // of its object, taken at the last refresh
    // False while only pose.matrix[3] is current: a kinematic body at the root needs its position alone.
    bool poseWhole = true;

    // Kinematic: velocity from the movement over the last step.
    Vec3 lastPosition{0.0f};
    bool hasLastPosition = false;
    Vec3 kinematicVelocity{0.0f};

    // Dynamic.
    std::vector<ColliderEntry*> children; // ordered by serial
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder; // a body with no solid collider still falls
    std::unique_ptr<btRigidBody> body;
    Proxy proxy;
    Vec3 writtenPosition{0.0f};
    Quat writtenRotation{1, 0, 0, 0};
    bool written = false;
    float appliedMass = -1.0f, appliedDrag = -1.0f;
    bool appliedGravity = false;
    Vec3 appliedGravityVector{0.0f};
    Vec3 pendingForce{0.0f}, pendingAcceleration{0.0f};
    Vec3 velocityBeforeStep{0.0f};

    float effectiveMass() const;
};

/// @brief The one physics world, its engine hooks, and the overlap and contact books.
class PhysicsWorld : public EngineSystem {
  public:
    static PhysicsWorld& get();

    void add(Collider* c);
    void remove(Collider* c);
    void add(Rigidbody* rb);
    void remove(Rigidbody* rb);
    BodyEntry* findAttached(const Collider* c) const;
    /// @brief findAttached, kept from refresh to refresh while no body comes or goes and nothing is
    /// reparented.
    BodyEntry* attachmentOf(ColliderEntry& c) const;
    /// @brief The collider changed (fields, placement, body): looked at again by the next refresh.
    void queue(ColliderEntry& c);

    // Rigidbody state.
    Vec3 velocity(const Rigidbody& rb) const;
    Vec3 angularVelocity(const Rigidbody& rb) const;
    /// @brief Rigidbodies the world simulates or follows now.
    size_t bodyCount() const { return bodies_.size(); }
    void setVelocity(Rigidbody& rb, Vec3 v);
    void addForce(Rigidbody& rb, Vec3 f, ForceMode mode);

    // Queries.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, RaycastHit* nearest,
                 std::vector<RaycastHit>* all);
    void setGravity(Vec3 g);
    Vec3 gravity() const { return gravity_; }
    void syncNow();

    // EngineSystem.
    void onFixedStep(float dt) override;
    void onSceneUnloaded() override;

  private:
    PhysicsWorld();

    struct PairKey {
        uint64_t a, b; // serials, a < b
        bool trigger;
        auto operator<=>(const PairKey&) const = default;
    };
    struct Pair {
        Ref<Collider> a, b; // a has the lower serial
        uint64_t serialA = 0, serialB = 0;
        Vec3 point{0.0f};
        float depth = 0.0f;
        Vec3 velocityA{0.0f}, velocityB{0.0f};
    };
    struct Event {
        enum class Kind { TriggerExit, TriggerEnter, TriggerStay, CollisionEnter } kind;
        PairKey key;
        Pair pair;
    };
    struct SyncKey {
        long long frame = -1;
        uint64_t steps = 0, version = 0;
        bool operator==(const SyncKey&) const = default;
    };

    void refresh();
    void prepareQuery();
    SyncKey currentKey() const { return {Engine::get().frameCount(), steps_, version_}; }
    void queueSubtree(const Transform& t);
    void queueAll();
    void refreshBodyKind(BodyEntry& b);
    void refreshChangedCollider(ColliderEntry& c);
    /// @brief Follows a transform moved by code, then applySettings.
    void refreshDynamic(BodyEntry& b);
    /// @brief Mass, drag and gravity of a dynamic body as its component says.
    void applySettings(BodyEntry& b);
    /// @brief Whether anything in the world can pair: a dynamic body, or a trigger where bodies are.
    /// Kinematic and static colliders never pair with each other, so without that Bullet is not stepped.
    bool pairsPossible() const { return dynamicCount_ > 0 || (standaloneTriggers_ > 0 && !bodies_.empty()); }
    /// @brief Puts every overlap that can pair into Bullet's pair cache, for when pairing starts after
    /// boxes moved without looking for pairs.
    void fileAllPairs();
    void detach(ColliderEntry& c);
    void makeStandalone(ColliderEntry& c);
    void moveStaticBox(ColliderEntry& c);
    void rebuildCompound(BodyEntry& b);
    void destroyDynamic(BodyEntry& b);
    void addObject(btRigidBody* body);
    void gatherContacts(std::map<PairKey, Pair>& triggers, std::map<PairKey, Pair>& contacts);
    void dispatch(const std::vector<Event>& events);
    bool stillCurrent(const Event& e) const;
    void forgetPairsOf(uint64_t serial);
    Vec3 velocityOf(const ColliderEntry& c) const;
    ColliderEntry* resolve(const btCollisionObject* o, int childIndex) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<std::unique_ptr<ColliderEntry>> colliders_;
    std::vector<ColliderEntry*> pending_; // to look at in the next refresh
    uint64_t bodiesSeen_ = 0;             // bodiesVersion_ at the last refresh
    uint64_t filedVersion_ = 0;           // version_ when the broadphase last filed new colliders
    int filingPasses_ = 0;                // full broadphase passes still to make without bodies
    std::vector<std::unique_ptr<BodyEntry>> bodies_;
    std::unordered_map<const GameObject*, BodyEntry*> bodyByObject_;
    std::map<PairKey, Pair> triggerPairs_, contactPairs_;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    uint64_t nextSerial_ = 1;
    uint64_t steps_ = 0, version_ = 0;
    uint64_t bodiesVersion_ = 1; // moves whenever a Rigidbody joins or leaves: attachments may change
    SyncKey synced_;
    int dynamicCount_ = 0;
    int standaloneTriggers_ = 0; // trigger colliders with a Bullet object of their own
    bool pairing_ = false;       // Bullet steps and looks for pairs (pairsPossible at the last refresh)
};

} // namespace engine::detail
