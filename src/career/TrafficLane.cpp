/*
 * Turns a distance in metres into a place and heading on a closed loop of points. Queries go
 * through wrap() and length(), which call measure() to fill the shared running sums that pointAt()
 * then searches.
 */
#include "career/TrafficLane.h"

#include "career/TrafficCar.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

void TrafficLane::measure() const {
    // One sum per point plus the closing total means the measuring is already done.
    if (sums_.size() == points.size() + 1) return;
    sums_.assign(1, 0.0f);
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        // The modulo joins the last point back to the first. Lengths ignore height.
        const engine::Vec3 a = points[i], b = points[(i + 1) % n];
        sums_.push_back(sums_.back() + std::hypot(b.x - a.x, b.z - a.z));
    }
}

float TrafficLane::length() const {
    if (points.size() < 2) return 0.0f;
    measure();
    return sums_.back();
}

float TrafficLane::wrap(float metres) const {
    const float l = length();
    if (l <= 0.0f) return 0.0f;
    float m = std::fmod(metres, l);
    // fmod keeps the sign: on a 45 m loop, -2 becomes 43.
    if (m < 0.0f) m += l;
    return m;
}

engine::Vec3 TrafficLane::pointAt(float metres) const {
    if (points.empty()) return transform().position();
    if (points.size() < 2) return transform().transformPoint(points[0]);
    const float m = wrap(metres);
    // With sums 0, 10, 30, 45, a distance of 15 finds 30 at index 2, so segment 1, a quarter of
    // the way along.
    const size_t i = static_cast<size_t>(std::upper_bound(sums_.begin(), sums_.end(), m) - sums_.begin());
    const size_t seg = std::min(i == 0 ? 0 : i - 1, points.size() - 1);
    const float span = sums_[seg + 1] - sums_[seg];
    const float t = span > 0.0f ? (m - sums_[seg]) / span : 0.0f;
    const engine::Vec3 a = points[seg], b = points[(seg + 1) % points.size()];
    return transform().transformPoint(a + (b - a) * t);
}

engine::Vec3 TrafficLane::directionAt(float metres) const {
    // Looked at over a few metres either side, so a car turns smoothly through a bend.
    const engine::Vec3 d = pointAt(metres + 2.0f) - pointAt(metres - 2.0f);
    const float l = std::hypot(d.x, d.z);
    return l > 0.0f ? engine::Vec3{d.x / l, 0.0f, d.z / l} : engine::Vec3{0.0f, 0.0f, 1.0f};
}

void TrafficLane::join(TrafficCar* car) {
    // Joining twice leaves one entry.
    for (auto& c : cars_)
        if (c.get() == car) return;
    cars_.emplace_back(car);
}

void TrafficLane::declare(engine::TypeBuilder<TrafficLane>& t) {
    t.field("points", &TrafficLane::points);
}

SY_COMPONENT(TrafficLane);
