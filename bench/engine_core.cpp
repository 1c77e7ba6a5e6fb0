// Per-frame cost of the engine core: ticking components, dispatching messages, resuming routines.
#include "engine/Engine.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace engine;

namespace {

class Ticker : public Component {
  public:
    int updates = 0, fixed = 0;
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixed; }
    void onPing(int v) { updates += v; }
    // Registers the handler under the string that sendMessage looks up, so this name and the one
    // in BM_SendMessageByName must stay identical.
    static void declare(TypeBuilder<Ticker>& t) { t.handler("onPing", &Ticker::onPing); }
};
SY_COMPONENT(Ticker);

class Sleeper : public Component {
  public:
    int wakes = 0;
    // Never finishes, so a started routine stays with the engine until the reset. At 1/60 s a
    // frame the 0.5 s wait spans about 30 frames.
    Routine sleep() {
        while (true) {
            co_await seconds(0.5);
            ++wakes;
        }
    }
};
SY_COMPONENT(Sleeper);

constexpr double kFrameMs = 1000.0 / 60.0;

/// Frames timed by the wall clock: the share of a 16.7 ms frame they take (a rate counter would be
/// divided by CPU time).
struct WallFrames {
    double seconds = 0;
    void frame() {
        const auto start = std::chrono::steady_clock::now();
        Engine::get().frame(1.0 / 60.0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    void report(benchmark::State& state) const {
        const double n = static_cast<double>(state.iterations());
        // With 0.5 s gathered over 1000 iterations a frame took 0.5 ms, and 0.5 / 16.67 * 100
        // gives 3 %. The guard avoids dividing by zero iterations.
        state.counters["share_of_16.7ms_%"] = n > 0 ? seconds * 1000.0 / n / kFrameMs * 100.0 : 0.0;
    }
};

void BM_FrameWith2000TickingComponents(benchmark::State& state) {
    Engine::get().reset();
    for (int i = 0; i < 2000; ++i)
        GameObject::create("t" + std::to_string(i))->addComponent<Ticker>();
    // One untimed frame keeps any one-off work of the new components out of the measured loop.
    Engine::get().frame(1.0 / 60.0);
    WallFrames wall;
    for (auto _ : state)
        wall.frame();
    wall.report(state);
    Engine::get().reset();
}
BENCHMARK(BM_FrameWith2000TickingComponents)->Unit(benchmark::kMicrosecond);

void BM_SendMessageByName(benchmark::State& state) {
    Engine::get().reset();
    GameObject* go = GameObject::create("target");
    go->addComponent<Ticker>();
    // No frame runs here: the loop times only the lookup and the call, which adds 1 to the
    // ticker's updates.
    for (auto _ : state)
        go->sendMessage("onPing", 1, true);
    Engine::get().reset();
}
BENCHMARK(BM_SendMessageByName);

void BM_FrameWith1000RoutinesWaitingOnSeconds(benchmark::State& state) {
    Engine::get().reset();
    for (int i = 0; i < 1000; ++i) {
        auto* s = GameObject::create("s" + std::to_string(i))->addComponent<Sleeper>();
        // All the routines start before the first frame with the same wait, so their wake-ups
        // bunch together: about one frame in 30 resumes the whole thousand and the frames between
        // only carry the waits.
        s->StartCoroutine(s->sleep());
    }
    WallFrames wall;
    for (auto _ : state)
        wall.frame();
    wall.report(state);
    Engine::get().reset();
}
BENCHMARK(BM_FrameWith1000RoutinesWaitingOnSeconds)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
