// Cost of physics in a scene the size of a built layout: 300 static blocks and 40 trains moved every step.
#include "engine/physics/Physics.h"
#include "engine/Engine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

using namespace engine;

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

// Drives its train along +X each physics step, as the walker does, round and round the grid.
class BenchTrainMover : public Component {
  public:
    float speed = 4.0f;
    void FixedUpdate() override {
        transform().translate(transform().forward() * speed * Time::deltaTime());
        if (transform().localPosition().x > 100.0f) // round the layout again
            transform().setLocalPosition(transform().localPosition() - engine::Vec3(100.0f, 0, 0));
    }
};
SY_COMPONENT(BenchTrainMover);

std::vector<GameObject*> buildScene() {
    Engine::get().reset();
    // Rail blocks: a 20 x 15 grid of flat boxes, 5 units apart.
    for (int i = 0; i < 300; ++i) {
        GameObject* block = GameObject::create("railBlock_" + std::to_string(i));
        block->transform().setPosition(
            Vec3(static_cast<float>(i % 20) * 5.0f, 0, static_cast<float>(i / 20) * 5.0f));
        block->addComponent<BoxCollider>()->setSize(Vec3(4.8f, 1.0f, 4.8f));
    }
    std::vector<GameObject*> trains;
    for (int i = 0; i < 40; ++i) {
        GameObject* t = GameObject::create("trainLocomotor_" + std::to_string(i));
        t->transform().setPosition(
            Vec3(static_cast<float>(i % 4) * 20.0f, 2.0f, static_cast<float>(i / 4) * 7.0f));
        t->transform().setEulerAngles(Vec3(0, 90, 0));
        t->addComponent<BoxCollider>()->setSize(Vec3(2, 3, 6));
        t->addComponent<Rigidbody>()->isKinematic = true;
        t->addComponent<BenchTrainMover>();
        trains.push_back(t);
    }
    Engine::get().frame(0.02);
    return trains;
}

using Clock = std::chrono::steady_clock;

/// The share of a 16.7 ms frame the timed part of an iteration takes, by the wall clock (a rate counter
/// would be divided by CPU time).
void setShare(benchmark::State& state, double wallSeconds) {
    const double n = static_cast<double>(state.iterations());
    state.counters["share_of_16.7ms_%"] = n > 0 ? wallSeconds * 1000.0 / n / kFrameMs * 100.0 : 0.0;
}

// Half look-ahead rays of the trains (30 units forward), half unlimited rays down onto the grid. Before
// each batch the trains move on a step, as in the game, so the first ray pays for taking up the moves.
void BM_ThousandRayCastsAfterTheTrainsMove(benchmark::State& state) {
    std::vector<GameObject*> trains = buildScene();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0.0f, 95.0f), z(0.0f, 70.0f);
    std::vector<std::pair<Vec3, Vec3>> down;
    for (int i = 0; i < 500; ++i)
        down.emplace_back(Vec3(x(rng), 10.0f, z(rng)), Vec3(0, -1, 0));
    int hits = 0;
    double wall = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (GameObject* t : trains)
            t->getComponent<BenchTrainMover>()->FixedUpdate();
        RaycastHit hit;
        for (int i = 0; i < 500; ++i) {
            const Transform& t = trains[static_cast<size_t>(i % 40)]->transform();
            hits += Physics::raycast(t.position(), t.forward(), hit, 30.0f);
            hits += Physics::raycast(down[static_cast<size_t>(i)].first, down[static_cast<size_t>(i)].second,
                                     hit);
        }
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        // A physics step between batches, untimed: the next batch's moves are taken up by its rays.
        state.PauseTiming();
        Engine::get().frame(0.02);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(hits);
    setShare(state, wall);
    Engine::get().reset();
}
BENCHMARK(BM_ThousandRayCastsAfterTheTrainsMove)->Unit(benchmark::kMicrosecond);

// One frame of 0.02 s: the trains' FixedUpdate moves them, then one physics step syncs all 340 colliders,
// steps Bullet and reports.
void BM_OnePhysicsStep(benchmark::State& state) {
    buildScene();
    double wall = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Engine::get().frame(0.02);
        wall += std::chrono::duration<double>(Clock::now() - start).count();
    }
    setShare(state, wall);
    Engine::get().reset();
}
BENCHMARK(BM_OnePhysicsStep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
