#pragma once
// A gun level as a player meets it: the career fixture plus what the gun fights need - the level's gun,
// the player's gun mount, the shoot button pressed and released the way a finger does it, and driving up
// to a group's volume.
#include "career/CareerFixture.h"
#include "combat/ExplosionTruck.h"
#include "combat/LookatTarget.h"
#include "combat/raycastGun.h"
#include "combat/shootbutton.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

namespace combat_test {

class CombatTest : public career_test::CareerTest {
  protected:
    static constexpr const char* kShootButton = "GameplayCanvas/ShootButton";

    raycastGun* gun() {
        engine::GameObject* root = gsh()->totalLevels[static_cast<size_t>(gsh()->selectedLevel_Prefs)].get();
        return root ? root->getComponent<raycastGun>() : nullptr;
    }
    shootbutton* mount() { return gsh()->player ? gsh()->player->getComponent<shootbutton>() : nullptr; }
    engine::GameObject* groupObject(int group, const std::string& child) {
        return findAny("Level_" + std::to_string(gsh()->selectedLevel_Prefs) + "/Combat/Group" +
                       std::to_string(group) + "/" + child);
    }

    /// The centre of the shoot button on screen.
    engine::Vec2 buttonPoint() {
        engine::GameObject* b = find(kShootButton);
        EXPECT_NE(b, nullptr);
        if (!b) return {0, 0};
        return b->getComponent<engine::RectTransform>()->screenRect().center();
    }
    void press() {
        engine::Input::pushPointer(engine::PointerAction::Down, buttonPoint());
        frame();
    }
    void release() {
        engine::Input::pushPointer(engine::PointerAction::Up, buttonPoint());
        frame();
    }

    /// Drives at full throttle until the gun is out and the shoot button shows (or time runs out).
    void driveToFight(double limit = 120.0) {
        hud()->setSliderValue(1.0f);
        engine::Engine& e = engine::Engine::get();
        const double until = e.time() + limit;
        while (!shown(kShootButton) && e.time() < until)
            frame();
        ASSERT_TRUE(shown(kShootButton)) << "the gun never came out";
    }

    /// Frames held on the button until the current target changes (or `limit` frames).
    int holdUntilTargetFalls(int limit = 400) {
        engine::GameObject* before = gun()->currentTarget();
        press();
        int frames = 1;
        while (gun()->currentTarget() == before && frames < limit) {
            frame();
            ++frames;
        }
        return frames;
    }
};

} // namespace combat_test
