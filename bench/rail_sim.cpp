// Headless rail simulation: a ring of 140 plain blocks with 8 of the game's locomotives of 3 of its wagons
// each (the shipped templates, with their Rigidbody, collider and sound), at 60 frames per simulated
// second as the game runs. Reports simulated seconds per wall-clock second.
#include "engine/Engine.h"
#include "rail/SplineWalker.h"
#include "rail/pathNodes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesPerSecond = 60;

using Ardent::RailKit::SplineWalker;
using engine::GameObject;
using engine::Vec3;

Vec3 nodeAt(GameObject* block, int i) {
    return block->getComponentInChildren<Ardent::RailKit::pathNodes>()
        ->nodes.at(static_cast<size_t>(i))
        ->transform()
        .position();
}

void buildRing(int blocks, int trains, int wagons) {
    engine::Engine::get().reset();
    engine::Resources::clearCache();
    engine::Resources::addRoot(SWITCHYARD_TEST_DIR "/rail/resources");
    engine::setLogQuiet(true);
    const double radius = 10.0 / (2.0 * std::sin(std::numbers::pi / blocks));
    auto vertex = [&](int k) {
        double a = 2.0 * std::numbers::pi * k / blocks;
        return Vec3(static_cast<float>(radius * std::cos(a)), 0, static_cast<float>(radius * std::sin(a)));
    };
    GameObject* plain = engine::Resources::loadTemplate("RailTest/PlainBlock");
    std::vector<GameObject*> ring;
    for (int k = 0; k < blocks; ++k) {
        Vec3 a = vertex(k), b = vertex(k + 1), f = b - a;
        GameObject* g = engine::instantiate(
            plain, (a + b) * 0.5f, engine::math::fromEuler({0, glm::degrees(std::atan2(f.x, f.z)), 0}));
        g->setName("railBlock_" + std::to_string(k));
        ring.push_back(g);
    }
    GameObject* staging = GameObject::create("staging");
    staging->setActive(false);
    GameObject* locoT = engine::Resources::loadTemplate("Vehicles/trainLocomotor");
    GameObject* wagonT = engine::Resources::loadTemplate("Vehicles/trainVagon");
    std::vector<GameObject*> locos, all;
    for (int t = 0; t < trains; ++t) {
        GameObject* b = ring[static_cast<size_t>(t * blocks / trains + 3)];
        GameObject* loco = engine::instantiate(
            locoT, nodeAt(b, 1), engine::math::lookRotation(nodeAt(b, 2) - nodeAt(b, 1)), staging);
        loco->setName("trainLocomotor_" + std::to_string(t * blocks / trains + 3));
        loco->getComponent<SplineWalker>()->speed = 12;
        locos.push_back(loco);
        for (int w = 0; w < wagons; ++w) {
            GameObject* behind = ring[static_cast<size_t>(t * blocks / trains + 2 - w / 2)];
            int node = w % 2 == 0 ? 3 : 1;
            GameObject* wagon = engine::instantiate(
                wagonT, nodeAt(behind, node),
                engine::math::lookRotation(nodeAt(behind, node + 1) - nodeAt(behind, node)), staging);
            wagon->getComponent<SplineWalker>()->theLocomotor = loco;
            all.push_back(wagon);
        }
    }
    // The shipped vehicles are kept inactive until the layout is built; wagons go first, as the builder
    // does, so that each locomotive finds its own when it wakes.
    for (GameObject* w : all) {
        w->transform().setParent(static_cast<GameObject*>(nullptr), true);
        w->setActive(true);
    }
    for (GameObject* l : locos) {
        l->transform().setParent(static_cast<GameObject*>(nullptr), true);
        l->setActive(true);
    }
    engine::Engine::get().runFor(1.0, kFrame);
}

void BM_RingOf140Blocks8Trains(benchmark::State& state) {
    buildRing(140, 8, 3);
    std::vector<engine::Transform*> locos;
    for (GameObject* g : GameObject::findGameObjectsWithTag("Player"))
        locos.push_back(&g->transform());
    std::vector<Vec3> last;
    for (engine::Transform* t : locos)
        last.push_back(t->position());
    double travelled = 0.0, wall = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine::Engine::get().frame(kFrame);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Once a simulated second: the chord of a second's run differs from the arc by a few thousandths.
        if (++frames % kFramesPerSecond != 0) continue;
        for (size_t i = 0; i < locos.size(); ++i) {
            Vec3 p = locos[i]->position();
            travelled += glm::length(p - last[i]);
            last[i] = p;
        }
    }
    const double simulated = kFrame * static_cast<double>(frames - frames % kFramesPerSecond);
    // The trains must really run round the ring (12 units a second each, a little less for the step lost
    // at every node), or the figure means nothing.
    const double speed = simulated > 0 ? travelled / (simulated * static_cast<double>(locos.size())) : 0.0;
    if (frames >= kFramesPerSecond && (locos.size() != 8 || speed < 10.0))
        state.SkipWithError("the locomotives did not run round the ring");
    state.counters["loco_units_per_sim_s"] = speed;
    // By the wall clock around the frames alone (a rate counter would divide by CPU time).
    state.counters["sim_s_per_wall_s"] = wall > 0 ? kFrame * static_cast<double>(frames) / wall : 0.0;
}
BENCHMARK(BM_RingOf140Blocks8Trains)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
