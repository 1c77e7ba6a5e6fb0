// Running mode of the largest built-in layout with 8 locomotives, headless: the player of a built-in
// layout (scene CreateGameUsingCreatedTrack) builds it, the trains run for a while, then each iteration
// is one 1/60 s frame of game logic and physics. The largest layout ships with fewer trains, so train
// parts take the place of straight rails until 8 run, all heading the same way round the loop.
//
// Counters (per frame): frame_ms, share_of_16_7ms_pct; fixed_ms is the part spent in the physics steps
// (FixedUpdate, where the trains move, and the physics world), other_ms the rest (Update, LateUpdate,
// animation, audio). The frames carry the 8 locomotives, their wagons, the road car and the station panel.
#include "builder/DemoGameController.h"
#include "engine/Engine.h"
#include "rail/SplineWalker.h"
#include "storage/RkTracksContainerScriptable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Ardent::RailKit::DemoGameController;
using Ardent::RailKit::RkTracksContainerScriptable;
using Ardent::RailKit::SplineWalker;
using Clock = std::chrono::steady_clock;

constexpr int kTrains = 8;
constexpr int kColumns = 14;
constexpr double kFrame = 1.0 / 60.0;

// Straight rails of the loop of the largest layout ("Level Crossing", rows 1 and 6, columns 1 and 11),
// spread round it, and the train part that faces the way the layout's own train runs (east along the
// south side, so north up the east side, west along the north side and south down the west side).
struct TrainCell {
    int row, column;
    const char* part;
};
constexpr TrainCell kTrainCells[] = {
    {6, 3, "rail_train@2@E"},  {6, 7, "rail_train@2@E"}, {6, 10, "rail_train@2@E"}, {3, 11, "rail_train@2@N"},
    {1, 10, "rail_train@2@W"}, {1, 7, "rail_train@2@W"}, {1, 3, "rail_train@2@W"},  {3, 1, "rail_train@2@S"},
};

int cellOf(const std::string& line) {
    std::smatch m;
    return std::regex_search(line, m, std::regex(R"(\((\d+)\))")) ? std::stoi(m[1]) : -1;
}

std::string partOf(const std::string& line) {
    return line.substr(line.find('#') + 1);
}

int trainParts(const std::vector<std::string>& lines) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("_train") != std::string::npos;
    }));
}

/// The lines of the largest built-in layout, with train parts on straights until it carries 8 trains.
/// Empty (and `why` set) when the layout is not the one the train cells were chosen for.
std::vector<std::string> layoutWithEightTrains(std::string& why) {
    auto container =
        engine::Resources::load<RkTracksContainerScriptable>(RkTracksContainerScriptable::kBuiltInTracks);
    if (!container || container->tracksDataList.empty()) {
        why = "no built-in layouts";
        return {};
    }
    const auto& largest = *std::max_element(
        container->tracksDataList.begin(), container->tracksDataList.end(),
        [](const auto& a, const auto& b) { return a.TracksData.size() < b.TracksData.size(); });
    std::vector<std::string> lines = largest.TracksData;
    if (trainParts(lines) >= kTrains) return lines;
    std::map<int, size_t> byCell;
    for (size_t i = 0; i < lines.size(); ++i)
        byCell[cellOf(lines[i])] = i;
    for (const TrainCell& t : kTrainCells) {
        if (trainParts(lines) >= kTrains) break;
        auto it = byCell.find(t.row * kColumns + t.column);
        if (it == byCell.end()) {
            why = "the largest layout (" + largest.trackname + ") has no rail at row " +
                  std::to_string(t.row) + ", column " + std::to_string(t.column);
            return {};
        }
        std::string& line = lines[it->second];
        const std::string part = partOf(line);
        if (part.find("_train") != std::string::npos) continue; // a train of its own already stands there
        if (part != "railStraightH" && part != "railStraightV") {
            why = "cell " + std::to_string(it->first) + " of " + largest.trackname + " holds " + part +
                  ", not a straight";
            return {};
        }
        line = line.substr(0, line.find('#') + 1) + t.part;
    }
    return lines;
}

/// Loads the player with the layout, lets it build and the trains get going. False (and `why`) on failure.
std::filesystem::path dataFolder() {
    return std::filesystem::temp_directory_path() /
           ("sy_bench_builder_running_" + std::to_string(::getpid()));
}

bool startRunning(std::string& why) {
    engine::Engine::get().reset();
    engine::Resources::clearCache();
    engine::setLogQuiet(true);
    engine::DataFolder::set(dataFolder());
    std::vector<std::string> lines = layoutWithEightTrains(why);
    if (lines.empty()) return false;
    if (!engine::Engine::get().loadSceneNow("CreateGameUsingCreatedTrack")) {
        why = "the player scene does not load";
        return false;
    }
    auto* player = engine::GameObject::findObjectOfType<DemoGameController>();
    if (!player) {
        why = "the player scene has no DemoGameController";
        return false;
    }
    // The player reads its layout at its first frame.
    auto bench = std::make_shared<RkTracksContainerScriptable>();
    bench->tracksDataList.push_back({lines, "bench", {}});
    player->tracksDataContainer = bench;
    player->trackIdxToUseInGame = 0;
    engine::Engine::get().runFor(3.0, kFrame);
    int moving = 0;
    for (engine::GameObject* g : engine::GameObject::findGameObjectsWithTag("Player"))
        if (auto* w = g->getComponent<SplineWalker>(); w && w->speed > 0) ++moving;
    if (moving != kTrains) {
        why = std::to_string(moving) + " locomotives run, not " + std::to_string(kTrains);
        return false;
    }
    return true;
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
    for (engine::GameObject* g : engine::GameObject::findGameObjectsWithTag("Player"))
        if (g->getComponent<SplineWalker>()) locomotives.emplace_back(g, g->transform().position());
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
