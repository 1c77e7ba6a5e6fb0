/*
 * Ties the component's life to the physics world: enabling adds the body, disabling or destroying
 * removes it, and velocity and force calls pass straight to the world with this body as the key.
 * No simulation happens here.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

Rigidbody::~Rigidbody() {
    // entry_ starts null, so a body that was never added does not ask for the world when
    // destroyed.
    if (entry_) detail::PhysicsWorld::get().remove(this);
}

void Rigidbody::OnEnable() {
    detail::PhysicsWorld::get().add(this);
}
void Rigidbody::OnDisable() {
    detail::PhysicsWorld::get().remove(this);
}

Vec3 Rigidbody::velocity() const {
    return detail::PhysicsWorld::get().velocity(*this);
}
Vec3 Rigidbody::angularVelocity() const {
    return detail::PhysicsWorld::get().angularVelocity(*this);
}
void Rigidbody::setVelocity(Vec3 v) {
    detail::PhysicsWorld::get().setVelocity(*this, v);
}
void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    detail::PhysicsWorld::get().addForce(*this, force, mode);
}

void Rigidbody::declare(TypeBuilder<Rigidbody>& t) {
    t.field("isKinematic", &Rigidbody::isKinematic)
        .field("useGravity", &Rigidbody::useGravity)
        .field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag);
    t.state([](const Rigidbody& rb) {
        Vec3 v = rb.velocity(), w = rb.angularVelocity();
        return Json{{"velocity", Json::array({v.x, v.y, v.z})},
                    {"angularVelocity", Json::array({w.x, w.y, w.z})}};
    });
}

SY_COMPONENT(Rigidbody);

} // namespace engine
