#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

Rigidbody::~Rigidbody() {
    if (entry_) detail::PhysicsWorld::get().remove(this);
}

void Rigidbody::OnEnable() { detail::PhysicsWorld::get().add(this); }
void Rigidbody::OnDisable() { detail::PhysicsWorld::get().remove(this); }

Vec3 Rigidbody::velocity() const { return detail::PhysicsWorld::get().velocity(*this); }
void Rigidbody::setVelocity(Vec3 v) { detail::PhysicsWorld::get().setVelocity(*this, v); }
void Rigidbody::addForce(Vec3 force, ForceMode mode) { detail::PhysicsWorld::get().addForce(*this, force, mode); }

void Rigidbody::declare(TypeBuilder<Rigidbody>& t) {
    t.field("isKinematic", &Rigidbody::isKinematic)
        .field("useGravity", &Rigidbody::useGravity)
        .field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag);
}

SY_COMPONENT(Rigidbody);

} // namespace engine
