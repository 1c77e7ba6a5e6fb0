#pragma once
// The main menu scene as a player meets it: a fresh data folder, the ad stand-in connected, scripted
// clicks and keys, and restarts in the same data folder.
#include "MenusFixture.h"
#include "app/ServiceHooks.h"
#include "engine/platform/Application.h"
#include "engine/render/Screen.h"
#include "engine/script/ScriptRunner.h"
#include "engine/ui/UI.h"
#include "menus/Menus_Script_Handler.h"
#include "menus/MyStoreHandler.h"
#include "menus/TrainSelectionScript.h"
#include "services/AdsUtility.h"

namespace menus_test {

inline constexpr const char* kCanvas = "MainMenuCanvas/";

class MainMenuTest : public MenusTest {
  protected:
    void SetUp() override {
        MenusTest::SetUp();
        AdsUtility::reset();
        connectMenusToServices();
        engine::Application::reset();
        engine::Application::setQualityLevel(2);
        engine::Application::setAntiAliasing(0);
        engine::Application::setVSyncCount(1);
        engine::setLogQuiet(true);
    }
    void TearDown() override {
        engine::Engine::get().headless = true;
        AdsUtility::reset();
        engine::setLogQuiet(false);
        MenusTest::TearDown();
    }

    /// Opens the main menu and lets it settle past its loading screen.
    void openMenu() {
        ASSERT_TRUE(engine::Engine::get().loadSceneNow("MainMenu"));
        runFor(2.5);
    }
    /// A new run of the game in the same data folder.
    void restart() {
        engine::Engine::get().reset();
        engine::KeyValueStore::instance().close();
        engine::KeyValueStore::instance().open(engine::KeyValueStore::defaultFile());
        AdsUtility::reset();
        openMenu();
    }
    /// Plays script lines; a line that cannot be carried out fails the test.
    void play(const std::string& script, double maxSeconds = 30) {
        engine::ScriptRunner r;
        r.loadText(script, "test script");
        engine::LogCapture log;
        double until = engine::Engine::get().unscaledTime() + maxSeconds;
        while (true) {
            r.poll();
            if (r.failed()) {
                std::string why;
                for (const auto& l : log.lines())
                    if (l.rfind("Script ", 0) == 0) why = l;
                FAIL() << why << "\n" << script;
            }
            if (r.finished()) return;
            ASSERT_LT(engine::Engine::get().unscaledTime(), until) << "script did not finish: " << script;
            frame();
        }
    }
    void click(const std::string& path) { play("click " + std::string(kCanvas) + path + "\nframes 2\n"); }
    void key(const std::string& name) { play("key down " + name + "\nkey up " + name + "\nframes 2\n"); }

    /// A UI object by its path under the canvas, hidden ones included.
    engine::GameObject* ui(const std::string& path) {
        engine::GameObject* canvas = engine::GameObject::find("MainMenuCanvas");
        return canvas ? canvas->transform().find(path) : nullptr;
    }
    bool showing(const std::string& path) {
        engine::GameObject* go = ui(path);
        return go && go->activeInHierarchy();
    }
    std::string textOf(const std::string& path) {
        engine::GameObject* go = ui(path);
        return go && go->getComponent<engine::Text>() ? go->getComponent<engine::Text>()->text
                                                      : "<no text " + path + ">";
    }
    engine::Button* button(const std::string& path) {
        engine::GameObject* go = ui(path);
        EXPECT_NE(go, nullptr) << path;
        return go ? go->getComponent<engine::Button>() : nullptr;
    }

    int storedInt(const char* k, int def = -1) { return engine::KeyValueStore::instance().getInt(k, def); }
    bool stored(const char* k) { return engine::KeyValueStore::instance().hasKey(k); }
    void setInt(const char* k, int v) { engine::KeyValueStore::instance().setInt(k, v); }
    void setString(const char* k, const char* v) { engine::KeyValueStore::instance().setString(k, v); }

    Menus_Script_Handler* menu() { return Menus_Script_Handler::msh.get(); }
    MyStoreHandler* wallet() { return MyStoreHandler::myStoreInstance.get(); }
    /// The showroom's controller, shown or not.
    TrainSelectionScript* showroom() {
        return menu() && menu()->TrainSelectionstuff.size() > 1 && menu()->TrainSelectionstuff[1]
                   ? menu()->TrainSelectionstuff[1]->getComponent<TrainSelectionScript>()
                   : nullptr;
    }

    /// The main screen, the showroom, the levels, the store or a dialog: what the player sees in front.
    std::string screen() { return menu()->openScreen(); }

    /// Makes a rewarded video ready, asks for it with a click and watches it to its end.
    void watchVideoFrom(const std::string& buttonPath) {
        if (!AdsUtility::state().initialized) AdsUtility::initialize(true);
        runFor(2.5);
        ASSERT_TRUE(AdsUtility::state().rewardedReady);
        click(buttonPath);
        ASSERT_TRUE(AdsUtility::state().rewardedShowing);
        runFor(5.5);
        ASSERT_FALSE(AdsUtility::state().rewardedShowing);
    }
};

} // namespace menus_test
