#include "career/HUD.h"

#include "career/Gameplay_Script_Handler.h"
#include "engine/audio/Audio.h"
#include "engine/ui/UI.h"
#include "kit/ProgressKeys.h"
#include "menus/SoundManager_Script.h"
#include "rail/SplineWalker.h"

#include <algorithm>

using Ardent::RailKit::SplineWalker;

namespace {
SoundManager_Script* sound() {
    return SoundManager_Script::_instance.get();
}
Gameplay_Script_Handler* level() {
    return Gameplay_Script_Handler::gsh.get();
}
} // namespace

engine::RangeControl* HUD::slider() const {
    engine::GameObject* g = accel_Slider.get();
    return g ? g->getComponent<engine::RangeControl>() : nullptr;
}

engine::RangeControl* HUD::steering() const {
    engine::GameObject* g = leftRight_scroll.get();
    return g ? g->getComponent<engine::RangeControl>() : nullptr;
}

float HUD::sliderValue() const {
    engine::RangeControl* s = slider();
    return s ? s->value() : 0.0f;
}

void HUD::setSliderValue(float v) {
    if (engine::RangeControl* s = slider()) s->setValue(v);
}

float HUD::steeringValue() const {
    engine::RangeControl* s = steering();
    return s ? s->value() : 0.5f;
}

void HUD::setSteeringValue(float v) {
    if (engine::RangeControl* s = steering()) s->setValue(v);
}

SplineWalker* HUD::walker() const {
    engine::GameObject* p = player.get();
    return p ? p->getComponent<SplineWalker>() : nullptr;
}

void HUD::Start() {
    StartCoroutine(findPlayer());
    selectedLevel_Prefs = ProgressKeys::Selected_level.get();
}

engine::Routine HUD::findPlayer() {
    co_await engine::seconds(kFinderDelay);
    if (Gameplay_Script_Handler* g = level()) player = g->player;
    StartCoroutine(delayedSound_Increase());
}

engine::Routine HUD::delayedSound_Increase() {
    // Each run starts the next; a loop is the same chain without a new routine per tick.
    while (true) {
        co_await engine::seconds(delayTimeForSpeed);
        tickOnce();
    }
}

void HUD::tickOnce() {
    ++ticks_;
    // Single precision on purpose: twenty steps from 2 leave 1.0000010, still above 1, so the wait
    // ends at 0.95 rather than 1.
    if (delayTimeForSpeed > minDelayLimit) delayTimeForSpeed -= kTickShortening;

    const float v = sliderValue();
    if (slidingVal2 <= 0.0f && v == 0.0f)
        applyBrakesDown = true;
    else if (v != 0.0f)
        applyBrakesDown = false;

    if (applyBrakesDown) {
        if (slidingVal2 > 0.0f) slidingVal2 -= slidingIncreaingDecresingFactorForBreak;
    } else if (slidingVal2 < v) {
        slidingVal2 += slidingIncreaingDecresingFactor;
    } else if (slidingVal2 > v) {
        slidingVal2 -= slidingIncreaingDecresingFactor * 10.0f * engine::Time::fixedDeltaTime();
    } else {
        slidingVal2 = v;
    }

    if (!Gameplay_Script_Handler::isTrainLevel(selectedLevel_Prefs)) return;
    Gameplay_Script_Handler* g = level();
    SplineWalker* w = walker();
    if (!g || !w) return;
    if (auto* a = player->getComponent<engine::AudioSource>(); a && g->train_MaxSpeed != 0.0f)
        a->volume = std::clamp(w->speed / g->train_MaxSpeed, 0.0f, kEngineVolumeCap);
    w->speed = g->train_MaxSpeed * slidingVal2;
}

void HUD::FixedUpdate() {
    if (!Gameplay_Script_Handler::isTrainLevel(selectedLevel_Prefs)) return;
    Gameplay_Script_Handler* g = level();
    engine::GameObject* s = accel_Slider.get();
    if (g && s && s->activeInHierarchy() && !g->trainStarted && sliderValue() > 0.0f) {
        g->trainStarted = true;
        StartCoroutine(hornAfterStart());
    }
    if (applyBrakesDown)
        if (SplineWalker* w = walker(); w && w->speed < 0.0f) w->speed = 0.0f;
}

engine::Routine HUD::hornAfterStart() {
    co_await engine::seconds(kHornDelay);
    if (Gameplay_Script_Handler* g = level()) g->playHorn_Sound();
}

void HUD::applyBrakes_Down() {
    if (SoundManager_Script* s = sound())
        if (engine::AudioSource* fx = s->channel(SoundManager_Script::kEffectsChannel);
            fx && !fx->isPlaying())
            s->otherSfx_Sounds(s->trainBrake, true, kBrakeVolume);
    setSliderValue(0.0f);
    // Each press while the train still moves brakes harder.
    if (SplineWalker* w = walker(); w && w->speed > 0.0f)
        slidingIncreaingDecresingFactorForBreak += kBrakeStepPerPress;
    applyBrakesDown = true;
}

void HUD::applyBrakes_Up() {
    if (SoundManager_Script* s = sound()) {
        if (engine::AudioSource* fx = s->channel(SoundManager_Script::kEffectsChannel)) fx->Stop();
        s->otherSfx_Sounds(nullptr, false);
    }
    applyBrakesDown = false;
    if (Gameplay_Script_Handler* g = level()) slidingIncreaingDecresingFactorForBreak = g->breakingFactor;
}

void HUD::MakeSpeedZero() {
    setSliderValue(0.0f);
}

void HUD::scrollBar_Up() {
    setSteeringValue(0.5f);
}

void HUD::declare(engine::TypeBuilder<HUD>& t) {
    t.field("accel_Slider", &HUD::accel_Slider)
        .field("leftRight_scroll", &HUD::leftRight_scroll)
        .field("player", &HUD::player)
        .field("applyBrakesDown", &HUD::applyBrakesDown)
        .field("selectedLevel_Prefs", &HUD::selectedLevel_Prefs)
        .field("delayTimeForSpeed", &HUD::delayTimeForSpeed)
        .field("minDelayLimit", &HUD::minDelayLimit)
        .field("slidingVal2", &HUD::slidingVal2)
        .field("slidingIncreaingDecresingFactor", &HUD::slidingIncreaingDecresingFactor)
        .field("slidingIncreaingDecresingFactorForBreak", &HUD::slidingIncreaingDecresingFactorForBreak)
        .field("ticks", &HUD::ticks_);
    t.handler("applyBrakes_Down", &HUD::applyBrakes_Down)
        .handler("applyBrakes_Up", &HUD::applyBrakes_Up)
        .handler("MakeSpeedZero", &HUD::MakeSpeedZero)
        .handler("scrollBar_Up", &HUD::scrollBar_Up);
}

SY_COMPONENT(HUD);
