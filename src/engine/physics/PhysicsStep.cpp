// The physics step: Bullet steps, bodies write their poses back, and the trigger and collision reports
// go to the components of both objects.
#include "engine/physics/PhysicsWorld.h"

#include <map>

namespace engine::detail {

namespace {
// A solid contact counts from this separation down; Bullet keeps points a little before touching.
constexpr float kTouchDistance = 0.005f;
} // namespace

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
    if (pairing_) {
        world_->stepSimulation(dt, 0, dt);
    } else if (!colliders_.empty()) {
        // Without a dynamic body, or a trigger where bodies are, nothing pairs (static and kinematic
        // colliders never pair with each other) and Bullet moves nothing: of a step only the broadphase's
        // upkeep is left, which keeps its trees quick to cast rays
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
    for (auto& [k, p] : triggers)
        events.push_back({Event::Kind::TriggerStay, k, p});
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
    return childIndex >= 0 && static_cast<size_t>(childIndex) < ch.size()
               ? ch[static_cast<size_t>(childIndex)]
               : ch[0];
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
    case Event::Kind::TriggerStay:
        return triggerPairs_.contains(e.key);
    case Event::Kind::CollisionEnter:
        return contactPairs_.contains(e.key);
    case Event::Kind::TriggerExit:
        return true;
    }
    return false;
}

void PhysicsWorld::dispatch(const std::vector<Event>& events) {
    Engine& eng = Engine::get();
    // Kept from step to step: a trigger stays every step, and lists made per call would be most of it.
    // A callback cannot step the world, so nothing runs this again while they are in use.
    static std::vector<Ref<GameObject>> targets;
    static std::vector<Ref<Component>> comps;
    for (const Event& e : events) {
        // Each side in turn: the collider's object, then its Rigidbody's object if that is another one.
        for (int side = 0; side < 2; ++side) {
            if (!stillCurrent(e)) break;
            Collider* self = side == 0 ? e.pair.a.get() : e.pair.b.get();
            Collider* other = side == 0 ? e.pair.b.get() : e.pair.a.get();
            Vec3 relative =
                side == 0 ? e.pair.velocityB - e.pair.velocityA : e.pair.velocityA - e.pair.velocityB;
            targets.clear();
            targets.emplace_back(self->gameObject());
            if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != self->gameObject())
                targets.emplace_back(rb->gameObject());
            for (size_t t = 0; t < targets.size(); ++t) {
                GameObject* go = targets[t].get();
                if (!go) continue;
                comps.clear();
                for (auto& c : go->components())
                    comps.emplace_back(c.get());
                for (auto& ref : comps) {
                    Component* c = ref.get();
                    if (!c) continue;
                    // A callback may have ended the overlap (disabled a collider, deactivated an object).
                    if (!stillCurrent(e)) break;
                    switch (e.kind) {
                    case Event::Kind::TriggerEnter:
                        eng.guard(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(other); });
                        break;
                    case Event::Kind::TriggerStay:
                        eng.guard(c, "OnTriggerStay", [&] { c->OnTriggerStay(other); });
                        break;
                    case Event::Kind::TriggerExit:
                        eng.guard(c, "OnTriggerExit", [&] { c->OnTriggerExit(other); });
                        break;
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

} // namespace engine::detail
