// The physics world: its Bullet objects, colliders and bodies joining and leaving, and the queries.
// Keeping Bullet in step with the scene is in PhysicsSync.cpp, the step and its reports in PhysicsStep.cpp.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/RayShapes.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

/// Which broadphase pairs go on to the narrow phase: the pairing rules of the classic engines.
struct PairFilter : btOverlapFilterCallback {
    // Run on box overlaps before any exact test, with the refusals first and the order mattering:
    // once two bodiless objects are turned away, a trigger pair is known to involve a Rigidbody.
    // An object without a Proxy behind its user pointer never pairs.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a =
            static_cast<const Proxy*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        auto* b =
            static_cast<const Proxy*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        if (!a || !b || !a->hasShapes || !b->hasShapes) return false;
        if (a->body && a->body == b->body) return false; // parts of one body
        if (!a->body && !b->body) return false;          // static with static
        // A trigger passes before the kinds are compared, so a kinematic body still meets a
        // bodiless trigger. Without a trigger, at least one side has to be dynamic, which drops
        // kinematic against static and kinematic against kinematic.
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

    // Expects d to be of unit length, since length and the recorded distances are measured along
    // it. The hit buffer is borrowed and emptied here, so results of an earlier cast are gone once
    // a new callback exists.
    RayCallback(Vec3 o, Vec3 d, float length, int mask, std::vector<RayHitRecord>& into)
        : origin(o), direction(d), maxDistance(length), layerMask(mask), hits(into) {
        hits.clear();
        btVector3 dir = toBt(d);
        for (int i = 0; i < 3; ++i) {
            // The box test multiplies by these inverses, so an axis the ray does not move along
            // gets a huge value in place of a division by zero. Direction (0.6, 0, -0.8) gives
            // about 1.67, BT_LARGE_FLOAT and -1.25, with signs 0, 0, 1.
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = length;
    }

    // A crossed box is only a candidate. A standalone collider is tested at its own pose; a
    // dynamic body has one box around its whole compound, so each child is tested by itself.
    bool process(const btBroadphaseProxy* proxy) override {
        auto* p = static_cast<const Proxy*>(
            static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        if (!p) return true;
        if (p->collider) {
            test(*p->collider, p->collider->pose);
        } else if (p->body && p->body->body) {
            const btTransform& bodyPose = p->body->body->getWorldTransform();
            // A child's pose is stored in the body's frame, so its world pose follows from where
            // Bullet has the body now.
            for (ColliderEntry* c : p->body->children)
                test(*c, bodyPose * c->local);
        }
        return true;
    }

    void test(const ColliderEntry& c, const btTransform& pose) {
        int layer = c.component->gameObject()->layer;
        // A mask of -1 lets through even layers outside 0 to 31; with any other mask those are
        // refused before the shift, which would be undefined for them. Mask 5 has bits 0 and 2:
        // layer 2 gives 5 >> 2 = 1 and passes, layer 1 gives 5 >> 1 = 2, whose low bit is 0, and
        // is skipped.
        if (layerMask != -1 &&
            (layer < 0 || layer > 31 || !((static_cast<unsigned>(layerMask) >> layer) & 1u)))
            return;
        // The ray is taken into the shape's frame: the origin by the full inverse, the direction
        // by the rotation alone. The distance found there is used in the world unchanged, which
        // holds only while poses carry no scale.
        btTransform inv = pose.inverse();
        Vec3 o = toGlm(inv(toBt(origin)));
        Vec3 d = toGlm(inv.getBasis() * toBt(direction));
        float t;
        Vec3 n;
        if (!rayShape(c.shape, o, d, maxDistance, t, n)) return;
        hits.push_back({c.component, t, toGlm(pose.getBasis() * toBt(n))});
    }
};

} // namespace

float BodyEntry::effectiveMass() const {
    // The floor keeps the division in addForce finite when the component's mass is zero or
    // negative.
    return std::max(component->mass, 1e-7f);
}

// ---------------------------------------------------------------- world and registration

PhysicsWorld& PhysicsWorld::get() {
    // Never destroyed: colliders of objects that outlive main (the engine's own statics) still leave it.
    static PhysicsWorld* world = [] {
        // The lambda runs on the first call only, so the world is registered with the engine once.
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
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    filter_ = std::make_unique<PairFilter>();
    // The pair cache keeps a bare pointer to the filter, so filter_ has to stay alive as long as
    // the broadphase uses it.
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    // Static boxes are brought up to date when they move; only moving things need new bounds each step.
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(toBt(gravity_));
}

// Adding twice does nothing. The entry is owned through a unique_ptr, so its address stays the
// same when colliders_ grows or is reordered, and the bare pointers in the object's list, the
// component and pending_ rely on that.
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
    t.countColliders(+1);
    c->entry_ = e.get();
    queue(*e);
    colliders_.push_back(std::move(e));
    ++version_;
}

// The entry is freed only at the end, after the pair books, the object's list and pending_ have
// let go of it.
void PhysicsWorld::remove(Collider* c) {
    ColliderEntry* e = c->entry_;
    if (!e) return;
    detach(*e);
    forgetPairsOf(e->serial);
    // Walks the links rather than the entries, so removing the head of the list needs no case of
    // its own.
    for (ColliderEntry** link = &c->transform().colliderEntries; *link; link = &(*link)->nextOnObject)
        if (*link == e) {
            *link = e->nextOnObject;
            c->transform().countColliders(-1);
            break;
        }
    if (e->queued) std::erase(pending_, e);
    size_t i = e->index;
    c->entry_ = nullptr;
    // The last entry fills the gap, so removal shifts nothing but does not keep the order.
    // Removing index 1 of 4 moves entry 3 into slot 1 and sets its index to 1. The check spares
    // the last entry from being moved onto itself.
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
    // Until this is set elsewhere, PairFilter refuses every pair with this body.
    e->proxy.hasShapes = false;
    GameObject* go = rb->gameObject();
    // Makes the attachment remembered by each collider stale, so attachmentOf searches again.
    ++bodiesVersion_;
    // Only the first Rigidbody of an object enters the map, so findAttached never returns a second
    // one.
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
    // Colliders hold a bare pointer to their body, so they are detached while the entry still
    // exists.
    for (auto& c : colliders_)
        if (c->attached == b) detach(*c);
    GameObject* go = rb->gameObject();
    if (b->primary) {
        bodyByObject_.erase(go);
        for (auto& other : bodies_)
            if (other.get() != b && other->component->gameObject() == go) {
                // Another Rigidbody of the same object takes over, the first one met in bodies_.
                // Removals reorder that vector, so it need not be the oldest. With none left,
                // findAttached climbs past this object to its parents.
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

BodyEntry* PhysicsWorld::attachmentOf(ColliderEntry& c) const {
    // hasFound lets a null result be remembered too, so a collider with no body above it does not
    // climb the hierarchy again each time.
    if (c.hasFound && c.foundBodies == bodiesVersion_ && c.foundHierarchy == Transform::hierarchyVersion())
        return c.found;
    c.found = findAttached(c.component);
    c.foundBodies = bodiesVersion_;
    c.foundHierarchy = Transform::hierarchyVersion();
    c.hasFound = true;
    return c.found;
}

BodyEntry* PhysicsWorld::findAttached(const Collider* c) const {
    if (bodyByObject_.empty()) return nullptr;
    // Starts at the collider's own object, so the nearest Rigidbody wins over one further up.
    for (const GameObject* g = c->gameObject(); g; g = g->parent())
        if (auto it = bodyByObject_.find(g); it != bodyByObject_.end()) return it->second;
    return nullptr;
}

void PhysicsWorld::forgetPairsOf(uint64_t serial) {
    // Serials are handed out in rising order and not reused, so a later collider cannot inherit
    // these pairs. No event is made here.
    auto involves = [serial](const auto& kv) { return kv.first.a == serial || kv.first.b == serial; };
    std::erase_if(triggerPairs_, involves);
    std::erase_if(contactPairs_, involves);
}

void PhysicsWorld::addObject(btRigidBody* body) {
    // With a filter callback set, Bullet's pair cache asks it instead of comparing group and mask,
    // so these two values do not decide what pairs.
    world_->addRigidBody(body, 1, -1);
}

// ---------------------------------------------------------------- bodies and queries

Vec3 PhysicsWorld::velocity(const Rigidbody& rb) const {
    const BodyEntry* b = rb.entry_;
    if (!b) return rb.velocity_;
    // A kinematic body is moved by its transform, so its speed comes from that movement and not
    // from Bullet.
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
    // Kept in the component as well, so a velocity set before the Bullet body exists is not lost.
    rb.velocity_ = v;
    if (rb.entry_ && rb.entry_->body) rb.entry_->body->setLinearVelocity(toBt(v));
}

void PhysicsWorld::addForce(Rigidbody& rb, Vec3 f, ForceMode mode) {
    BodyEntry* b = rb.entry_;
    if (!b || !b->primary || rb.isKinematic) return;
    Vec3 dv(0.0f);
    switch (mode) {
    case ForceMode::Force:
        // Force and acceleration act over time, so they are only summed here; the other two modes
        // change the velocity at once.
        b->pendingForce += f;
        return;
    case ForceMode::Acceleration:
        b->pendingAcceleration += f;
        return;
    case ForceMode::Impulse:
        // An impulse of 10 on a mass of 2 changes the velocity by 5.
        dv = f / b->effectiveMass();
        break;
    case ForceMode::VelocityChange:
        dv = f;
        break;
    }
    if (b->body)
        b->body->setLinearVelocity(b->body->getLinearVelocity() + toBt(dv));
    else
        rb.velocity_ += dv;
}

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    world_->setGravity(toBt(g));
    // Gravity is a setting of each body, following its component, so it is applied again to those
    // that have a Bullet body.
    for (auto& b : bodies_)
        if (b->body) applySettings(*b);
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, RaycastHit* nearest,
                           std::vector<RaycastHit>* all) {
    if (nearest) *nearest = RaycastHit{};
    float len = glm::length(direction);
    // Written as negated comparisons so that NaN fails as well. An infinite maxDistance is
    // accepted and cut down below.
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
    // With a box from -10 to 30 on one axis and the origin at 5, the distances are 15 and 25, so
    // 30 is taken.
    for (int i = 0; i < 3; ++i)
        far[i] = std::abs(hi[i] - origin[i]) >= std::abs(lo[i] - origin[i]) ? hi[i] : lo[i];
    const float reach = glm::length(far - origin);
    // This keeps the length finite for an unlimited ray; the extra 1 leaves a margin beyond the
    // farthest corner.
    float length = std::min(maxDistance, reach + 1.0f);
    // No user code runs during a cast, so one buffer serves every ray without an allocation each.
    static std::vector<RayHitRecord> hitBuffer;
    RayCallback cb(origin, dir, length, layerMask, hitBuffer);
    // Both trees of the broadphase walked directly, with a stack kept from ray to ray: the broadphase's
    // own cast makes and frees a stack every time when Bullet is built thread-safe.
    struct Leaves : btDbvt::ICollide {
        RayCallback* cb;
        void Process(const btDbvtNode* leaf) override {
            cb->process(static_cast<btBroadphaseProxy*>(leaf->data));
        }
    } leaves;
    leaves.cb = &cb;
    static btAlignedObjectArray<const btDbvtNode*> stack;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * length), none(0, 0, 0);
    // The broadphase keeps moving and resting objects in separate trees, so walking one alone
    // would miss hits. The zero extents make this a thin ray, not a swept box.
    for (const btDbvt& set : broadphase_->m_sets)
        set.rayTestInternal(set.m_root, from, to, cb.m_rayDirectionInverse, cb.m_signs, cb.m_lambda_max, none,
                            none, stack, leaves);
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
    // Hits arrive in tree order, not by distance. Both min_element and the stable sort put the
    // earlier of two equal distances first, so nearest and the front of all agree.
    if (nearest) *nearest = toHit(*std::min_element(cb.hits.begin(), cb.hits.end(), closer));
    if (all) {
        std::stable_sort(cb.hits.begin(), cb.hits.end(), closer);
        all->clear();
        for (auto& r : cb.hits)
            all->push_back(toHit(r));
    }
    return true;
}

} // namespace engine::detail
