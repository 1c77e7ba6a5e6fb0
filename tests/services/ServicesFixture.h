/*
 * Gives each test a temporary folder of its own with a key-value store opened after the folder is
 * set, and a headless engine reset before and after. Derived fixtures that override TearDown must
 * call this one last, since it closes the store and then deletes the folder.
 */
#pragma once
// A clean engine and ad stand-in, a scratch data folder with its own store.
#include "engine/Engine.h"
#include "services/AdsUtility.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace services_test {

namespace fs = std::filesystem;

class ServicesTest : public ::testing::Test {
  protected:
    fs::path data;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sy-services-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's writable buffer; data then
        // takes the real name.
        if (!mkdtemp(pattern.data())) std::abort();
        data = pattern;
        engine::DataFolder::set(data);
        engine::KeyValueStore::instance().open(engine::KeyValueStore::defaultFile());
        engine::Engine::get().reset();
        engine::Engine::get().headless = true;
        AdsUtility::reset();
    }
    void TearDown() override {
        AdsUtility::reset();
        engine::Engine::get().reset();
        engine::Engine::get().headless = true;
        engine::KeyValueStore::instance().close();
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    void frame() { engine::Engine::get().frame(1.0 / 60.0); }
    void runFor(double s) { engine::Engine::get().runFor(s); }
    const AdsUtility::State& ads() { return AdsUtility::state(); }
};

} // namespace services_test
