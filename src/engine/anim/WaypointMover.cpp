/*
 * Walks an object along its points by spending a distance budget, speed times the step's time, leg
 * by leg. target_ is the index of the point being approached; on a closed path of n points, index
 * n means point 0 again. FixedUpdate() advances the position and target_, sets finished_ when a
 * walk without loop ends, and asks lookPoint() where to face. Once finished, the object stays put
 * until reset() is called.
 */
#include "engine/anim/WaypointMover.h"

#include "engine/core/Engine.h"

namespace engine {

SY_COMPONENT(WaypointMover);

void WaypointMover::declare(TypeBuilder<WaypointMover>& t) {
    t.field("waypoints", &WaypointMover::waypoints)
        .field("pathRoot", &WaypointMover::pathRoot)
        .field("speed", &WaypointMover::speed)
        .field("loop", &WaypointMover::loop)
        .field("closeLoop", &WaypointMover::closeLoop)
        .field("rotateToPath", &WaypointMover::rotateToPath)
        .field("lookAhead", &WaypointMover::lookAhead);
    t.handler("reset", &WaypointMover::reset);
}

std::vector<GameObject*> WaypointMover::points() const {
    std::vector<GameObject*> out;
    // A filled list wins even if all its objects are gone; pathRoot is not tried then.
    if (!waypoints.empty()) {
        for (const Ref<GameObject>& r : waypoints)
            if (GameObject* g = r.get()) out.push_back(g);
    } else if (GameObject* root = pathRoot.get()) {
        out = root->transform().children();
    }
    return out;
}

int WaypointMover::targetIndex() const {
    const int n = static_cast<int>(points().size());
    if (n == 0) return -1;
    // On finishing, target_ was left one past the last leg, where the remainder names the wrong
    // point: on an open path of 4 points, 4 % 4 is 0, not 3.
    if (finished_) return closeLoop ? 0 : n - 1;
    return target_ % n;
}

void WaypointMover::reset() {
    finished_ = false;
    target_ = 0;
    std::vector<GameObject*> pts = points();
    if (pts.empty()) return;
    transform().setPosition(pts[0]->transform().position());
    // The object already stands on point 0, so its first leg leads to point 1.
    target_ = 1;
}

Vec3 WaypointMover::lookPoint(const std::vector<GameObject*>& pts, Vec3 from, int target) const {
    const int n = static_cast<int>(pts.size());
    const int total = closeLoop ? n + 1 : n;
    auto at = [&](int i) { return pts[static_cast<size_t>(i % n)]->transform().position(); };
    // Past the end the result is `from` itself, a zero direction that leaves the rotation as it
    // is.
    if (lookAhead <= 0 || target >= total) return target < total ? at(target) : from;
    float left = lookAhead;
    Vec3 p = from;
    for (int guard = 0; guard < 2 * total + 2; ++guard) {
        if (target >= total) {
            // Only a closed, looping path can be followed beyond its end. Point 0 was just reached
            // as index n, so the search goes on at 1.
            if (!(loop && closeLoop)) return p;
            target = 1;
        }
        Vec3 q = at(target);
        float d = glm::length(q - p);
        // With lookAhead 5 and the next point 3 away, the result lies 2 units into the leg after
        // it.
        if (d >= left && d > 0) return p + (q - p) / d * left;
        left -= d;
        p = q;
        ++target;
    }
    return p;
}

void WaypointMover::FixedUpdate() {
    if (finished_) return;
    std::vector<GameObject*> pts = points();
    if (pts.empty()) return;
    const int n = static_cast<int>(pts.size());
    // With closeLoop the walk's last leg goes back to point 0 (target index n).
    const int total = closeLoop ? n + 1 : n;
    if (target_ > total) target_ = total; // points were removed under it
    auto at = [&](int i) { return pts[static_cast<size_t>(i % n)]->transform().position(); };

    Vec3 pos = transform().position();
    float left = speed * Time::deltaTime();
    // Each leg or wrap is one round; a path of zero length must not spin for ever.
    for (int guard = 0; guard < 2 * total + 4 && left > 0 && !finished_; ++guard) {
        if (target_ >= total) {
            if (!loop) {
                finished_ = true;
                break;
            }
            if (!closeLoop) pos = at(0); // back to the start of an open path
            target_ = 1;
            if (target_ >= total) break; // a single point: nowhere to walk
            continue;
        }
        Vec3 q = at(target_);
        float d = glm::length(q - pos);
        // What is left carries over: with a budget of 0.5 and the point 0.2 away, 0.3 goes into
        // the next leg. This branch also takes d = 0, so the division below never sees it.
        if (d <= left) {
            pos = q;
            left -= d;
            ++target_;
            // Set on arrival, so finished() is already true after the step that reaches the end.
            if (target_ >= total && !loop) finished_ = true;
        } else {
            pos += (q - pos) / d * left;
            left = 0;
        }
    }
    transform().setPosition(pos);
    if (rotateToPath) {
        Vec3 ahead = lookPoint(pts, pos, target_) - pos;
        // A vector this short gives no usable direction, so the last rotation stays.
        if (glm::length(ahead) > 1e-5f) transform().setRotation(math::lookRotation(ahead));
    }
}

} // namespace engine
