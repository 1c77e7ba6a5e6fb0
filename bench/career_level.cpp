// A career level driven headless: the gameplay scene with the level of the most track and scenery and
// the fastest locomotive, doors closed at the first station and the throttle full.
//
// BM_DrivingFrame: each iteration is one 1/60 s frame of game logic and physics. Counters: frame_ms,
// share_of_16_7ms_pct, and metres (units) the train covered over the run (it fails without movement).
// BM_SimulatedSecondsPerWallSecond: 60 s of game time at full speed, as fast as the CPU goes; the
// counter sim_s_per_wall_s is the headless speed-up.
#include "CareerBench.h"
#include "career/HUD.h"
#include "engine/Engine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kLevel = 15; // the longest line and the most trees
constexpr const char* kBench = "career";

/// Opens the level and gets the train going at full throttle. False (and `why`) on failure.
bool startDriving(std::string& why) {
    Gameplay_Script_Handler* g = career_bench::openLevel(kBench, kLevel, why);
    if (!g) return false;
    g->_hud->setSliderValue(1.0f);
    engine::Engine::get().runFor(20.0, kFrame);
    return true;
}

void finish() {
    career_bench::closeLevel(kBench);
}

void BM_DrivingFrame(benchmark::State& state) {
    std::string why;
    if (!startDriving(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    engine::GameObject* loco = Gameplay_Script_Handler::gsh->player.get();
    const engine::Vec3 from = loco->transform().position();
    double seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        engine::Engine::get().frame(kFrame);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double ms = seconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = ms;
    state.counters["share_of_16_7ms_pct"] = ms / (1000.0 / 60.0) * 100.0;
    const float moved = glm::length(loco->transform().position() - from);
    state.counters["moved"] = moved;
    if (moved < 1.0f) state.SkipWithError("the train did not move");
    finish();
}
BENCHMARK(BM_DrivingFrame)->Iterations(1800)->Unit(benchmark::kMicrosecond);

void BM_SimulatedSecondsPerWallSecond(benchmark::State& state) {
    std::string why;
    if (!startDriving(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    double wall = 0, simulated = 0;
    for (auto _ : state) {
        const double t0 = engine::Engine::get().time();
        auto start = Clock::now();
        engine::Engine::get().runFor(60.0, kFrame);
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        simulated += engine::Engine::get().time() - t0;
    }
    state.counters["sim_s_per_wall_s"] = simulated / wall;
    finish();
}
BENCHMARK(BM_SimulatedSecondsPerWallSecond)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
