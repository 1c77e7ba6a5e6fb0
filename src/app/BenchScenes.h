#pragma once
// The game's own benches: the shipped scenes with the shipped templates, set up as a player would, so
// that `--bench-sim` (headless) and `--bench-frames` (window) measure what the game really does.
//
//   layout           the player of built-in layouts running the largest one, with 8 locomotives of
//                    3 wagons each round its loop
//   builder          the builder scene, idle
//   builder-running  the builder with that layout laid out cell by cell and running
#include "engine/script/ScriptRunner.h"

#include <optional>
#include <string>
#include <string_view>

namespace app {

enum class BenchScene { Layout, Builder, BuilderRunning };

/// @brief The scene of a bench name ("layout", "builder", "builder-running"); none for others.
std::optional<BenchScene> benchSceneByName(std::string_view name);
const char* benchSceneName(BenchScene s);

/// @brief Loads the bench scene and plays until it is in the state measured (trains running). Runs
/// frames of 1/60 s. False, with `why` set, when the scene does not get there.
bool prepareBenchScene(BenchScene s, std::string& why);

/// @brief Headless: `runs` times, prepares the scene and times `seconds` of game time at 60 frames per
/// game second by the wall clock. Prints each run and the median; 0 on success.
int runBenchSim(BenchScene s, double seconds, int runs, const engine::RunOptions& o);

} // namespace app
