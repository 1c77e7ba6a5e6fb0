#pragma once
// The game's own benches: the shipped scenes with the shipped templates, set up as a player would, so
// that `--bench-sim` (headless), `--bench-frames` (window) and the benchmarks under bench/ measure what
// the game really does.
//
//   layout           the player of built-in layouts running the largest one, with 8 locomotives of
//                    3 wagons each round its loop
//   builder          the builder scene, idle
//   builder-running  the builder with that layout laid out cell by cell and running
//   career           a train level of the career (--bench-level, 15 unless given) with the fastest
//                    locomotive: the doors worked each time their button shows, then the throttle full
#include "engine/script/ScriptRunner.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ardent::RailKit {
class SplineWalker;
}

namespace app {

enum class BenchScene { Layout, Builder, BuilderRunning, Career };

/// @brief What a bench plays: the scene, and for the career the level.
struct BenchSetup {
    BenchScene scene = BenchScene::Layout;
    int level = 15;
};

/// @brief The scene of a bench name ("layout", "builder", "builder-running", "career"); none for others.
std::optional<BenchScene> benchSceneByName(std::string_view name);
const char* benchSceneName(BenchScene s);

/// @brief The lines of the largest built-in layout with a train of three wagons on each of eight of its
/// straights, all heading the same way round its loop. Empty, with `why` set, when the layout has no
/// straight where a train goes.
std::vector<std::string> layoutWithEightTrains(std::string& why);

/// @brief Loads the gameplay scene with train level `level` and its fastest locomotive, and works the first
/// station's doors until the driving controls come up. Runs frames of 1/60 s. False, with `why` set, for a
/// bus level or when the controls never come.
bool openCareerLevel(int level, std::string& why);

/// @brief Loads the bench scene and plays until it is in the state measured (trains running). Runs
/// frames of 1/60 s. False, with `why` set, when the scene does not get there.
bool prepareBenchScene(const BenchSetup& s, std::string& why);

/// @brief The locomotives a bench measures: those tagged "Player" (every train of a layout, the
/// player's own in the career).
std::vector<Ardent::RailKit::SplineWalker*> benchLocomotives();

/// @brief Headless: `runs` times, prepares the scene and times `seconds` of game time at 60 frames per
/// game second by the wall clock. Prints each run and the median; 0 on success.
int runBenchSim(const BenchSetup& s, double seconds, int runs, const engine::RunOptions& o);

} // namespace app
