/*
 * Holds no state of its own: callers pass in the objects to change, and a null object is ignored
 * or gives an empty result. Panel cells are found by name, and their indicators and arrows are
 * then lit or turned to match the trains and switches.
 */
#include "builder/RunningMode.h"

#include "engine/render/Render.h"
#include "kit/Names.h"
#include "rail/RkTrainSoundController.h"
#include "rail/SmoothFollow.h"
#include "rail/SplineWalker.h"

namespace Ardent::RailKit::RunningMode {

std::optional<engine::Quat> arrowFor(SwitchState state, const std::string& type, const ArrowRotations& a) {
    // Which way each switch type points when set straight ahead or to the turn.
    static const char* const kTypes[] = {"0", "1", "2", "3"};
    // Each turn entry is the next ahead entry, wrapping at the end: type "1" points left when
    // straight and up when turned, type "3" right and then down. Types compare as whole strings,
    // so an empty one matches nothing and the caller leaves the arrow alone.
    const engine::Quat ahead[] = {a.down, a.left, a.up, a.right};
    const engine::Quat turn[] = {a.left, a.up, a.right, a.down};
    for (int i = 0; i < 4; ++i)
        if (type == kTypes[i]) return state == SwitchState::GoAhead ? ahead[i] : turn[i];
    return std::nullopt;
}

void setArrow(engine::GameObject* arrow, engine::Quat rotation) {
    if (!arrow) return;
    float len = glm::length(rotation);
    // A zero rotation has no direction, and dividing by its length would give invalid numbers.
    if (len <= 0.0f) return;
    arrow->transform().setRotation(rotation / len);
}

void applyFollowSettings(SmoothFollow* follow, engine::Vec4 s) {
    if (!follow) return;
    follow->distance = s.x;
    follow->height = s.y;
    follow->rotationDamping = s.z;
    follow->heightDamping = s.w;
}

void changeSpeed(engine::GameObject* locomotive, const std::string& buttonName) {
    if (!locomotive) return;
    auto* walker = locomotive->getComponent<SplineWalker>();
    if (!walker) return;
    auto* sound = locomotive->getComponent<RkTrainSoundController>();
    if (buttonName == kButtonSpeedDown) {
        // A step below zero is cut back to a stop: from 4 the result is -1, then 0, and the sound
        // goes off.
        if (walker->speed >= 0.0f) walker->speed -= kSpeedStep;
        if (walker->speed <= 0.0f) {
            walker->speed = 0.0f;
            if (sound) sound->setBackgroundSound(false);
        }
    } else if (buttonName == kButtonSpeedUp) {
        // A speed that is not a multiple of the step keeps its remainder: from 4 the steps are 9, 14 ... 59.
        if (walker->speed < kTopSpeed) walker->speed += kSpeedStep;
        // The first step from rest, to 5, does not turn the sound on; the second, to 10, does.
        if (walker->speed > kSpeedStep && sound) sound->setBackgroundSound(true);
    }
}

void showIndicator(engine::SpriteRenderer* indicator, bool followed) {
    if (!indicator) return;
    indicator->color = followed ? engine::Color{1, 0, 0, 1} : engine::Color{1, 0.92f, 0.016f, 1};
    if (auto shape = engine::Resources::load<engine::Sprite>(followed ? kIndicatorFollowedSprite
                                                                      : kIndicatorOtherSprite))
        indicator->sprite = shape;
}

engine::GameObject* cellAt(engine::GameObject* gridRoot, int n) {
    if (!gridRoot) return nullptr;
    // The closing bracket belongs to the name compared, so cell 1 is not mistaken for cell 12.
    std::string name = Names::kGridCellPrefix + std::to_string(n) + ")";
    for (engine::GameObject* c : gridRoot->transform().children())
        if (c->name() == name) return c;
    return nullptr;
}

void fillIndicatorLists(engine::GameObject* gridRoot, int count,
                        std::vector<engine::Ref<engine::SpriteRenderer>>& trains,
                        std::vector<engine::Ref<engine::SpriteRenderer>>& switches) {
    // Entries are appended, so both lists must come in empty for index i to mean cell i.
    for (int i = 0; i < count; ++i) {
        engine::GameObject* cell = cellAt(gridRoot, i);
        engine::GameObject* t = cell ? cell->transform().find(kTrainIndicator) : nullptr;
        engine::GameObject* s = cell ? cell->transform().find(kSwitchArrow) : nullptr;
        trains.emplace_back(t ? t->getComponent<engine::SpriteRenderer>() : nullptr);
        switches.emplace_back(s ? s->getComponent<engine::SpriteRenderer>() : nullptr);
    }
}

std::string spriteName(const engine::SpriteRenderer* r) {
    return r && r->sprite ? r->sprite->name : std::string();
}

} // namespace Ardent::RailKit::RunningMode
