/*
 * Checks which addresses Application agrees to open, how graphics settings are rounded and passed
 * on, and how the desktop backend launches xdg-open. The first group installs a recording backend,
 * so calls made through the static Application can be counted without a browser or a device. The
 * desktop group drives DesktopApplication against a shell script placed first in PATH and reads
 * back what that script wrote. The backend, the graphics settings and PATH are shared by the whole
 * process, so the fixtures undo their changes and the graphics tests end by setting fixed values.
 */
#include "engine/platform/Application.h"
#include "engine/Log.h"
#include "engine/render/Screen.h"
#include "platform/DesktopApplication.h"
#include "platform/ProcessSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using engine::Application;

// Ownership of the backend passes to Application, so the records are kept outside it. Both
// pointers refer to members of the fixture, which must outlive the backend.
struct RecordingBackend : engine::ApplicationBackend {
    std::vector<std::string>* opened;
    int* vibrations;
    RecordingBackend(std::vector<std::string>* o, int* v) : opened(o), vibrations(v) {}
    // Reports success for whatever it is given, so a false from Application::openURL can only come
    // from the address check made before the backend is reached.
    bool openURL(const std::string& url) override {
        opened->push_back(url);
        return true;
    }
    void vibrate() override { ++*vibrations; }
};

class ApplicationCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        Application::setBackend(std::make_unique<RecordingBackend>(&opened, &vibrations));
    }
    // TearDown runs before the fixture's members are destroyed, so Application is reset while the
    // pointers inside the backend are still valid.
    void TearDown() override { Application::reset(); }
    std::vector<std::string> opened;
    int vibrations = 0;
};

// Accepted rows have http or https in either letter case and a host after the slashes. Refused
// rows cover other schemes, an empty host, a leading dash or space, and a space or newline further
// in.
TEST_F(ApplicationCalls, OpensOnlyHttpAndHttpsAddressesAndLogsEachRefusal) {
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://play.example.com/store/apps/details?id=switchyard", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/Path", true},
        {"https://example.com/?q=$(touch${IFS}x);echo", true}, // no shell sees it, so it is only text
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/file", false},
        {"market://details?id=switchyard", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"http//example.com", false},
        {"", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"-https://example.com", false},
        {"  https://example.com", false},
    };
    for (const Case& c : cases) {
        // The list lives as long as the fixture, so without this the size check of 1 would also
        // count addresses from earlier rows. The log capture is new for each row and spans both
        // calls below, so a refused address may give one line in total: isWebAddress has to stay
        // silent.
        opened.clear();
        engine::LogCapture cap;
        EXPECT_EQ(Application::isWebAddress(c.url), c.opens) << c.url;
        EXPECT_EQ(Application::openURL(c.url), c.opens) << c.url;
        if (c.opens) {
            // Fatal on purpose: reading opened[0] from an empty list would be undefined behaviour.
            ASSERT_EQ(opened.size(), 1u) << c.url;
            EXPECT_EQ(opened[0], c.url);
            EXPECT_TRUE(cap.lines().empty());
        } else {
            EXPECT_TRUE(opened.empty()) << c.url;
            ASSERT_EQ(cap.lines().size(), 1u) << c.url;
            EXPECT_TRUE(cap.contains("Application: refused to open")) << cap.lines()[0];
        }
    }
}

TEST_F(ApplicationCalls, VibrationGoesToTheDevice) {
    Application::vibrate();
    Application::vibrate();
    EXPECT_EQ(vibrations, 2);
}

TEST(ApplicationHeadless, DeviceCallsAreLogLines) {
    // Brings back the default handling, in which openURL succeeds and each device call leaves one
    // log line.
    Application::reset();
    engine::LogCapture cap;
    EXPECT_TRUE(Application::openURL("https://example.com/more-games"));
    Application::vibrate();
    EXPECT_TRUE(cap.contains("Application: open https://example.com/more-games"));
    EXPECT_TRUE(cap.contains("Application: vibrate"));
    EXPECT_EQ(cap.lines().size(), 2u);
}

TEST(ApplicationGraphics, AntiAliasingSettingsBecomeRealMultisampleCounts) {
    struct Case {
        // Requests go up to the next of 2, 4 or 8 samples: 3 becomes 4, 5 becomes 8, and 16 is
        // held at 8. Zero and below mean off.
        int asked, samples;
    } cases[] = {{-3, 0}, {0, 0}, {1, 2}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {16, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(Application::multisampleCount(c.asked), c.samples) << c.asked;
        Application::setAntiAliasing(c.asked);
        // The menu's "high" asks for 1 and must get anti-aliasing, not lose it to rounding.
        EXPECT_EQ(Application::antiAliasing(), c.samples) << c.asked;
        // The engine's own setting must hold the rounded count, not the number asked for: after
        // asking for 5, both places read 8.
        EXPECT_EQ(engine::QualitySettings::antiAliasing(), c.samples) << c.asked;
    }
    // The last row left 8 samples in the shared settings, so they are switched off again for the
    // tests that follow.
    Application::setAntiAliasing(0);
}

TEST(ApplicationGraphics, QualityAndVerticalSyncAreTheEnginesSettings) {
    Application::setQualityLevel(5, false);
    Application::setVSyncCount(0);
    EXPECT_EQ(engine::QualitySettings::level(), 5);
    EXPECT_EQ(Application::qualityLevel(), 5);
    EXPECT_EQ(engine::QualitySettings::vSyncCount(), 0);
    EXPECT_EQ(Application::vSyncCount(), 0);
    Application::setVSyncCount(1);
    Application::setQualityLevel(2);
}

// Puts a stand-in xdg-open first in PATH for the test's length.
class DesktopBrowser : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        std::filesystem::create_directories(dir_ / "bin");
        // The first match in PATH wins, so the script here hides an installed xdg-open. The old
        // entries stay behind it because the script itself needs dirname and touch.
        setenv("PATH", ((dir_ / "bin").string() + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }
    void fakeXdgOpen(const std::string& body) {
        auto file = dir_ / "bin" / "xdg-open";
        platform_test::writeFile(file, "#!/bin/sh\n" + body);
        // writeFile creates an ordinary file, and without the execute bit the script could not be
        // started.
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
    // The browser is started, not waited for: its record shows up shortly after.
    std::string waitForFile(const std::filesystem::path& p) {
        // Waits for "done" and not for p, because the script's redirection creates "args" before
        // its text is complete, while "done" is touched last. After 500 waits of 10 ms, about five
        // seconds, it reads whatever is there; a missing file gives empty text.
        for (int i = 0; i < 500 && !std::filesystem::exists(dir_ / "done"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return platform_test::readFile(p);
    }
    platform_test::ScratchDir dir_;
    std::string oldPath_;
};

TEST_F(DesktopBrowser, StartsXdgOpenWithTheAddressAsOneUntouchedArgument) {
    // The script moves to the folder above its own, which is the scratch folder, then writes the
    // number of arguments and each argument on a line of its own.
    fakeXdgOpen("cd \"$(dirname \"$0\")/..\"\nprintf '%s\\n' \"$#\" \"$@\" > args\ntouch done\n");
    platform::DesktopApplication app;
    // A shell on the way would expand, split or unquote this text, which would change the count or
    // the address recorded in "args".
    const std::string url = "https://example.com/?q=$(touch pwned);echo&x='1'";
    engine::LogCapture cap;
    EXPECT_TRUE(app.openURL(url));
    EXPECT_EQ(waitForFile(dir_ / "args"), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));
    EXPECT_TRUE(cap.contains("Application: opening " + url + " in the browser"));
}

TEST_F(DesktopBrowser, ReportsAMissingXdgOpenWithOneLogLine) {
    // PATH is now the empty folder alone, so an installed xdg-open cannot be found either.
    // TearDown puts the old value back.
    setenv("PATH", (dir_ / "bin").c_str(), 1); // nothing in it
    platform::DesktopApplication app;
    engine::LogCapture cap;
    EXPECT_FALSE(app.openURL("https://example.com"));
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_TRUE(cap.contains("xdg-open could not be started"));
}

TEST(DesktopDevice, VibrationIsALogLine) {
    platform::DesktopApplication app;
    engine::LogCapture cap;
    app.vibrate();
    EXPECT_EQ(cap.count("Application: vibrate"), 1);
}

} // namespace
