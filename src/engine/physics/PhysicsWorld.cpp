#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/RayShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::detail {

namespace {

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat toGlm(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

constexpr float kFriction = 0.6f;
constexpr float kAngularDamping = 0.05f; // the classic engines' default angular drag
// A solid contact counts from this separation down; Bullet keeps points a little before touching.
constexpr float kTouchDistance = 0.005f;
constexpr float kMinExtent = 1e-4f;
// Room a moving static collider's broadphase box leaves around its shape: a share of its size, at least this.
constexpr float kMovingSlack = 0.25f;
constexpr float kMinMovingSlack = 0.1f;
constexpr float kMovingLead = 1.0f; // and this share of its size ahead, the way it is going

/// Pose of a collider's shape in the frame of the dynamic body it belongs to, from the local transforms
/// between them: it does not drift as the body moves through the world.
btTransform poseInBody(const Collider& c, const ColliderShape& s, const BodyEntry& body) {
    const GameObject* bodyObject = body.component->gameObject();
    glm::mat4 m(1.0f);
    Quat r(1, 0, 0, 0);
    for (const Transform* t = &c.transform(); t && t->gameObject() != bodyObject; t = t->parent()) {
        glm::mat4 local = glm::mat4_cast(t->localRotation());
        local[0] *= t->localScale().x;
        local[1] *= t->localScale().y;
        local[2] *= t->localScale().z;
        local[3] = Vec4(t->localPosition(), 1.0f);
        m = local * m;
        r = t->localRotation() * r;
    }
    // The body's frame is its world position and rotation; its own (lossy) scale stays with the shapes.
    Vec3 origin = body.pose.scale * Vec3(m * Vec4(s.localCenter, 1.0f));
    return btTransform(toBt(glm::normalize(r)), toBt(origin));
}

std::unique_ptr<btCollisionShape> makeShape(const ColliderShape& s) {
    switch (s.kind) {
    case ColliderShape::Kind::Box:
    case ColliderShape::Kind::Rect: {
        Vec3 he = glm::max(s.halfExtents, Vec3(kMinExtent));
        auto box = std::make_unique<btBoxShape>(toBt(he));
        // Bullet keeps its margin inside the box; thin boxes need a thin margin.
        box->setMargin(std::min(0.04f, 0.2f * std::min({he.x, he.y, he.z})));
        return box;
    }
    case ColliderShape::Kind::Sphere: return std::make_unique<btSphereShape>(std::max(s.radius, kMinExtent));
    case ColliderShape::Kind::Capsule: {
        float r = std::max(s.radius, kMinExtent), h = 2.0f * s.halfHeight;
        if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
        return std::make_unique<btCapsuleShape>(r, h);
    }
    }
    return nullptr;
}

bool samePose(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
    return std::abs(a.getRotation().dot(b.getRotation())) > 1.0f - 1e-7f;
}

bool samePlace(Vec3 a, Vec3 b) { return glm::dot(a - b, a - b) <= 1e-12f; }
bool sameTurn(Quat a, Quat b) { return std::abs(glm::dot(a, b)) >= 1.0f - 1e-7f; }

/// Which broadphase pairs go on to the narrow phase: the pairing rules of the classic engines.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const Proxy*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        auto* b = static_cast<const Proxy*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        if (!a || !b || !a->hasShapes || !b->hasShapes) return false;
        if (a->body && a->body == b->body) return false; // parts of one body
        if (!a->body && !b->body) return false;          // static with static
        if (a->trigger || b->trigger) return true;
        return a->kind == Proxy::Kind::Dynamic || b->kind == Proxy::Kind::Dynamic;
    }
};

struct RayHitRecord {
    Collider* collider;
    float distance;
    Vec3 normal;
};

/// Visits the colliders whose boxes the ray crosses and tests their exact shapes.
struct RayCallback : btBroadphaseRayCallback {
    Vec3 origin, direction;
    float maxDistance;
    int layerMask;
    std::vector<RayHitRecord>& hits;

    RayCallback(Vec3 o, Vec3 d, float length, int mask, std::vector<RayHitRecord>& into)
        : origin(o), direction(d), maxDistance(length), layerMask(mask), hits(into) {
        hits.clear();
        btVector3 dir = toBt(d);
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = length;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* p = static_cast<const Proxy*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        if (!p) return true;
        if (p->collider) {
            test(*p->collider, p->collider->pose);
        } else if (p->body && p->body->body) {
            const btTransform& bodyPose = p->body->body->getWorldTransform();
            for (ColliderEntry* c : p->body->children) test(*c, bodyPose * c->local);
        }
        return true;
    }

    void test(const ColliderEntry& c, const btTransform& pose) {
        int layer = c.component->gameObject()->layer;
        if (layerMask != -1 && (layer < 0 || layer > 31 || !((static_cast<unsigned>(layerMask) >> layer) & 1u))) return;
        btTransform inv = pose.inverse();
        Vec3 o = toGlm(inv(toBt(origin)));
        Vec3 d = toGlm(inv.getBasis() * toBt(direction));
        float t;
        Vec3 n;
        if (!rayShape(c.shape, o, d, maxDistance, t, n)) return;
        hits.push_back({c.component, t, toGlm(pose.getBasis() * toBt(n))});
    }
};

/// The pose as full 4x4 products, for hierarchies too deep for the quick walk.
WorldPose worldPoseSlow(const Transform& t) {
    WorldPose p = t.parent() ? worldPoseSlow(*t.parent()) : WorldPose{};
    glm::mat4 local = glm::mat4_cast(t.localRotation());
    local[0] *= t.localScale().x;
    local[1] *= t.localScale().y;
    local[2] *= t.localScale().z;
    local[3] = Vec4(t.localPosition(), 1.0f);
    p.matrix = p.matrix * local;
    p.rotation = p.rotation * t.localRotation();
    p.scale = p.scale * t.localScale();
    return p;
}
} // namespace

WorldPose worldPoseOf(const Transform& t) {
    // From the root down. Affine only: the bottom row of every matrix stays (0, 0, 0, 1), so the products
    // are taken on the upper three rows alone, in the order a full 4x4 product sums them (the same bits
    // but for the sign of a zero), and the root's product with the identity is skipped.
    const Transform* chain[32];
    size_t depth = 0;
    for (const Transform* p = &t; p; p = p->parent()) {
        if (depth == std::size(chain)) return worldPoseSlow(t);
        chain[depth++] = p;
    }
    WorldPose w;
    for (size_t i = depth; i-- > 0;) {
        const Transform& l = *chain[i];
        glm::mat3 b = glm::mat3_cast(l.localRotation());
        b[0] *= l.localScale().x;
        b[1] *= l.localScale().y;
        b[2] *= l.localScale().z;
        if (i + 1 == depth) {
            for (int j = 0; j < 3; ++j) w.matrix[j] = Vec4(b[j], 0.0f);
            w.matrix[3] = Vec4(l.localPosition(), 1.0f);
            w.rotation = l.localRotation();
            w.scale = l.localScale();
            continue;
        }
        const Vec3 a0(w.matrix[0]), a1(w.matrix[1]), a2(w.matrix[2]), a3(w.matrix[3]);
        for (int j = 0; j < 3; ++j) w.matrix[j] = Vec4(a0 * b[j].x + a1 * b[j].y + a2 * b[j].z, 0.0f);
        const Vec3 p = l.localPosition();
        w.matrix[3] = Vec4(a0 * p.x + a1 * p.y + a2 * p.z + a3, 1.0f);
        w.rotation = w.rotation * l.localRotation();
        w.scale = w.scale * l.localScale();
    }
    return w;
}

float BodyEntry::effectiveMass() const { return std::max(component->mass, 1e-7f); }

// ---------------------------------------------------------------- world and registration

PhysicsWorld& PhysicsWorld::get() {
    // Never destroyed: colliders of objects that outlive main (the engine's own statics) still leave it.
    static PhysicsWorld* world = [] {
        auto* w = new PhysicsWorld();
        Engine::get().addSystem(w);
        return w;
    }();
    return *world;
}

PhysicsWorld::PhysicsWorld() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    filter_ = std::make_unique<PairFilter>();
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    // Static boxes are brought up to date when they move; only moving things need new bounds each step.
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(toBt(gravity_));
}

void PhysicsWorld::add(Collider* c) {
    if (c->entry_) return;
    auto e = std::make_unique<ColliderEntry>();
    e->component = c;
    e->transform = &c->transform();
    e->serial = nextSerial_++;
    e->index = colliders_.size();
    Transform& t = c->transform();
    e->nextOnObject = t.colliderEntries;
    t.colliderEntries = e.get();
    c->entry_ = e.get();
    queue(*e);
    colliders_.push_back(std::move(e));
    ++version_;
}

void PhysicsWorld::remove(Collider* c) {
    ColliderEntry* e = c->entry_;
    if (!e) return;
    detach(*e);
    forgetPairsOf(e->serial);
    for (ColliderEntry** link = &c->transform().colliderEntries; *link; link = &(*link)->nextOnObject)
        if (*link == e) {
            *link = e->nextOnObject;
            break;
        }
    if (e->queued) std::erase(pending_, e);
    size_t i = e->index;
    c->entry_ = nullptr;
    if (i + 1 != colliders_.size()) {
        colliders_[i] = std::move(colliders_.back());
        colliders_[i]->index = i;
    }
    colliders_.pop_back();
    ++version_;
}

void PhysicsWorld::add(Rigidbody* rb) {
    if (rb->entry_) return;
    auto e = std::make_unique<BodyEntry>();
    e->component = rb;
    e->serial = nextSerial_++;
    e->index = bodies_.size();
    e->proxy.kind = Proxy::Kind::Dynamic;
    e->proxy.body = e.get();
    e->proxy.hasShapes = false;
    GameObject* go = rb->gameObject();
    ++bodiesVersion_;
    e->primary = !bodyByObject_.contains(go);
    if (e->primary) bodyByObject_[go] = e.get();
    rb->entry_ = e.get();
    bodies_.push_back(std::move(e));
    ++version_;
}

void PhysicsWorld::remove(Rigidbody* rb) {
    BodyEntry* b = rb->entry_;
    if (!b) return;
    ++bodiesVersion_;
    if (b->body) destroyDynamic(*b);
    for (auto& c : colliders_)
        if (c->attached == b) detach(*c);
    GameObject* go = rb->gameObject();
    if (b->primary) {
        bodyByObject_.erase(go);
        for (auto& other : bodies_)
            if (other.get() != b && other->component->gameObject() == go) {
                other->primary = true;
                other->configured = false;
                bodyByObject_[go] = other.get();
                break;
            }
    }
    size_t i = b->index;
    rb->entry_ = nullptr;
    if (i + 1 != bodies_.size()) {
        bodies_[i] = std::move(bodies_.back());
        bodies_[i]->index = i;
    }
    bodies_.pop_back();
    ++version_;
}

BodyEntry* PhysicsWorld::findAttached(const Collider* c) const {
    if (bodyByObject_.empty()) return nullptr;
    for (const GameObject* g = c->gameObject(); g; g = g->parent())
        if (auto it = bodyByObject_.find(g); it != bodyByObject_.end()) return it->second;
    return nullptr;
}

void PhysicsWorld::forgetPairsOf(uint64_t serial) {
    auto involves = [serial](const auto& kv) { return kv.first.a == serial || kv.first.b == serial; };
    std::erase_if(triggerPairs_, involves);
    std::erase_if(contactPairs_, involves);
}

void PhysicsWorld::addObject(btRigidBody* body) { world_->addRigidBody(body, 1, -1); }

// ---------------------------------------------------------------- keeping Bullet in step with the scene

void PhysicsWorld::queue(ColliderEntry& c) {
    if (c.queued) return;
    c.queued = true;
    pending_.push_back(&c);
}

void PhysicsWorld::queueSubtree(const Transform& t) {
    for (ColliderEntry* e = t.colliderEntries; e; e = e->nextOnObject) queue(*e);
    for (const GameObject* child : t.children()) queueSubtree(child->transform());
}

void PhysicsWorld::queueAll() {
    for (auto& c : colliders_) queue(*c);
}

void PhysicsWorld::refresh() {
    // Pairs are looked for as boxes move only when a Rigidbody could make one; without one the search
    // the broadphase makes at every box it moves is wasted.
    broadphase_->m_deferedcollide = bodies_.empty();
    for (auto& b : bodies_) {
        const Transform& t = b->component->transform();
        if (b->placement.update(t)) b->pose = worldPoseOf(t);
        refreshBodyKind(*b);
    }
    // Only what moved, changed shape or lost its body is looked at: the subtrees of the transforms noted
    // since the last refresh, and every collider when a Rigidbody came or went (attachments may change).
    Transform::MovedList& moved = Transform::movedList();
    if (moved.overflow || bodiesSeen_ != bodiesVersion_) {
        queueAll();
    } else {
        for (const Transform* t : moved.moved)
            if (t) queueSubtree(*t);
    }
    moved.clear();
    bodiesSeen_ = bodiesVersion_;
    // refreshChangedCollider can queue no collider: a detach it makes is followed by the new attachment.
    for (ColliderEntry* c : pending_) {
        c->queued = false;
        refreshChangedCollider(*c);
    }
    pending_.clear();
    for (auto& b : bodies_)
        if (b->body) refreshDynamic(*b);
    synced_ = currentKey();
}

void PhysicsWorld::prepareQuery() {
    if (!(synced_ == currentKey())) refresh();
}

void PhysicsWorld::syncNow() { refresh(); }

void PhysicsWorld::refreshBodyKind(BodyEntry& b) {
    bool kinematic = b.component->isKinematic;
    if (b.configured && kinematic == b.kinematic) return;
    if (b.body) destroyDynamic(b);
    for (auto& c : colliders_)
        if (c->attached == &b) {
            detach(*c);
            queue(*c); // joins again as the body's new kind asks
        }
    b.kinematic = kinematic;
    b.configured = true;
    b.hasLastPosition = false;
    b.kinematicVelocity = Vec3(0.0f);
    if (kinematic || !b.primary) return;

    b.placeholder = std::make_unique<btSphereShape>(0.05f);
    float m = b.effectiveMass();
    btVector3 inertia(0, 0, 0);
    b.placeholder->calculateLocalInertia(m, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(m, nullptr, b.placeholder.get(), inertia);
    info.m_friction = kFriction;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    Vec3 pos(b.pose.matrix[3]);
    Quat rot = glm::normalize(b.pose.rotation);
    btTransform t(toBt(rot), toBt(pos));
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.body->setLinearVelocity(toBt(b.component->velocity_));
    b.body->setUserPointer(&b.proxy);
    b.proxy.hasShapes = false;
    b.writtenPosition = pos;
    b.writtenRotation = b.pose.rotation;
    b.appliedMass = b.appliedDrag = -1.0f;
    addObject(b.body.get());
    // Sleeping bodies would stop reporting trigger stays; the game has few dynamic bodies.
    b.body->setActivationState(DISABLE_DEACTIVATION);
    ++dynamicCount_;
}

void PhysicsWorld::destroyDynamic(BodyEntry& b) {
    b.component->velocity_ = toGlm(b.body->getLinearVelocity());
    world_->removeRigidBody(b.body.get());
    b.body.reset();
    b.compound.reset();
    b.placeholder.reset();
    for (ColliderEntry* c : b.children) {
        c->mode = ColliderEntry::Mode::None;
        c->attached = nullptr;
        c->btShape.reset();
        queue(*c);
    }
    b.children.clear();
    b.proxy.hasShapes = false;
    --dynamicCount_;
}

void PhysicsWorld::detach(ColliderEntry& c) {
    if (c.mode == ColliderEntry::Mode::Standalone && c.object) {
        world_->removeRigidBody(c.object.get());
        c.object.reset();
    } else if (c.mode == ColliderEntry::Mode::CompoundChild && c.attached) {
        std::erase(c.attached->children, &c);
        // Rebuilt at once: the compound must never point at a shape that is gone.
        rebuildCompound(*c.attached);
    }
    c.btShape.reset();
    c.mode = ColliderEntry::Mode::None;
    c.attached = nullptr;
}

void PhysicsWorld::makeStandalone(ColliderEntry& c) {
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, c.btShape.get(), btVector3(0, 0, 0));
    info.m_friction = kFriction;
    c.object = std::make_unique<btRigidBody>(info);
    c.hasBoxCentre = false;
    int flags = c.object->getCollisionFlags();
    if (c.attached) flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    c.object->setWorldTransform(c.pose);
    c.object->setInterpolationWorldTransform(c.pose);
    c.proxy.kind = c.attached ? Proxy::Kind::Kinematic : Proxy::Kind::Static;
    c.proxy.trigger = c.trigger;
    c.proxy.hasShapes = true;
    c.proxy.collider = &c;
    c.proxy.body = c.attached;
    c.object->setUserPointer(&c.proxy);
    addObject(c.object.get());
    if (c.attached) c.object->setActivationState(DISABLE_DEACTIVATION);
}

void PhysicsWorld::moveStaticBox(ColliderEntry& c) {
    btBroadphaseProxy* proxy = c.object->getBroadphaseHandle();
    if (!proxy) return;
    btVector3 lo, hi;
    c.btShape->getAabb(c.pose, lo, hi);
    const btVector3 contact(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= contact;
    hi += contact;
    // A static collider that code moves about (a train without a Rigidbody) keeps a box somewhat larger
    // than its shape, so the tree is only rebuilt around it when the shape leaves the box: ray casts and
    // pairs test the exact shapes inside, and Bullet leaves the boxes of static objects alone. While bodies
    // step the world, the box is handed over even when unchanged, which keeps the collider among the
    // moving ones: the broadphase files what was left alone for two steps with the colliders that never
    // move, and a ray through a tree of blocks only, plus one of the few moving things, costs less than
    // through both mixed. Without bodies the filing seldom runs (see onFixedStep).
    if (proxy->m_aabbMin.x() <= lo.x() && proxy->m_aabbMin.y() <= lo.y() && proxy->m_aabbMin.z() <= lo.z() &&
        proxy->m_aabbMax.x() >= hi.x() && proxy->m_aabbMax.y() >= hi.y() && proxy->m_aabbMax.z() >= hi.z()) {
        if (bodies_.empty()) return;
        const btVector3 keptMin = proxy->m_aabbMin, keptMax = proxy->m_aabbMax;
        broadphase_->setAabb(proxy, keptMin, keptMax, dispatcher_.get());
        return;
    }
    // Room all round, and more ahead in the way it went since the box was last made.
    const btVector3 extent = hi - lo;
    const btScalar size = extent[extent.maxAxis()];
    const btScalar s = std::max(kMinMovingSlack, kMovingSlack * size);
    const btVector3 centre = (lo + hi) * btScalar(0.5);
    btVector3 fatLo = lo - btVector3(s, s, s), fatHi = hi + btVector3(s, s, s);
    if (c.hasBoxCentre) {
        btVector3 went = centre - c.boxCentre;
        if (went.length2() > btScalar(1e-12)) {
            went *= kMovingLead * size / went.length();
            fatLo.setMin(lo + went);
            fatHi.setMax(hi + went);
        }
    }
    c.boxCentre = centre;
    c.hasBoxCentre = true;
    broadphase_->setAabb(proxy, fatLo, fatHi, dispatcher_.get());
}

void PhysicsWorld::refreshChangedCollider(ColliderEntry& c) {
    Collider* comp = c.component;
    BodyEntry* att = bodyByObject_.empty() ? nullptr : findAttached(comp);
    bool trigger = comp->isTrigger();
    auto mode = att && !att->kinematic && !trigger ? ColliderEntry::Mode::CompoundChild : ColliderEntry::Mode::Standalone;
    // The shape needs its object's world turn and lossy scale, and where its centre lands: one walk up
    // for the first two, the point mapped level by level for the last.
    const Transform& t = *c.transform;
    Quat turn = t.localRotation();
    Vec3 lossy = t.localScale();
    for (const Transform* p = t.parent(); p; p = p->parent()) {
        turn = p->localRotation() * turn;
        lossy = p->localScale() * lossy;
    }
    c.absScale = glm::abs(lossy);
    ColliderShape shape = comp->describe(c.absScale);
    const Vec3 origin = t.transformPoint(shape.localCenter);
    const Quat rotation = glm::normalize(turn);
    btTransform pose(toBt(rotation), toBt(origin));

    if (att != c.attached || mode != c.mode || trigger != c.trigger) {
        detach(c);
        c.attached = att;
        c.mode = mode;
        c.trigger = trigger;
        c.shape = shape;
        c.origin = origin;
        c.rotation = rotation;
        c.pose = pose;
        c.btShape = makeShape(shape);
        if (mode == ColliderEntry::Mode::Standalone) {
            makeStandalone(c);
        } else {
            c.local = poseInBody(*comp, shape, *att);
            auto& ch = att->children;
            ch.insert(std::upper_bound(ch.begin(), ch.end(), &c,
                                       [](const ColliderEntry* x, const ColliderEntry* y) { return x->serial < y->serial; }),
                      &c);
            rebuildCompound(*att);
        }
        return;
    }

    if (mode == ColliderEntry::Mode::Standalone) {
        if (!(shape == c.shape)) {
            // A new shape: take the object out and back so Bullet forgets what it knew of the old one.
            world_->removeRigidBody(c.object.get());
            c.shape = shape;
            c.btShape = makeShape(shape);
            c.object->setCollisionShape(c.btShape.get());
            c.origin = origin;
            c.rotation = rotation;
            c.pose = pose;
            c.object->setWorldTransform(pose);
            c.hasBoxCentre = false;
            addObject(c.object.get());
            if (c.attached) c.object->setActivationState(DISABLE_DEACTIVATION);
        } else if (origin != c.origin || rotation != c.rotation) {
            c.origin = origin;
            c.rotation = rotation;
            c.pose = pose;
            // Kinematic ones keep their interpolation pose: Bullet takes their velocity from the difference.
            c.object->setWorldTransform(pose);
            if (c.attached) world_->updateSingleAabb(c.object.get());
            else moveStaticBox(c);
        }
    } else {
        btTransform local = poseInBody(*comp, shape, *att);
        c.pose = pose;
        if (!(shape == c.shape) || !samePose(local, c.local)) {
            auto old = std::move(c.btShape);
            c.shape = shape;
            c.btShape = makeShape(shape);
            c.local = local;
            rebuildCompound(*att);
        }
    }
}

void PhysicsWorld::rebuildCompound(BodyEntry& b) {
    if (!b.body) return;
    world_->removeRigidBody(b.body.get());
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    for (ColliderEntry* c : b.children) compound->addChildShape(c->local, c->btShape.get());
    b.proxy.hasShapes = !b.children.empty();
    b.body->setCollisionShape(b.children.empty() ? static_cast<btCollisionShape*>(b.placeholder.get()) : compound.get());
    b.compound = std::move(compound);
    b.appliedMass = -1.0f; // inertia follows the new shape
    addObject(b.body.get());
    b.body->setActivationState(DISABLE_DEACTIVATION);
    applySettings(b);
}

void PhysicsWorld::refreshDynamic(BodyEntry& b) {
    Vec3 pos(b.pose.matrix[3]);
    if (!samePlace(pos, b.writtenPosition) || !sameTurn(b.pose.rotation, b.writtenRotation)) {
        // Moved by code: the body goes where the transform says.
        btTransform t(toBt(glm::normalize(b.pose.rotation)), toBt(pos));
        b.body->setWorldTransform(t);
        b.body->setInterpolationWorldTransform(t);
        world_->updateSingleAabb(b.body.get());
        b.writtenPosition = pos;
        b.writtenRotation = b.pose.rotation;
    }
    applySettings(b);
}

void PhysicsWorld::applySettings(BodyEntry& b) {
    Rigidbody& rb = *b.component;
    if (rb.mass != b.appliedMass) {
        float m = b.effectiveMass();
        btVector3 inertia(0, 0, 0);
        b.body->getCollisionShape()->calculateLocalInertia(m, inertia);
        b.body->setMassProps(m, inertia);
        b.body->updateInertiaTensor();
        b.appliedMass = rb.mass;
        b.appliedGravity = !rb.useGravity; // setMassProps keeps the acceleration, but apply it again below
    }
    if (rb.drag != b.appliedDrag) {
        float linear = 1.0f - std::exp(-std::max(rb.drag, 0.0f));
        b.body->setDamping(std::min(linear, 1.0f), 1.0f - std::exp(-kAngularDamping));
        b.appliedDrag = rb.drag;
    }
    if (rb.useGravity != b.appliedGravity || b.appliedGravityVector != gravity_) {
        b.body->setGravity(rb.useGravity ? toBt(gravity_) : btVector3(0, 0, 0));
        b.appliedGravity = rb.useGravity;
        b.appliedGravityVector = gravity_;
    }
}

// ---------------------------------------------------------------- the physics step

void PhysicsWorld::onFixedStep(float dt) {
    refresh();
    for (auto& b : bodies_) {
        if (!b->primary || !b->configured) continue;
        if (b->kinematic) {
            Vec3 pos(b->pose.matrix[3]);
            b->kinematicVelocity = b->hasLastPosition && dt > 0 ? (pos - b->lastPosition) / dt : Vec3(0.0f);
            b->lastPosition = pos;
            b->hasLastPosition = true;
        } else if (b->body) {
            Vec3 f = b->pendingForce + b->pendingAcceleration * b->effectiveMass();
            if (f != Vec3(0.0f)) b->body->applyCentralForce(toBt(f));
            b->pendingForce = b->pendingAcceleration = Vec3(0.0f);
            b->velocityBeforeStep = toGlm(b->body->getLinearVelocity());
        }
    }
    // Trigger overlaps are decided afresh each step: stale points of a pair that slid apart must not count.
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        auto* a = static_cast<const Proxy*>(m->getBody0()->getUserPointer());
        auto* b = static_cast<const Proxy*>(m->getBody1()->getUserPointer());
        if ((a && a->trigger) || (b && b->trigger)) m->clearManifold();
    }
    if (!bodies_.empty()) {
        world_->stepSimulation(dt, 0, dt);
    } else if (!colliders_.empty()) {
        // Without a Rigidbody nothing pairs (static colliders never pair with each other) and nothing
        // moves: of a step only the broadphase's upkeep is left, which keeps its trees quick to cast rays
        // through. Colliders that came are filed with those that never move by a few full passes (a
        // box must stand still for two of them); after that only the tree of moving boxes is tidied, so
        // the boxes moved about, left alone while their shapes stay inside, stay among the moving ones.
        if (filedVersion_ != version_) {
            filedVersion_ = version_;
            filingPasses_ = 3;
        }
        if (filingPasses_ > 0) {
            --filingPasses_;
            broadphase_->m_deferedcollide = false; // deferred, it would pair every moving box with all
            broadphase_->calculateOverlappingPairs(dispatcher_.get());
            broadphase_->m_deferedcollide = true;
        } else {
            btDbvt& moving = broadphase_->m_sets[0];
            moving.optimizeIncremental(1 + moving.m_leaves * broadphase_->m_dupdates / 100);
        }
    }
    ++steps_;
    for (auto& b : bodies_) {
        if (!b->body) continue;
        b->body->clearForces();
        const btTransform& t = b->body->getWorldTransform();
        Transform& tr = b->component->transform();
        tr.setPosition(toGlm(t.getOrigin()));
        tr.setRotation(toGlm(t.getRotation()));
        b->writtenPosition = tr.position();
        b->writtenRotation = tr.rotation();
    }

    std::map<PairKey, Pair> triggers, contacts;
    gatherContacts(triggers, contacts);
    std::vector<Event> events;
    for (auto& [k, p] : triggerPairs_)
        if (!triggers.contains(k)) events.push_back({Event::Kind::TriggerExit, k, p});
    for (auto& [k, p] : triggers)
        if (!triggerPairs_.contains(k)) events.push_back({Event::Kind::TriggerEnter, k, p});
    for (auto& [k, p] : triggers) events.push_back({Event::Kind::TriggerStay, k, p});
    for (auto& [k, p] : contacts)
        if (!contactPairs_.contains(k)) events.push_back({Event::Kind::CollisionEnter, k, p});
    triggerPairs_ = std::move(triggers);
    contactPairs_ = std::move(contacts);
    dispatch(events);
}

ColliderEntry* PhysicsWorld::resolve(const btCollisionObject* o, int childIndex) const {
    auto* p = static_cast<const Proxy*>(o->getUserPointer());
    if (!p) return nullptr;
    if (p->collider) return p->collider;
    if (!p->body || p->body->children.empty()) return nullptr;
    const auto& ch = p->body->children;
    return childIndex >= 0 && static_cast<size_t>(childIndex) < ch.size() ? ch[static_cast<size_t>(childIndex)] : ch[0];
}

Vec3 PhysicsWorld::velocityOf(const ColliderEntry& c) const {
    if (!c.attached) return Vec3(0.0f);
    return c.attached->kinematic ? c.attached->kinematicVelocity : c.attached->velocityBeforeStep;
}

void PhysicsWorld::gatherContacts(std::map<PairKey, Pair>& triggers, std::map<PairKey, Pair>& contacts) {
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderEntry* c0 = resolve(m->getBody0(), pt.m_index0);
            ColliderEntry* c1 = resolve(m->getBody1(), pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool trigger = c0->trigger || c1->trigger;
            float d = pt.getDistance();
            if (d > (trigger ? 0.0f : kTouchDistance)) continue;
            if (c0->serial > c1->serial) std::swap(c0, c1);
            PairKey key{c0->serial, c1->serial, trigger};
            auto& into = trigger ? triggers : contacts;
            auto [it, inserted] = into.try_emplace(key);
            if (!inserted && d >= it->second.depth) continue;
            Pair& p = it->second;
            p.a = Ref<Collider>(c0->component);
            p.b = Ref<Collider>(c1->component);
            p.serialA = c0->serial;
            p.serialB = c1->serial;
            p.point = toGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            p.depth = d;
            p.velocityA = velocityOf(*c0);
            p.velocityB = velocityOf(*c1);
        }
    }
}

// ---------------------------------------------------------------- reporting

bool PhysicsWorld::stillCurrent(const Event& e) const {
    Collider* a = e.pair.a.get();
    Collider* b = e.pair.b.get();
    if (!a || !b || !a->entry_ || !b->entry_) return false;
    if (a->entry_->serial != e.key.a || b->entry_->serial != e.key.b) return false;
    switch (e.kind) {
    case Event::Kind::TriggerEnter:
    case Event::Kind::TriggerStay: return triggerPairs_.contains(e.key);
    case Event::Kind::CollisionEnter: return contactPairs_.contains(e.key);
    case Event::Kind::TriggerExit: return true;
    }
    return false;
}

void PhysicsWorld::dispatch(const std::vector<Event>& events) {
    Engine& eng = Engine::get();
    for (const Event& e : events) {
        // Each side in turn: the collider's object, then its Rigidbody's object if that is another one.
        for (int side = 0; side < 2; ++side) {
            if (!stillCurrent(e)) break;
            Collider* self = side == 0 ? e.pair.a.get() : e.pair.b.get();
            Collider* other = side == 0 ? e.pair.b.get() : e.pair.a.get();
            Vec3 relative = side == 0 ? e.pair.velocityB - e.pair.velocityA : e.pair.velocityA - e.pair.velocityB;
            std::vector<Ref<GameObject>> targets{Ref<GameObject>(self->gameObject())};
            if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != self->gameObject())
                targets.emplace_back(rb->gameObject());
            for (auto& target : targets) {
                GameObject* go = target.get();
                if (!go) continue;
                std::vector<Ref<Component>> comps;
                comps.reserve(go->components().size());
                for (auto& c : go->components()) comps.emplace_back(c.get());
                for (auto& ref : comps) {
                    Component* c = ref.get();
                    if (!c) continue;
                    // A callback may have ended the overlap (disabled a collider, deactivated an object).
                    if (!stillCurrent(e)) break;
                    switch (e.kind) {
                    case Event::Kind::TriggerEnter: eng.guard(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(other); }); break;
                    case Event::Kind::TriggerStay: eng.guard(c, "OnTriggerStay", [&] { c->OnTriggerStay(other); }); break;
                    case Event::Kind::TriggerExit: eng.guard(c, "OnTriggerExit", [&] { c->OnTriggerExit(other); }); break;
                    case Event::Kind::CollisionEnter: {
                        Collision col{other, other->gameObject(), e.pair.point, relative};
                        eng.guard(c, "OnCollisionEnter", [&] { c->OnCollisionEnter(col); });
                        break;
                    }
                    }
                }
            }
        }
    }
}

void PhysicsWorld::onSceneUnloaded() {
    // The old scene's colliders left in their OnDisable; whatever is not active now must not linger.
    for (size_t i = colliders_.size(); i-- > 0;)
        if (!colliders_[i]->component->isActiveAndEnabled()) remove(colliders_[i]->component);
    for (size_t i = bodies_.size(); i-- > 0;)
        if (!bodies_[i]->component->isActiveAndEnabled()) remove(bodies_[i]->component);
    auto dead = [](const auto& kv) { return !kv.second.a || !kv.second.b; };
    std::erase_if(triggerPairs_, dead);
    std::erase_if(contactPairs_, dead);
    synced_ = SyncKey{};
}

// ---------------------------------------------------------------- bodies and queries

Vec3 PhysicsWorld::velocity(const Rigidbody& rb) const {
    const BodyEntry* b = rb.entry_;
    if (!b) return rb.velocity_;
    if (b->configured && b->kinematic) return b->kinematicVelocity;
    if (b->body) return toGlm(b->body->getLinearVelocity());
    return rb.velocity_;
}

Vec3 PhysicsWorld::angularVelocity(const Rigidbody& rb) const {
    const BodyEntry* b = rb.entry_;
    if (!b || !b->body || (b->configured && b->kinematic)) return Vec3(0.0f);
    return toGlm(b->body->getAngularVelocity());
}

void PhysicsWorld::setVelocity(Rigidbody& rb, Vec3 v) {
    rb.velocity_ = v;
    if (rb.entry_ && rb.entry_->body) rb.entry_->body->setLinearVelocity(toBt(v));
}

void PhysicsWorld::addForce(Rigidbody& rb, Vec3 f, ForceMode mode) {
    BodyEntry* b = rb.entry_;
    if (!b || !b->primary || rb.isKinematic) return;
    Vec3 dv(0.0f);
    switch (mode) {
    case ForceMode::Force: b->pendingForce += f; return;
    case ForceMode::Acceleration: b->pendingAcceleration += f; return;
    case ForceMode::Impulse: dv = f / b->effectiveMass(); break;
    case ForceMode::VelocityChange: dv = f; break;
    }
    if (b->body) b->body->setLinearVelocity(b->body->getLinearVelocity() + toBt(dv));
    else rb.velocity_ += dv;
}

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    world_->setGravity(toBt(g));
    for (auto& b : bodies_)
        if (b->body) applySettings(*b);
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, RaycastHit* nearest,
                           std::vector<RaycastHit>* all) {
    if (nearest) *nearest = RaycastHit{};
    float len = glm::length(direction);
    if (!(len > 0.0f) || !std::isfinite(len) || !(maxDistance >= 0.0f)) return false;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
    prepareQuery();
    if (colliders_.empty()) return false;
    Vec3 dir = direction / len;
    // An unlimited ray only has to reach past the farthest box of the world.
    btVector3 lo, hi;
    broadphase_->getBroadphaseAabb(lo, hi);
    // The farthest corner is the one farthest along each axis.
    Vec3 far;
    for (int i = 0; i < 3; ++i)
        far[i] = std::abs(hi[i] - origin[i]) >= std::abs(lo[i] - origin[i]) ? hi[i] : lo[i];
    const float reach = glm::length(far - origin);
    float length = std::min(maxDistance, reach + 1.0f);
    // No user code runs during a cast, so one buffer serves every ray without an allocation each.
    static std::vector<RayHitRecord> hitBuffer;
    RayCallback cb(origin, dir, length, layerMask, hitBuffer);
    // Both trees of the broadphase walked directly, with a stack kept from ray to ray: the broadphase's
    // own cast makes and frees a stack every time when Bullet is built thread-safe.
    struct Leaves : btDbvt::ICollide {
        RayCallback* cb;
        void Process(const btDbvtNode* leaf) override { cb->process(static_cast<btBroadphaseProxy*>(leaf->data)); }
    } leaves;
    leaves.cb = &cb;
    static btAlignedObjectArray<const btDbvtNode*> stack;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * length), none(0, 0, 0);
    for (const btDbvt& set : broadphase_->m_sets)
        set.rayTestInternal(set.m_root, from, to, cb.m_rayDirectionInverse, cb.m_signs, cb.m_lambda_max, none, none,
                            stack, leaves);
    if (cb.hits.empty()) return false;
    auto toHit = [&](const RayHitRecord& r) {
        RaycastHit h;
        h.collider = r.collider;
        h.distance = r.distance;
        h.point = origin + dir * r.distance;
        h.normal = r.normal;
        return h;
    };
    auto closer = [](const RayHitRecord& x, const RayHitRecord& y) { return x.distance < y.distance; };
    if (nearest) *nearest = toHit(*std::min_element(cb.hits.begin(), cb.hits.end(), closer));
    if (all) {
        std::stable_sort(cb.hits.begin(), cb.hits.end(), closer);
        all->clear();
        for (auto& r : cb.hits) all->push_back(toHit(r));
    }
    return true;
}

} // namespace engine::detail
