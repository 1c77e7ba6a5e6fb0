// Keeping Bullet in step with the scene: which colliders changed since the last refresh, and bringing
// their Bullet objects, shapes and bodies up to date.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

constexpr float kFriction = 0.6f;
constexpr float kAngularDamping = 0.05f; // the classic engines' default angular drag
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
    case ColliderShape::Kind::Sphere:
        return std::make_unique<btSphereShape>(std::max(s.radius, kMinExtent));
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

bool samePlace(Vec3 a, Vec3 b) {
    return glm::dot(a - b, a - b) <= 1e-12f;
}
bool sameTurn(Quat a, Quat b) {
    return std::abs(glm::dot(a, b)) >= 1.0f - 1e-7f;
}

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
            for (int j = 0; j < 3; ++j)
                w.matrix[j] = Vec4(b[j], 0.0f);
            w.matrix[3] = Vec4(l.localPosition(), 1.0f);
            w.rotation = l.localRotation();
            w.scale = l.localScale();
            continue;
        }
        const Vec3 a0(w.matrix[0]), a1(w.matrix[1]), a2(w.matrix[2]), a3(w.matrix[3]);
        for (int j = 0; j < 3; ++j)
            w.matrix[j] = Vec4(a0 * b[j].x + a1 * b[j].y + a2 * b[j].z, 0.0f);
        const Vec3 p = l.localPosition();
        w.matrix[3] = Vec4(a0 * p.x + a1 * p.y + a2 * p.z + a3, 1.0f);
        w.rotation = w.rotation * l.localRotation();
        w.scale = w.scale * l.localScale();
    }
    return w;
}

// ---------------------------------------------------------------- keeping Bullet in step with the scene

void PhysicsWorld::queue(ColliderEntry& c) {
    if (c.queued) return;
    c.queued = true;
    pending_.push_back(&c);
}

void PhysicsWorld::queueSubtree(const Transform& t) {
    if (t.collidersBelow() == 0) return; // a vehicle's model, the decor of a block
    uint32_t here = 0;
    for (ColliderEntry* e = t.colliderEntries; e; e = e->nextOnObject, ++here)
        queue(*e);
    if (here == t.collidersBelow()) return; // none further down: the children need no visit
    for (const GameObject* child : t.children())
        queueSubtree(child->transform());
}

void PhysicsWorld::queueAll() {
    for (auto& c : colliders_)
        queue(*c);
}

void PhysicsWorld::refresh() {
    const bool wasPairing = pairing_;
    for (auto& b : bodies_) {
        const Transform& t = b->component->transform();
        if (b->placement.update(t)) {
            if (b->configured && b->kinematic && b->component->isKinematic && !t.parent()) {
                // Its velocity is all a kinematic body needs of its pose; at the root its position is
                // its local one, as the whole pose would give it.
                b->pose.matrix[3] = Vec4(t.localPosition(), 1.0f);
                b->poseWhole = false;
            } else {
                b->pose = worldPoseOf(t);
                b->poseWhole = true;
            }
        }
        refreshBodyKind(*b);
    }
    // Pairs are looked for as boxes move only when something could make one; otherwise the search the
    // broadphase makes at every box it moves is wasted (trains with kinematic bodies on a layout with no
    // trigger and no dynamic body).
    pairing_ = pairsPossible();
    broadphase_->m_deferedcollide = !pairing_;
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
    // A trigger that came or went above changes whether anything pairs.
    pairing_ = pairsPossible();
    broadphase_->m_deferedcollide = !pairing_;
    // Boxes moved, and colliders came, while nothing looked for pairs: what overlaps now is filed at once.
    if (pairing_ && !wasPairing) fileAllPairs();
    for (auto& b : bodies_)
        if (b->body) refreshDynamic(*b);
    synced_ = currentKey();
}

void PhysicsWorld::fileAllPairs() {
    struct Filer : btDbvt::ICollide {
        btOverlappingPairCache* cache = nullptr;
        btBroadphaseProxy* self = nullptr;
        void Process(const btDbvtNode* leaf) override {
            auto* other = static_cast<btBroadphaseProxy*>(leaf->data);
            if (other != self) cache->addOverlappingPair(self, other); // the filter decides, as ever
        }
    } filer;
    filer.cache = broadphase_->getOverlappingPairCache();
    auto file = [&](btCollisionObject* o) {
        btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        if (!proxy) return;
        filer.self = proxy;
        const btDbvtVolume box = btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
        for (btDbvt& set : broadphase_->m_sets)
            if (set.m_root) set.collideTV(set.m_root, box, filer);
    };
    // Every pair has a trigger or a body on one side at least.
    for (auto& c : colliders_)
        if (c->mode == ColliderEntry::Mode::Standalone && c->object && (c->trigger || c->attached))
            file(c->object.get());
    for (auto& b : bodies_)
        if (b->body) file(b->body.get());
}

void PhysicsWorld::prepareQuery() {
    if (!(synced_ == currentKey())) refresh();
}

void PhysicsWorld::syncNow() {
    refresh();
}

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

    if (!b.poseWhole) {
        b.pose = worldPoseOf(b.component->transform());
        b.poseWhole = true;
    }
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
        if (c.trigger) --standaloneTriggers_;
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
    if (c.attached)
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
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
    if (c.trigger) ++standaloneTriggers_;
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
    // through both mixed. When nothing pairs the filing seldom runs (see onFixedStep). Kinematic bodies
    // are moved the same way while nothing pairs; Bullet then is not stepped and leaves their boxes be.
    if (proxy->m_aabbMin.x() <= lo.x() && proxy->m_aabbMin.y() <= lo.y() && proxy->m_aabbMin.z() <= lo.z() &&
        proxy->m_aabbMax.x() >= hi.x() && proxy->m_aabbMax.y() >= hi.y() && proxy->m_aabbMax.z() >= hi.z()) {
        if (!pairing_) return;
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
    BodyEntry* att = bodyByObject_.empty() ? nullptr : attachmentOf(c);
    bool trigger = comp->isTrigger();
    auto mode = att && !att->kinematic && !trigger ? ColliderEntry::Mode::CompoundChild
                                                   : ColliderEntry::Mode::Standalone;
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
                                       [](const ColliderEntry* x, const ColliderEntry* y) {
                                           return x->serial < y->serial;
                                       }),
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
            // Kinematic ones keep their interpolation pose while Bullet steps: it takes their velocity from
            // the difference. Unstepped, the pose is the starting point of the next stepped move.
            c.object->setWorldTransform(pose);
            if (c.attached && pairing_) {
                world_->updateSingleAabb(c.object.get());
            } else {
                if (c.attached) c.object->setInterpolationWorldTransform(pose);
                moveStaticBox(c);
            }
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
    for (ColliderEntry* c : b.children)
        compound->addChildShape(c->local, c->btShape.get());
    b.proxy.hasShapes = !b.children.empty();
    b.body->setCollisionShape(b.children.empty() ? static_cast<btCollisionShape*>(b.placeholder.get())
                                                 : compound.get());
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

} // namespace engine::detail
