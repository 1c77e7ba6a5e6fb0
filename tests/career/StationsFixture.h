#pragma once
// The gameplay scene driven up to its stops and end zones: the level's own markers are found by their
// tags, the train is driven at full throttle to a little before one and then held at a chosen speed.
#include "CareerFixture.h"
#include "career/LevelCompleteCall_Handler.h"
#include "career/PickUp_SecondStage.h"
#include "career/WrongPath_FailEvent_Handler.h"
#include "menus/MyStoreHandler.h"

#include <cmath>
#include <glm/glm.hpp>

namespace career_test {

class StationsTest : public CareerTest {
  protected:
    engine::GameObject* levelRootObject() { return gsh()->totalLevels[static_cast<size_t>(level())].get(); }
    int level() { return gsh()->selectedLevel_Prefs; }
    LevelCompleteCall_Handler* vehicleHandler() {
        return gsh()->player->getComponent<LevelCompleteCall_Handler>();
    }
    PickUp_SecondStage* pickUp() { return gsh()->getComponent<PickUp_SecondStage>(); }
    MyStoreHandler* wallet() { return MyStoreHandler::myStoreInstance.get(); }

    static bool under(engine::GameObject* g, engine::GameObject* root) {
        for (engine::Transform* t = &g->transform(); t; t = t->parent())
            if (t->gameObject() == root) return true;
        return false;
    }
    /// The level's objects with a tag, in hierarchy order.
    std::vector<engine::GameObject*> tagged(const char* tag) {
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* g : engine::GameObject::findGameObjectsWithTag(tag))
            if (under(g, levelRootObject())) out.push_back(g);
        return out;
    }
    engine::GameObject* endZone() {
        auto all = tagged(LevelCompleteCall_Handler::kTagEndZone);
        return all.empty() ? nullptr : all.front();
    }
    engine::GameObject* stopMarker(size_t k = 0) {
        auto all = tagged(LevelCompleteCall_Handler::kTagStop);
        return k < all.size() ? all[k] : nullptr;
    }

    engine::Vec3 nose() {
        const engine::Transform& t = gsh()->player->transform();
        return t.position() + t.forward() * 5.0f;
    }
    /// Distance from the locomotive's nose to the start of a zone (its near end), measured along the zone.
    float toZoneStart(engine::GameObject* zone) {
        const engine::Transform& z = zone->transform();
        return glm::dot(z.position() - nose(), z.forward()) - z.lossyScale().z / 2;
    }
    /// True while the nose is on the zone's line (its straight), whether before, in or past it.
    bool onZoneLine(engine::GameObject* zone) {
        const engine::Transform& z = zone->transform();
        return std::fabs(glm::dot(nose() - z.position(), z.right())) < 2.0f &&
               glm::dot(gsh()->player->transform().forward(), z.forward()) > 0.99f;
    }

    /// Holds the train at a steady speed: the throttle, the speed fraction and the walker agree on it.
    void cruise(float speed) {
        const float fraction = speed / gsh()->train_MaxSpeed;
        hud()->setSliderValue(fraction);
        hud()->slidingVal2 = fraction;
        walker()->speed = gsh()->train_MaxSpeed * fraction;
    }

    /// Full throttle until the locomotive's nose is `metres` before the zone's start, then `speed`.
    void approach(engine::GameObject* zone, float metres, float speed) {
        ASSERT_NE(zone, nullptr);
        hud()->setSliderValue(1.0f);
        const double until = engine::Engine::get().time() + 400.0;
        auto near = [&] {
            return onZoneLine(zone) && toZoneStart(zone) <= metres && toZoneStart(zone) > 0.0f;
        };
        while (!near() && engine::Engine::get().time() < until)
            driveFrame(); // fighting through a gun level's targets on the way
        ASSERT_TRUE(near()) << "the train never came near the zone";
        cruise(speed);
    }

    /// Runs frames while the train holds `speed` until its nose is `metres` past the zone's start.
    void rollInto(engine::GameObject* zone, float metres, float speed) {
        const double until = engine::Engine::get().time() + 400.0;
        while (toZoneStart(zone) > -metres && engine::Engine::get().time() < until) {
            cruise(speed);
            frame();
        }
    }
};

} // namespace career_test
