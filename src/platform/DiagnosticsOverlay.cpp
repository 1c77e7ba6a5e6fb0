/*
 * Keeps a sliding window of frame lengths and turns it, together with counts taken from the
 * engine, into a few lines of text. frameDone is the entry point for a finished frame: it feeds
 * the window even while the overlay is hidden, so the figures are ready when it is switched on.
 */
#include "platform/DiagnosticsOverlay.h"

#include "engine/Engine.h"
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cstdio>

namespace platform {

void FrameTimes::add(double now, double ms) {
    samples_.emplace_back(now, ms);
    // Samples arrive in time order, so the oldest sit at the front. At now = 10.0 a sample from
    // 9.0 is dropped and one from 9.1 stays.
    while (!samples_.empty() && samples_.front().first <= now - 1.0)
        samples_.pop_front();
}

double FrameTimes::median() const {
    if (samples_.empty()) return 0;
    std::vector<double> v;
    for (const auto& s : samples_)
        v.push_back(s.second);
    // Sorting works on a copy, since the window must stay in time order. Lengths 4, 6, 10 and 20
    // give (6 + 10) / 2 = 8.
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double FrameTimes::worst() const {
    double w = 0;
    for (const auto& s : samples_)
        w = std::max(w, s.second);
    return w;
}

void DiagnosticsOverlay::frameDone(double now, double ms, const FrameCounts& counts) {
    times_.add(now, ms);
    if (!visible_) {
        lines_.clear();
        // A negative time means no text yet, so the first visible frame builds it without waiting.
        refreshedAt_ = -1;
        return;
    }
    // A text that changes every frame cannot be read, and counting objects is not free.
    if (refreshedAt_ >= 0 && now - refreshedAt_ < 0.25) return;
    refreshedAt_ = now;
    lines_ = describe(counts);
}

std::vector<std::string> DiagnosticsOverlay::describe(const FrameCounts& counts) const {
    engine::Engine& e = engine::Engine::get();
    int objects = 0, active = 0;
    e.forEachRoot([&](engine::GameObject* r) {
        r->visit([&](engine::GameObject* g) {
            ++objects;
            if (g->activeInHierarchy()) ++active;
        });
    });
    char buf[160];
    std::vector<std::string> out;
    std::snprintf(buf, sizeof buf, "scene %s", e.activeScene().name().c_str());
    out.push_back(buf);
    std::snprintf(buf, sizeof buf, "frame %.1f ms median, %.1f ms worst (last second, %d frames)",
                  times_.median(), times_.worst(), times_.count());
    out.push_back(buf);
    std::snprintf(buf, sizeof buf, "draw calls %d, triangles %d", counts.drawCalls, counts.triangles);
    out.push_back(buf);
    std::snprintf(buf, sizeof buf, "objects %d (%d active), physics bodies %d, routines %d", objects, active,
                  engine::Physics::bodyCount(), e.activeRoutineCount());
    out.push_back(buf);
    return out;
}

} // namespace platform
