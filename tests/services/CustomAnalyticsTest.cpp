/*
 * Checks that a design event ends up both in the log and as a line of JSON in the event file, and
 * that a failure to write stays inside the logger. Tests send names through logDesignEvent, then
 * compare the captured log with the file read back by events().
 */
#include "services/CustomAnalytics.h"

#include "ServicesFixture.h"
#include "services/ServiceSettings.h"

#include <fstream>
#include <regex>

using namespace services_test;

namespace {

class CustomAnalyticsTest : public ServicesTest {
  protected:
    fs::path file() { return engine::DataFolder::stateFile(std::string(ServiceSettings::kAnalyticsFile)); }
    std::vector<engine::Json> events() {
        std::vector<engine::Json> out;
        std::ifstream in(file());
        std::string line;
        // One event per line; a missing file gives an empty list, since the first read fails.
        while (std::getline(in, line))
            out.push_back(engine::Json::parse(line));
        return out;
    }
};

} // namespace

// Blanks are replaced one for one, neither trimmed nor merged: two leading blanks give two
// underscores. The quote and the backslash must survive the trip through JSON.
TEST_F(CustomAnalyticsTest, BlanksBecomeUnderscoresInTheLogAndInTheEventFile) {
    struct Case {
        const char* given;
        const char* sent;
    } cases[] = {{"Level_Selection_Screen", "Level_Selection_Screen"},
                 {"User Started 3", "User_Started_3"},
                 {"  Rated from Main Menu ", "__Rated_from_Main_Menu_"},
                 {"quote\" and \\ slash", "quote\"_and_\\_slash"}};
    engine::LogCapture cap;
    for (const auto& c : cases)
        CustomAnalytics::logDesignEvent(c.given);
    auto got = events();
    ASSERT_EQ(got.size(), std::size(cases));
    std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i]["name"], cases[i].sent);
        EXPECT_TRUE(std::regex_match(got[i]["time"].get<std::string>(), utc)) << got[i].dump();
        EXPECT_EQ(got[i].size(), 2u);
        // Matched by index, so another line logged during the capture would shift these and fail.
        EXPECT_EQ(cap.lines()[i], std::string("Analytics: ") + cases[i].sent);
    }
}

TEST_F(CustomAnalyticsTest, AFailureIsLoggedWithItsTextAndSwallowed) {
    // A directory at the file's path keeps it from being opened for writing, which forces the
    // failure.
    fs::create_directory(file());
    engine::LogCapture cap;
    EXPECT_NO_THROW(CustomAnalytics::logDesignEvent("User_Failed_4"));
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_TRUE(cap.lines()[0].starts_with("Analytics: Error in Analytics: "));
    EXPECT_NE(cap.lines()[0].find(file().string()), std::string::npos);
    EXPECT_FALSE(cap.contains("Analytics: User_Failed_4"));
}

// The log once sat among the saved layouts; its events move with it to the state folder.
TEST_F(CustomAnalyticsTest, AnOldLogInTheDataFolderMovesAndKeepsItsEvents) {
    const fs::path old = data / std::string(ServiceSettings::kAnalyticsFile);
    // The temporary stream closes at the end of this statement, so the old event is on disk before
    // the next call moves the file.
    std::ofstream(old) << R"({"name":"Level_Selection_Screen","time":"2026-01-01T00:00:00Z"})" << '\n';
    CustomAnalytics::logDesignEvent("User_Started_3");
    EXPECT_FALSE(fs::exists(old));
    auto got = events();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["name"], "Level_Selection_Screen");
    EXPECT_EQ(got[1]["name"], "User_Started_3");
}
