#pragma once
// A fresh, empty data folder per test, and small file helpers that bypass the store under test.
#include "engine/DataFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace storage_test {

namespace fs = std::filesystem;

inline fs::path makeTempDir(const char* stem) {
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

inline std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Names of the entries of a folder, sorted.
inline std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

/// The data folder is a child of a scratch folder, so tests can see whether anything escaped it.
class DataFolderTest : public ::testing::Test {
  protected:
    fs::path outer;
    fs::path data;
    void SetUp() override {
        outer = makeTempDir("sy-storage");
        data = outer / "data";
        engine::DataFolder::set(data);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(outer, ec);
    }
    fs::path file(const std::string& name) const { return data / name; }
};

} // namespace storage_test
