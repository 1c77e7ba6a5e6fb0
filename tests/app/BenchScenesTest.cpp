// The game's bench command: each bench scene gets to the state it measures (trains that really run),
// and what it cannot play is refused with a line that says why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int exitCode;
    std::string output;
};

RunResult runGame(const std::string& args) {
    const fs::path out =
        fs::temp_directory_path() / ("sy_bench_scenes_" + std::to_string(::getpid()) + ".log");
    const std::string cmd = std::string(SWITCHYARD_BINARY) + " " + args + " > " + out.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    fs::remove(out);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ss.str()};
}

} // namespace

TEST(BenchScenes, EachScenePlaysWhatItMeasuresOrSaysWhyNot) {
    struct Case {
        const char* args;
        int exitCode;
        const char* line; // a part of the output
    };
    const Case cases[] = {
        {"--bench-sim 3 --bench-runs 1", 0, "8 of 8 locomotives moved"},
        {"--bench-sim 3 --bench-runs 1 --bench-scene career --bench-level 1", 0, "1 of 1 locomotives moved"},
        {"--bench-sim 3 --bench-runs 1 --bench-scene career --bench-level 2", 1,
         "level 2 is a bus level; the career bench drives a locomotive"},
        {"--bench-sim 3 --bench-scene career --bench-level 16", 2,
         "--bench-level needs a level from 1 to 15"},
        {"--bench-sim 3 --bench-scene yard", 2,
         "--bench-scene is layout, builder, builder-running or career"},
    };
    for (const Case& c : cases) {
        const RunResult r = runGame(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.line), std::string::npos) << c.args << "\n" << r.output;
    }
}
