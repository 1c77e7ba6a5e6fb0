/*
 * Keeps one shared list of the vehicles that may stand on the line, at most one entry per object,
 * for the look-ahead to read.
 */
#include "rail/TrackObstacles.h"

#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

namespace Ardent::RailKit {

namespace {

std::vector<TrackObstacles::Obstacle>& registry() {
    static std::vector<TrackObstacles::Obstacle> list;
    return list;
}

} // namespace

void TrackObstacles::add(engine::GameObject* object, const engine::GameObject* train) {
    if (!object) return;
    // A repeated add thus replaces the old entry, with the train and box size taken anew.
    remove(object);
    Obstacle o;
    o.object = object;
    o.train = train ? train : object;
    if (auto* box = object->getComponentInChildren<engine::BoxCollider>(true)) {
        const engine::Vec3 s = box->size() * box->gameObject()->transform().lossyScale();
        // A mirrored scale is negative: width 3 at scale -1 must still give 1.5, hence the
        // absolute value.
        o.halfSize = glm::abs(s) * 0.5f;
    }
    registry().push_back(o);
}

void TrackObstacles::remove(const engine::GameObject* object) {
    auto& list = registry();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Obstacle& o) { return !o.object || o.object.get() == object; }),
               list.end());
}

const std::vector<TrackObstacles::Obstacle>& TrackObstacles::all() {
    return registry();
}

} // namespace Ardent::RailKit
