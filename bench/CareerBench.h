#pragma once
// What the career benchmarks share: a fresh data folder and store, the gameplay scene with a train level
// and its fastest locomotive, the first station's doors worked until the driving controls are up.
#include "app/BenchScenes.h"
#include "career/Gameplay_Script_Handler.h"
#include "engine/Engine.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace career_bench {

inline std::filesystem::path dataFolder(const std::string& bench) {
    return std::filesystem::temp_directory_path() / ("sy_bench_" + bench + "_" + std::to_string(::getpid()));
}

/// @brief The level open with its controls up, or none with `why` set.
inline Gameplay_Script_Handler* openLevel(const std::string& bench, int level, std::string& why) {
    engine::Engine::get().reset();
    engine::Resources::clearCache();
    engine::setLogQuiet(true);
    engine::DataFolder::set(dataFolder(bench));
    engine::KeyValueStore::instance().open(dataFolder(bench) / "store.sqlite");
    engine::Random::seed(1);
    if (!app::openCareerLevel(level, why)) return nullptr;
    return Gameplay_Script_Handler::gsh.get();
}

inline void closeLevel(const std::string& bench) {
    engine::Engine::get().reset();
    engine::KeyValueStore::instance().close();
    std::error_code ec;
    std::filesystem::remove_all(dataFolder(bench), ec);
}

} // namespace career_bench
