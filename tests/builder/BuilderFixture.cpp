/*
 * Drives a whole scene from a test without a window loop: scripts feed input to the engine, and
 * frames of fixed length are run until the script or a condition is done. Set-up gives the test a
 * fresh engine and data folder, then a scene must be loaded before the helpers that look up cells
 * or the controller are of use. Those helpers read the live scene each time, so they stay valid
 * when a save or load restarts it.
 */
#include "BuilderFixture.h"

#include "engine/script/ScriptRunner.h"
#include "kit/RkOnCreateBaseController.h"
#include "storage/CommonStaticData.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace buildertest {

namespace fs = std::filesystem;

void BuilderTest::SetUp() {
    engine::Engine::get().reset();
    engine::Resources::clearCache();
    // Resource roots outlast a test within the process, so they are cleared before the root is
    // added again.
    engine::Resources::clearExtraRoots();
    engine::Resources::addRoot(fs::path(SWITCHYARD_TEST_DIR) / "builder" / "resources");
    // The process id keeps test programs running side by side apart, and the counter does so for
    // tests within one process.
    static int counter = 0;
    data = fs::temp_directory_path() /
           ("sy_builder_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(data);
    engine::DataFolder::set(data);
    engine::setLogQuiet(true);
}

void BuilderTest::TearDown() {
    engine::Engine::get().reset();
    engine::Resources::clearCache();
    engine::setLogQuiet(false);
    // With an error code the removal does not throw, so a folder that cannot be deleted does not
    // fail a finished test.
    std::error_code ec;
    fs::remove_all(data, ec);
}

void BuilderTest::load(const std::string& scene) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(engine::Engine::get().loadSceneNow(scene)) << scene;
    engine::Engine::get().frame(kFrame);
}

void BuilderTest::play(const std::string& script, double maxSeconds) {
    engine::ScriptRunner r;
    r.loadText(script, "test script");
    engine::LogCapture cap;
    double until = engine::Engine::get().unscaledTime() + maxSeconds;
    while (true) {
        // Polling comes before the frame, so input given by the script is seen by the frame that
        // follows. The function returns once the script is finished, without an extra frame;
        // scripts that need time for an effect end in a frames or wait line.
        r.poll();
        if (r.failed()) {
            std::string why;
            // Of the captured log lines that begin with "Script ", the last one becomes the
            // failure text.
            for (const auto& l : cap.lines())
                if (l.rfind("Script ", 0) == 0) why = l;
            FAIL() << why;
        }
        if (r.finished()) return;
        if (engine::Engine::get().unscaledTime() > until) FAIL() << "script did not finish in time";
        engine::Engine::get().frame(kFrame);
    }
}

bool BuilderTest::runUntil(const std::function<bool()>& pred, double maxSeconds) {
    double until = engine::Engine::get().unscaledTime() + maxSeconds;
    // The condition is tested before the first frame and again before the time limit, so one that
    // already holds costs no frame.
    while (!pred()) {
        if (engine::Engine::get().unscaledTime() > until) return false;
        engine::Engine::get().frame(kFrame);
    }
    return true;
}

void BuilderTest::run(double seconds) {
    engine::Engine::get().runFor(seconds, kFrame);
}

// A part {17, "railStraightH"} becomes two lines: a send that selects TrackPart_railStraightH and
// a click on base(17).
std::string BuilderTest::layOut(const std::vector<Part>& parts) {
    std::ostringstream s;
    for (const Part& p : parts) {
        // The palette scrolls; a message from the item stands in for scrolling to it.
        s << "send GameController gotClickOnTrackPartSelection @" << kPalette << "TrackPart_" << p.name
          << "\n";
        s << "click baseStationController/base(" << p.cell << ")\n";
    }
    return s.str();
}

void BuilderTest::buildAndRun(const std::vector<Part>& parts) {
    play(layOut(parts) + std::string("click ") + kCanvas + "ButtonCreateTrack\n");
    ASSERT_TRUE(runUntil(
        [&] { return controller()->railGameMode == RkTrainGameController::RailGameMode::Running; }, 10.0));
    // The panels under the controller finish sliding shut.
    run(0.5);
}

RkTrainGameController* BuilderTest::controller() const {
    return GameObject::findObjectOfType<RkTrainGameController>();
}

GameObject* BuilderTest::cell(int i) {
    GameObject* root = GameObject::find("baseStationController");
    return root ? root->transform().find("base(" + std::to_string(i) + ")") : nullptr;
}

std::string BuilderTest::cellPart(int i) {
    GameObject* c = cell(i);
    auto* r = c ? c->getComponent<engine::SpriteRenderer>() : nullptr;
    return r && r->sprite ? r->sprite->name : std::string();
}

// Returns false also when the cell or its controller is not found, so a false result alone does
// not prove that a part was laid.
bool BuilderTest::cellEmpty(int i) {
    GameObject* c = cell(i);
    auto* b = c ? c->getComponent<Ardent::RailKit::RkOnCreateBaseController>() : nullptr;
    return b && b->isEmpty;
}

void BuilderTest::writeLayout(const std::string& fileName, const std::vector<std::string>& lines) const {
    Ardent::RailKit::CommonStaticData::saveStringList(lines, fileName);
}

std::vector<std::string> BuilderTest::readLines(const std::string& fileName) const {
    return Ardent::RailKit::CommonStaticData::getStringList(fileName);
}

engine::Vec2 BuilderTest::arrowDirection(int cellIndex) {
    GameObject* arrow = cell(cellIndex)->transform().find("New Sprite (1)");
    Vec3 up = arrow->transform().rotation() * Vec3(0, 1, 0);
    // Rounding removes the small errors of the rotation, so the result can be compared exactly
    // with an axis such as (1, 0).
    return {std::round(up.x), std::round(up.y)};
}

int BuilderTest::litIndicator() const {
    int found = -1;
    const auto& list = controller()->listOfTrainIndicatorOnStationPanel;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->enabled()) {
            // A second lit indicator ends the search with -2, so a test for one index also fails
            // when several are lit.
            if (found != -1) return -2;
            found = static_cast<int>(i);
        }
    return found;
}

GameObject* BuilderTest::findAny(const std::string& name) {
    GameObject* found = nullptr;
    engine::Engine::get().forEachRoot([&](GameObject* root) {
        root->visit([&](GameObject* g) {
            if (!found && g->name() == name) found = g;
        });
    });
    return found;
}

} // namespace buildertest
