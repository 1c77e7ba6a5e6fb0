/*
 * Forwards the static Physics calls to the one PhysicsWorld and keeps no state of its own beyond a
 * flag whose initialiser fetches that world.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    return detail::PhysicsWorld::get().raycast(origin, direction, maxDistance, layerMask, &hit, nullptr);
}

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask) {
    RaycastHit hit;
    return detail::PhysicsWorld::get().raycast(origin, direction, maxDistance, layerMask, &hit, nullptr);
}

std::vector<RaycastHit> Physics::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    // A null nearest hit together with a list asks for every collider along the ray.
    detail::PhysicsWorld::get().raycast(origin, direction, maxDistance, layerMask, nullptr, &hits);
    return hits;
}

void Physics::setGravity(Vec3 g) {
    detail::PhysicsWorld::get().setGravity(g);
}
Vec3 Physics::gravity() {
    return detail::PhysicsWorld::get().gravity();
}
int Physics::bodyCount() {
    return static_cast<int>(detail::PhysicsWorld::get().bodyCount());
}
void Physics::syncTransforms() {
    // A query skips the refresh while the world's sync key is unchanged; this call refreshes
    // regardless, so a move made after an earlier query in the frame is taken up.
    detail::PhysicsWorld::get().syncNow();
}

namespace {
// The world joins the engine's loop at start-up, before any scene exists.
[[maybe_unused]] const bool registered = (detail::PhysicsWorld::get(), true);
} // namespace

} // namespace engine
