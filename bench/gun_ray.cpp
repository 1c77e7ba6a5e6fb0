// The mounted gun's ray, one per frame while fire is held, against a gun level's whole collider set: the
// gameplay scene with the level loaded, the fastest locomotive driven into the first fight and standing
// there with the gun out (so the train, the targets, trucks, launchers, volumes and track are all in).
//
// BM_GunRay/LEVEL: each iteration is one ray from the muzzle along its aim, as the gun's frame step casts
// it. Counters: ray_us, share_of_16_7ms_pct, colliders (the colliders in the scene). It fails unless the
// ray hits the level's current target.
// BM_FireFightFrame/LEVEL: one whole 1/60 s frame of logic and physics with fire held (the ray, sparks,
// tracer, the counting), reset to the same target every 150 frames so that it never falls.
#include "CareerBench.h"
#include "career/HUD.h"
#include "combat/raycastGun.h"
#include "engine/Engine.h"
#include "engine/physics/Physics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kBench = "gun";

/// Opens the level, drives into the first fight and waits for the shoot button.
raycastGun* startFight(int level, std::string& why) {
    Gameplay_Script_Handler* g = career_bench::openLevel(kBench, level, why);
    if (!g) return nullptr;
    engine::GameObject* root = g->totalLevels[static_cast<size_t>(level)].get();
    raycastGun* gun = root ? root->getComponent<raycastGun>() : nullptr;
    if (!gun) {
        why = "the level has no gun";
        return nullptr;
    }
    g->_hud->setSliderValue(1.0f);
    for (int i = 0; i < 60 * 120 && !(g->ShootButton && g->ShootButton->activeInHierarchy()); ++i)
        engine::Engine::get().frame(kFrame);
    if (!g->ShootButton || !g->ShootButton->activeInHierarchy()) {
        why = "the gun never came out";
        return nullptr;
    }
    return gun;
}

void finish() {
    career_bench::closeLevel(kBench);
}

void BM_GunRay(benchmark::State& state) {
    std::string why;
    raycastGun* gun = startFight(static_cast<int>(state.range(0)), why);
    if (!gun) {
        state.SkipWithError(why.c_str());
        return;
    }
    const engine::Transform& tip = gun->tip->transform();
    engine::RaycastHit hit;
    bool onTarget = true;
    double seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const bool touched = engine::Physics::raycast(tip.position(), tip.forward(), hit);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        onTarget = onTarget && touched && hit.gameObject() == gun->currentTarget();
    }
    const double us = seconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["ray_us"] = us;
    state.counters["share_of_16_7ms_pct"] = us / 1e3 / (1000.0 / 60.0) * 100.0;
    state.counters["colliders"] =
        static_cast<double>(engine::GameObject::findObjectsOfType<engine::Collider>().size());
    if (!onTarget) state.SkipWithError("the ray missed the current target");
    finish();
}
BENCHMARK(BM_GunRay)->Arg(1)->Arg(4)->Arg(8)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_FireFightFrame(benchmark::State& state) {
    std::string why;
    raycastGun* gun = startFight(static_cast<int>(state.range(0)), why);
    if (!gun) {
        state.SkipWithError(why.c_str());
        return;
    }
    gun->buttonPressed();
    int frames = 0;
    double seconds = 0;
    const long long rays0 = gun->raysCast();
    for (auto _ : state) {
        if (++frames % 150 == 0) gun->startingHealth1 = gun->startingHealth4 = gun->startingHealth8 = 1000;
        auto start = Clock::now();
        engine::Engine::get().frame(kFrame);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double ms = seconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = ms;
    state.counters["share_of_16_7ms_pct"] = ms / (1000.0 / 60.0) * 100.0;
    if (gun->raysCast() - rays0 != static_cast<long long>(state.iterations()))
        state.SkipWithError("the gun did not fire every frame");
    finish();
}
BENCHMARK(BM_FireFightFrame)->Arg(1)->Arg(4)->Arg(8)->Iterations(1200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
