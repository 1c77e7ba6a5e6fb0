// Nearest-node search of the train walker: the k-d index against the plain scan of every node that a
// block change would otherwise cost, at 1,000, 10,000 and 100,000 path nodes.
#include "engine/Engine.h"
#include "rail/NearestNodeIndex.h"
#include "rail/pathNodes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>

namespace {

using Ardent::RailKit::NearestNodeIndex;
using engine::GameObject;
using engine::Vec3;

// Blocks of 10 units with one path of 5 nodes, on a square grid, as a big built layout would be.
std::vector<engine::Ref<GameObject>> layout(int nodes) {
    engine::Engine::get().reset();
    std::vector<engine::Ref<GameObject>> table;
    const int blocks = nodes / 5;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(blocks))));
    for (int b = 0; b < blocks; ++b) {
        GameObject* block = GameObject::create("railBlock_" + std::to_string(b));
        block->transform().setPosition(
            {10.0f * static_cast<float>(b % side), 0, 10.0f * static_cast<float>(b / side)});
        block->transform().setEulerAngles({0, (b % 2) ? 90.0f : 0.0f, 0});
        GameObject* path = GameObject::create("rail", block);
        for (int i = 0; i < 5; ++i) {
            GameObject* n = GameObject::create(Ardent::RailKit::nodeName(i), path);
            n->transform().setLocalPosition({0, 0, -5.0f + 2.5f * static_cast<float>(i)});
            table.emplace_back(n);
        }
    }
    return table;
}

void BM_NearestNode(benchmark::State& state) {
    auto table = layout(static_cast<int>(state.range(0)));
    std::mt19937 rng(1);
    std::uniform_int_distribution<size_t> pick(0, table.size() - 1);
    std::vector<GameObject*> queries;
    for (int i = 0; i < 256; ++i)
        queries.push_back(table[pick(rng)].get());

    Ardent::RailKit::NearestNodeIndex index;
    for (GameObject* q : queries) // same answers, and the tree is built before timing
        if (index.nearest(table, q) != NearestNodeIndex::scan(table, q))
            state.SkipWithError("index and scan disagree");

    auto t0 = std::chrono::steady_clock::now();
    int scans = 0;
    for (int round = 0; round < (table.size() > 50000 ? 1 : 4); ++round)
        for (GameObject* q : queries) {
            benchmark::DoNotOptimize(NearestNodeIndex::scan(table, q));
            ++scans;
        }
    const double scanSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / scans;

    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.nearest(table, queries[i++ & 255]));
    }
    auto t1 = std::chrono::steady_clock::now();
    int timed = 0;
    for (int round = 0; round < 200; ++round)
        for (GameObject* q : queries) {
            benchmark::DoNotOptimize(index.nearest(table, q));
            ++timed;
        }
    const double indexSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count() / timed;
    state.counters["scan_us"] = scanSeconds * 1e6;
    state.counters["index_us"] = indexSeconds * 1e6;
    state.counters["speedup"] = scanSeconds / indexSeconds;
}
BENCHMARK(BM_NearestNode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// What a levelling pass costs the next block change: the rebuild after the track moved.
void BM_NearestNodeAfterTrackMoved(benchmark::State& state) {
    auto table = layout(static_cast<int>(state.range(0)));
    Ardent::RailKit::NearestNodeIndex index;
    GameObject* q = table[table.size() / 2].get();
    for (auto _ : state) {
        Ardent::RailKit::pathNodes::notePlacementChanged();
        benchmark::DoNotOptimize(index.nearest(table, q));
    }
}
BENCHMARK(BM_NearestNodeAfterTrackMoved)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
