// Running mode of the largest built-in layout with 8 locomotives, headless: the player of a built-in
// layout (scene CreateGameUsingCreatedTrack) builds it, the trains run for a while, then each iteration
// is one 1/60 s frame of game logic and physics. The scene is the one `switchyard --bench-sim` plays
// (app/BenchScenes): train parts of three wagons take the place of straights until 8 run, all heading
// the same way round the loop.
//
// Counters (per frame): frame_ms, share_of_16_7ms_pct; fixed_ms is the part spent in the physics steps
// (FixedUpdate, where the trains move, and the physics world), other_ms the rest (Update, LateUpdate,
// animation, audio). The frames carry the 8 locomotives, their wagons, the road car and the station panel.
#include "app/BenchScenes.h"
#include "engine/Engine.h"
#include "rail/SplineWalker.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Ardent::RailKit::SplineWalker;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60.0;

std::filesystem::path dataFolder() {
    return std::filesystem::temp_directory_path() /
           ("sy_bench_builder_running_" + std::to_string(::getpid()));
}

/// Loads the player with the layout and plays until all 8 trains run. False (and `why`) on failure.
bool startRunning(std::string& why) {
    engine::Engine::get().reset();
    engine::Resources::clearCache();
    engine::setLogQuiet(true);
    engine::DataFolder::set(dataFolder());
    if (!engine::Engine::get().loadSceneNow("CreateGameUsingCreatedTrack")) {
        why = "the player scene does not load";
        return false;
    }
    return app::prepareBenchScene({app::BenchScene::Layout}, why);
}

// Notes when the physics steps of a frame are over: input is the first thing after them.
struct FixedStepsEnd : engine::EngineSystem {
    Clock::time_point at;
    void onInput() override { at = Clock::now(); }
};

void BM_RunningLargestLayoutWith8Trains(benchmark::State& state) {
    std::string why;
    if (!startRunning(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<std::pair<engine::Ref<engine::GameObject>, engine::Vec3>> locomotives;
    for (SplineWalker* w : app::benchLocomotives())
        locomotives.emplace_back(w->gameObject(), w->transform().position());
    FixedStepsEnd probe;
    engine::Engine::get().addSystem(&probe);
    double fixedSeconds = 0, otherSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        engine::Engine::get().frame(kFrame);
        auto end = Clock::now();
        fixedSeconds += std::chrono::duration<double>(probe.at - start).count();
        otherSeconds += std::chrono::duration<double>(end - probe.at).count();
    }
    engine::Engine::get().removeSystem(&probe);
    const double n = static_cast<double>(state.iterations());
    const double frameMs = (fixedSeconds + otherSeconds) * 1000.0 / n;
    state.counters["frame_ms"] = frameMs;
    state.counters["share_of_16_7ms_pct"] = frameMs / (1000.0 / 60.0) * 100.0;
    state.counters["fixed_ms"] = fixedSeconds * 1000.0 / n;
    state.counters["other_ms"] = otherSeconds * 1000.0 / n;
    // What the frames carried: locomotives that went somewhere, and the wagons behind them.
    int moved = 0;
    for (auto& [loco, from] : locomotives)
        if (loco && glm::length(loco->transform().position() - from) > 1.0f) ++moved;
    state.counters["trains_moved"] = moved;
    state.counters["wagons"] =
        static_cast<double>(engine::GameObject::findGameObjectsWithTag("trainVagon").size());
    engine::Engine::get().reset();
    std::error_code ec;
    std::filesystem::remove_all(dataFolder(), ec);
}
// 30 s of game time in one run, so that the trains go round and pass stations and crossings.
BENCHMARK(BM_RunningLargestLayoutWith8Trains)->Iterations(1800)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
