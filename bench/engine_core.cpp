// Per-frame cost of the engine core: ticking components, dispatching messages, resuming routines.
#include "engine/Engine.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

class Ticker : public Component {
public:
    int updates = 0, fixed = 0;
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixed; }
    void onPing(int v) { updates += v; }
    static void declare(TypeBuilder<Ticker>& t) { t.handler("onPing", &Ticker::onPing); }
};
SY_COMPONENT(Ticker);

class Sleeper : public Component {
public:
    int wakes = 0;
    Routine sleep() {
        while (true) {
            co_await seconds(0.5);
            ++wakes;
        }
    }
};
SY_COMPONENT(Sleeper);

constexpr double kFrameMs = 1000.0 / 60.0;

void BM_FrameWith2000TickingComponents(benchmark::State& state) {
    Engine::get().reset();
    for (int i = 0; i < 2000; ++i) GameObject::create("t" + std::to_string(i))->addComponent<Ticker>();
    Engine::get().frame(1.0 / 60.0);
    for (auto _ : state) Engine::get().frame(1.0 / 60.0);
    state.counters["share_of_16.7ms_%"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrameMs * 1e-3 / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Engine::get().reset();
}
BENCHMARK(BM_FrameWith2000TickingComponents)->Unit(benchmark::kMicrosecond);

void BM_SendMessageByName(benchmark::State& state) {
    Engine::get().reset();
    GameObject* go = GameObject::create("target");
    go->addComponent<Ticker>();
    for (auto _ : state) go->sendMessage("onPing", 1, true);
    Engine::get().reset();
}
BENCHMARK(BM_SendMessageByName);

void BM_FrameWith1000RoutinesWaitingOnSeconds(benchmark::State& state) {
    Engine::get().reset();
    for (int i = 0; i < 1000; ++i) {
        auto* s = GameObject::create("s" + std::to_string(i))->addComponent<Sleeper>();
        s->StartCoroutine(s->sleep());
    }
    for (auto _ : state) Engine::get().frame(1.0 / 60.0);
    state.counters["share_of_16.7ms_%"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrameMs * 1e-3 / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Engine::get().reset();
}
BENCHMARK(BM_FrameWith1000RoutinesWaitingOnSeconds)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
