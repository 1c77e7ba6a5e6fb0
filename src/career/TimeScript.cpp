/*
 * Counts a level's time down in a coroutine started on enable, while Update watches for zero and
 * reports the failure to the controller on the same object. Stop freezes the value without ending
 * the coroutine, so clearing it resumes the count.
 */
#include "career/TimeScript.h"

#include "career/Gameplay_Script_Handler.h"
#include "career/NumberText.h"
#include "engine/anim/Animation.h"
#include "engine/ui/Text.h"

#include <cmath>

void TimeScript::Start() {
    if (engine::Text* t = TimerText.get()) t->text = NumberText::plain(TimerVal);
}

void TimeScript::OnEnable() {
    StartCoroutine(countDown());
}

engine::Routine TimeScript::countDown() {
    while (true) {
        co_await engine::seconds(1.0);
        tickOnce();
    }
}

void TimeScript::tickOnce() {
    if (!Stop) TimerVal -= 1.0f;
    engine::Text* t = TimerText.get();
    if (mm_ss) {
        // 125 seconds gives 2 minutes and a remainder of 5, shown as "02:05".
        minutes = std::floor(TimerVal / 60.0f);
        seconds = std::fmod(TimerVal, 60.0f);
        if (!Stop && t) t->text = NumberText::twoDigits(minutes) + ":" + NumberText::twoDigits(seconds);
    } else if (!Stop && t) {
        t->text = NumberText::plain(TimerVal);
    }
    if (TimerVal < kWarningSeconds && t) {
        t->color = engine::Color{1, 0, 0, 1};
        if (auto* anim = t->gameObject()->getComponent<engine::Animation>(); anim && !anim->enabled())
            anim->setEnabled(true);
    }
}

void TimeScript::Update() {
    // Whole second counts are exact in a float, so 2, 1, 0 meets this equality. It is ignored
    // until initalized is set.
    if (TimerVal == 0.0f && initalized)
        if (auto* g = getComponent<Gameplay_Script_Handler>()) {
            g->setFailReason(kFailReason);
            g->level_fail_dailoug();
        }
}

void TimeScript::declare(engine::TypeBuilder<TimeScript>& t) {
    t.field("minutes", &TimeScript::minutes)
        .field("seconds", &TimeScript::seconds)
        .field("TimerText", &TimeScript::TimerText)
        .field("TimerVal", &TimeScript::TimerVal)
        .field("mm_ss", &TimeScript::mm_ss)
        .field("Stop", &TimeScript::Stop)
        .field("initalized", &TimeScript::initalized);
}

SY_COMPONENT(TimeScript);
