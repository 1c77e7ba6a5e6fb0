/*
 * Gives a menu test its own temporary folder with a store opened in it, then undoes the engine
 * state, asset root, build list and store afterwards. The helpers advance the engine by simulated
 * time, one frame being a sixtieth of a second.
 */
#pragma once
// A clean engine, a scratch data folder with its own store, and the paths of the fixtures.
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace menus_test {

namespace fs = std::filesystem;

inline fs::path fixture(const std::string& name) {
    return fs::path(SWITCHYARD_TEST_DIR) / "menus" / "fixtures" / name;
}
inline fs::path testClip(const std::string& name) {
    return fs::path(SWITCHYARD_TEST_DIR) / "fixtures" / "clips" / name;
}

class MenusTest : public ::testing::Test {
  protected:
    fs::path data;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sy-menus-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so afterwards the string holds the real
        // folder name. It returns null on failure.
        if (!mkdtemp(pattern.data())) std::abort();
        data = pattern;
        engine::DataFolder::set(data);
        engine::KeyValueStore::instance().open(engine::KeyValueStore::defaultFile());
        engine::Engine::get().reset();
        engine::Resources::clearCache();
        engine::Engine::get().setBuildList({});
    }
    void TearDown() override {
        engine::Engine::get().reset();
        engine::setAssetRoot("");
        engine::Engine::get().setBuildList({});
        engine::KeyValueStore::instance().close();
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the teardown.
        fs::remove_all(data, ec);
    }
    void frame() { engine::Engine::get().frame(1.0 / 60.0); }
    void runFor(double s) { engine::Engine::get().runFor(s); }
};

} // namespace menus_test
