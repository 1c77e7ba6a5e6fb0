#include "engine/anim/AnimationStep.h"

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"

#include <cmath>
#include <vector>

namespace engine::detail {

namespace {

struct Entry {
    Ref<Component> ref;
    bool* listed;
};

std::vector<Entry>& entries() {
    static auto* v = new std::vector<Entry>;
    return *v;
}

// Animators, clip players and tweens advance after every LateUpdate, with scaled time.
class AnimationStep : public EngineSystem {
  public:
    void onLateUpdate(float dt) override {
        auto& list = entries();
        // Drop what is gone or switched off; an animator enabled again joins anew.
        std::erase_if(list, [](Entry& e) {
            Component* c = e.ref.get();
            if (!c) return true;
            if (c->isActiveAndEnabled()) return false;
            *e.listed = false;
            return true;
        });
        // A snapshot: events may enable, disable or create animated objects.
        std::vector<Ref<Component>> now;
        now.reserve(list.size());
        for (Entry& e : list)
            now.push_back(e.ref);
        for (Ref<Component>& r : now) {
            Component* c = r.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            if (auto* a = dynamic_cast<Animator*>(c)) {
                Engine::get().guard(a, "Animator", [&] { a->advance(dt); });
            } else if (auto* p = dynamic_cast<Animation*>(c)) {
                Engine::get().guard(p, "Animation", [&] { p->advance(dt); });
            }
        }
        Tween::advanceAll(dt);
    }
};

[[maybe_unused]] const bool stepAdded = [] {
    static auto* step = new AnimationStep;
    Engine::get().addSystem(step);
    return true;
}();

} // namespace

void joinAnimationStep(Component* c, bool* listed) {
    if (*listed) return;
    *listed = true;
    entries().push_back({Ref<Component>(c), listed});
}

void fireClipEvents(GameObject* target, const AnimationClip& clip, double from, double to,
                    const std::function<bool()>& goOn) {
    if (clip.events.empty() || !(to > from)) return;
    const double len = clip.length;
    auto fire = [&](const AnimationEvent& e) {
        target->sendMessage(e.function, e.argument, true);
        return goOn();
    };
    if (!clip.loop || len <= 0) {
        for (const AnimationEvent& e : clip.events)
            if (e.time > from && e.time <= to && !fire(e)) return;
        return;
    }
    // Round k of a looping clip holds its events at time + k * length.
    long long first = static_cast<long long>(std::floor(std::max(from, 0.0) / len));
    long long last = static_cast<long long>(std::floor(to / len));
    constexpr long long kMaxRounds = 1000; // a very short clip on a very long frame
    if (last - first > kMaxRounds) first = last - kMaxRounds;
    for (long long k = first; k <= last; ++k)
        for (const AnimationEvent& e : clip.events) {
            if (e.time > len) continue;
            double at = e.time + static_cast<double>(k) * len;
            if (at > from && at <= to && !fire(e)) return;
        }
}

float clipSampleTime(const AnimationClip& clip, double elapsed) {
    const double len = clip.length;
    if (len <= 0) return 0.0f;
    if (!clip.loop) return static_cast<float>(std::min(elapsed, len));
    return static_cast<float>(std::fmod(elapsed, len));
}

} // namespace engine::detail
