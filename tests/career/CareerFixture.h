#pragma once
// The gameplay scene as a player meets it: a scratch data folder with its own store, the chosen level and
// locomotive stored the way the menu stores them, a fixed seed, and helpers that press what a player
// presses and let game time run.
#include "career/Gameplay_Script_Handler.h"
#include "career/HUD.h"
#include "career/TimeScript.h"
#include "career/TurningSlider_Access.h"
#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/input/Gamepad.h"
#include "engine/platform/Application.h"
#include "engine/ui/UI.h"
#include "kit/ProgressKeys.h"
#include "rail/SplineWalker.h"
#include "services/AdsUtility.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace career_test {

namespace fs = std::filesystem;

class CareerTest : public ::testing::Test {
  protected:
    fs::path data;
    bool fighting_ = false;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sy-career-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        data = pattern;
        engine::setLogQuiet(true);
        engine::DataFolder::set(data);
        engine::KeyValueStore::instance().open(data / "store.sqlite");
        engine::Engine::get().reset();
        engine::Engine::get().setBuildList({});
        engine::Resources::clearCache();
        engine::Random::seed(1234);
        engine::Gamepad::reset();
        engine::Application::reset();
        AdsUtility::reset();
    }
    void TearDown() override {
        engine::Engine::get().headless = true;
        engine::Engine::get().reset();
        engine::Engine::get().setBuildList({});
        engine::KeyValueStore::instance().close();
        engine::Gamepad::reset();
        engine::Application::reset();
        engine::setLogQuiet(false);
        std::error_code ec;
        fs::remove_all(data, ec);
    }

    /// Loads the gameplay scene for a level and locomotive, as the menu does.
    void play(int level, int train = 0) {
        ProgressKeys::Selected_level.set(level);
        ProgressKeys::Selected_Train.set(train);
        ASSERT_TRUE(engine::Engine::get().loadSceneNow("Level1"));
        ASSERT_NE(gsh(), nullptr);
    }
    void frame() { engine::Engine::get().frame(1.0 / 60.0); }
    /// Runs whole frames until `s` seconds of game time have passed, or (game time frozen) s + 1 seconds
    /// of real time.
    void wait(double s) {
        engine::Engine& e = engine::Engine::get();
        const double until = e.time() + s - 1e-9;
        const double realLimit = e.unscaledTime() + s + 1.0;
        while (e.time() < until && e.unscaledTime() < realLimit)
            frame();
    }

    Gameplay_Script_Handler* gsh() { return Gameplay_Script_Handler::gsh.get(); }
    HUD* hud() { return gsh()->_hud.get(); }
    TimeScript* timer() { return gsh()->timer(); }
    Ardent::RailKit::SplineWalker* walker() {
        engine::GameObject* p = gsh()->player.get();
        return p ? p->getComponent<Ardent::RailKit::SplineWalker>() : nullptr;
    }
    engine::GameObject* find(const std::string& path) { return engine::GameObject::find(path); }
    bool shown(const std::string& path) {
        engine::GameObject* g = find(path);
        return g && g->activeInHierarchy();
    }
    /// An object by its path from a scene root, inactive ones too.
    engine::GameObject* findAny(const std::string& path) {
        const size_t slash = path.find('/');
        const std::string root = path.substr(0, slash);
        for (engine::GameObject* r : engine::Engine::get().activeScene().roots())
            if (r->name() == root)
                return slash == std::string::npos ? r : r->transform().find(path.substr(slash + 1));
        return nullptr;
    }
    std::string textOf(const std::string& path) {
        engine::GameObject* g = findAny(path);
        auto* t = g ? g->getComponent<engine::Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    void click(const std::string& path) {
        engine::GameObject* g = find(path);
        ASSERT_NE(g, nullptr) << path;
        auto* b = g->getComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        b->press();
    }
    void key(engine::Key k, bool down) {
        engine::Input::pushKey(k, down);
        frame();
    }
    void tap(engine::Key k) {
        key(k, true);
        key(k, false);
    }

    /// Holds the steering bar the way a fork just ahead is served (released elsewhere), as a driver keeping
    /// to the level's route does.
    void steerAtForks() {
        if (!gsh()->player || !hud()) return;
        float steer = 0.5f;
        const engine::Vec3 p = gsh()->player->transform().position();
        for (const char* tag : {TurningSlider_Access::kTagTurnRight, TurningSlider_Access::kTagTurnLeft})
            for (engine::GameObject* f : engine::GameObject::findGameObjectsWithTag(tag))
                if (glm::distance(f->transform().position(), p) < 30.0f)
                    steer = f->compareTag(TurningSlider_Access::kTagTurnRight) ? 1.0f : 0.0f;
        hud()->setSteeringValue(steer);
    }

    /// One frame of a driver with the throttle wide open who, in a gun level, holds fire from the moment the
    /// gun's button shows and opens the throttle again when the controls come back.
    void driveFrame() {
        steerAtForks();
        frame();
        const bool fight = shown("GameplayCanvas/ShootButton");
        if (fight && !fighting_) gsh()->ShootPressed();
        fighting_ = fight;
        if (shown("GameplayCanvas/gp_3")) hud()->setSliderValue(1.0f);
    }

    /// Runs frames until the count-down has just ticked (its value changed), so the next tick is 1 s away.
    void syncTick() {
        const float v = timer()->TimerVal;
        for (int i = 0; i < 200 && timer()->TimerVal == v; ++i)
            frame();
        ASSERT_NE(timer()->TimerVal, v) << "the count-down does not run";
    }

    /// From the scene start of a train level to the controls: the loading screen, the objective, and the
    /// doors opened and closed at the first station.
    void boardAndClose() {
        wait(4.05);
        ASSERT_TRUE(gsh()->objective_dailoug->activeSelf());
        click("DialogsCanvas/ObjectiveDialog/Box/ButtonOk");
        // The opening animation shows the door button at its end.
        wait(2.1);
        ASSERT_TRUE(shown("GameplayCanvas/ButtonOpenDoor"));
        gsh()->openDoor();
        const float d = Gameplay_Script_Handler::doorWait(gsh()->selectedLevel_Prefs);
        wait(2 * d + 0.05);
        ASSERT_TRUE(shown("GameplayCanvas/ButtonOpenDoor"));
        gsh()->openDoor();
        wait(1.05);
        ASSERT_TRUE(shown("GameplayCanvas/gp_3"));
    }
};

} // namespace career_test
