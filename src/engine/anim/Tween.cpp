/*
 * Keeps one shared list of running moves, at most one per object, and steps them with the time it
 * is given. moveTo() drops the object's earlier entry and records where the object stands as the
 * start; advanceAll() then places each object by its eased fraction and removes entries that are
 * done or whose object is gone. Completion callbacks run outside the pass over the list, because
 * they may call back into this class.
 */
#include "engine/anim/Tween.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace engine {

namespace {

struct Moving {
    int id;
    Ref<GameObject> go;
    const GameObject* key; // identity only, to find an object's tween
    Vec3 from, to;
    double elapsed, duration;
    Ease ease;
    Tween::Callback done;
};

struct TweenState {
    std::vector<Moving> moving;
    int nextId = 1;
};

TweenState& state() {
    static auto* s = new TweenState;
    return *s;
}

// Skips an empty callback, so callers can pass theirs on untested.
void runCallback(const Tween::Callback& cb) {
    if (cb) Engine::get().guard(nullptr, "Tween callback", cb);
}

} // namespace

float Tween::ease(Ease e, float t) {
    t = math::clamp01(t);
    switch (e) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2 - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InOutSine:
        return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * t);
    case Ease::OutCubic:
        return 1 - (1 - t) * (1 - t) * (1 - t);
    }
    return t;
}

int Tween::moveTo(GameObject* go, Vec3 worldPosition, float seconds, Ease e, Callback onComplete) {
    if (!go) return 0;
    cancel(go);
    TweenState& s = state();
    int id = s.nextId++;
    // Written as a negation so that NaN lands here too. The callback then runs before moveTo()
    // returns.
    if (!(seconds > 0)) {
        go->transform().setPosition(worldPosition);
        runCallback(onComplete);
        return id;
    }
    s.moving.push_back({id, Ref<GameObject>(go), go, go->transform().position(), worldPosition, 0.0, seconds,
                        e, std::move(onComplete)});
    return id;
}

void Tween::cancel(GameObject* go) {
    std::erase_if(state().moving, [&](const Moving& m) { return m.key == go; });
}

bool Tween::isTweening(const GameObject* go) {
    auto& m = state().moving;
    // The key alone is not enough: an entry stays until the next advanceAll() after its object is
    // gone, and a new object may get the same address.
    return std::any_of(m.begin(), m.end(), [&](const Moving& x) { return x.key == go && x.go.get(); });
}

void Tween::advanceAll(float dt) {
    auto& list = state().moving;
    // Collected here because moveTo() and cancel() change the list that the pass below is walking.
    std::vector<Callback> finished;
    std::erase_if(list, [&](Moving& m) {
        GameObject* go = m.go.get();
        if (!go) return true; // its object is gone
        m.elapsed += dt;
        if (m.elapsed >= m.duration) {
            go->transform().setPosition(m.to); // exactly the target, whatever the rounding on the way
            finished.push_back(std::move(m.done));
            return true;
        }
        // A 2 s InQuad move from x = 0 to 10 has, after 0.5 s, a linear fraction of 0.25, f =
        // 0.0625 and x = 0.625.
        float f = ease(m.ease, static_cast<float>(m.elapsed / m.duration));
        go->transform().setPosition(m.from + (m.to - m.from) * f);
        return false;
    });
    // After the pass: a callback may start the next tween.
    for (const Callback& cb : finished)
        runCallback(cb);
}

} // namespace engine
