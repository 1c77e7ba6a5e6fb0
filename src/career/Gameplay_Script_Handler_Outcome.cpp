// The end of a career level: the complete and fail dialogs, the coin and mileage rewards with their
// count-ups, unlocking the next level, the rate and new-locomotive dialogs and the next-level button.
#include "career/CalculateMileage.h"
#include "career/Gameplay_Script_Handler.h"
#include "career/TimeScript.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Application.h"
#include "engine/ui/UI.h"
#include "kit/ProgressKeys.h"
#include "menus/MyStoreHandler.h"
#include "menus/SoundManager_Script.h"
#include "services/AdsUtility.h"
#include "services/CustomAnalytics.h"

#include <cmath>
#include <string>

using engine::GameObject;

namespace {

constexpr int kEndAdPlacement = 2;
constexpr int kMenuScene = 1;

SoundManager_Script* sound() {
    return SoundManager_Script::_instance.get();
}

void setActive(const engine::Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->setActive(on);
}

void setText(const engine::Ref<GameObject>& g, const std::string& s) {
    if (GameObject* o = g.get())
        if (auto* t = o->getComponent<engine::Text>()) t->text = s;
}

void endAds() {
    AdsUtility::showAd(kEndAdPlacement);
    AdsUtility::showBigBanner(AdsUtility::BigBannerPosition::Right);
    AdsUtility::hideBanner();
}

void silence(const std::vector<engine::Ref<GameObject>>& objects) {
    for (auto& g : objects)
        if (GameObject* o = g.get())
            if (auto* a = o->getComponent<engine::AudioSource>()) a->setEnabled(false);
}

std::string busCompleteLine(int level) {
    return "The bus is at its destination.\nLevel " + std::to_string(level + 1) + " is open.";
}

MyStoreHandler* wallet() {
    MyStoreHandler* w = MyStoreHandler::myStoreInstance.get();
    if (!w) engine::log("Level end: no wallet in the scene, the coins are not paid");
    return w;
}

} // namespace

// ---------------------------------------------------------------- failing

void Gameplay_Script_Handler::setFailReason(const std::string& why) {
    // A crash is followed by the fail dialog two seconds later, and an empty armour bar keeps on failing:
    // what ended the run is the first cause, not the last.
    if (failReasonSet_ || why.empty()) return;
    failReasonSet_ = true;
    if (engine::Text* t = failReasonText.get()) t->text = why;
}

void Gameplay_Script_Handler::level_fail_dailoug() {
    if (level_complete_or_fail_event) return;
    CustomAnalytics::logDesignEvent(kDesignEventFailed + std::to_string(selectedLevel_Prefs));
    level_complete_or_fail_event = true;
    if (busLevel()) {
        hide_all_game_play_buttons();
        engine::Application::vibrate();
        setActive(level_fail, true);
        return;
    }
    if (TimeScript* t = timer()) t->Stop = true;
    if (SoundManager_Script* s = sound()) {
        s->gp_Sound_Stop();
        if (engine::AudioSource* fx = s->channel(SoundManager_Script::kEffectsChannel)) fx->Stop();
        s->otherSfx_Sounds(nullptr, false);
        s->levelFail_Or_CompleteSound(s->levelFail);
    }
    if (engine::AudioSource* a = playerSound()) a->setEnabled(false);
    silence(temp);
    hide_all_game_play_buttons();
    engine::Application::vibrate();
    setActive(level_fail, true);
    endAds();
}

// ---------------------------------------------------------------- completing

void Gameplay_Script_Handler::level_complete_dailoug() {
    if (level_complete_or_fail_event) return;
    level_complete_or_fail_event = true;
    const int level = ProgressKeys::Selected_level.get();
    const int unlocked = ProgressKeys::unlockLevel.get();
    const bool unlocks = level == unlocked && unlocked < static_cast<int>(totalLevels.size());
    if (busLevel()) {
        if (unlocks) ProgressKeys::unlockLevel.set(unlocked + 1);
        // No coins, no mileage and no locomotive to buy with them: the dialog says where the run has got to.
        setActive(newTrainButton, false);
        setActive(busCompleteText, true);
        setText(busCompleteText, busCompleteLine(level));
        setActive(level_complete, true);
        endAds();
        return;
    }
    if (engine::AudioSource* a = playerSound()) a->setEnabled(false);
    if (TimeScript* t = timer()) t->Stop = true;
    CustomAnalytics::logDesignEvent(kDesignEventCompleted + std::to_string(selectedLevel_Prefs));
    if (unlocks) ProgressKeys::unlockLevel.set(unlocked + 1);
    if (MyStoreHandler* w = wallet()) {
        coinsEarned = w->assignCoinsPerLevel(selectedLevel_Prefs - 1);
        w->setTotalCoins(w->getTotalCoins() + coinsEarned);
    }
    engine::Application::vibrate();
    if (SoundManager_Script* s = sound()) {
        s->gp_Sound_Stop();
        s->levelFail_Or_CompleteSound(s->levelComplete);
    }
    hide_all_game_play_buttons();
    silence(temp);
    if (level == kRateLevel && ProgressKeys::rateDialoug_show.get() != 1) {
        ProgressKeys::rateDialoug_show.set(1);
        setActive(rate_us_dialoug, true);
    } else {
        setActive(rate_us_dialoug, false);
        setActive(level_complete, true);
    }
    StartCoroutine(coinCountUp());
    addMilliage();
    endAds();
}

void Gameplay_Script_Handler::addMilliage() {
    auto* meter = player ? player->getComponent<CalculateMileage>() : nullptr;
    totalMillage = meter ? static_cast<int>(std::trunc(meter->mileageCalculated)) : 0;
    ProgressKeys::totalMillage_Train.set(totalMillage);
    if (ProgressKeys::totalMillage_Train.get() > kMileageBonusAbove && !ProgressKeys::trainMillage.isYes())
        if (MyStoreHandler* w = wallet()) {
            w->setTotalCoins(w->getTotalCoins() + kMileageBonus);
            // The count-up then runs to the whole balance.
            coinsEarned = w->getTotalCoins();
            setActive(congratsText, true);
            ProgressKeys::trainMillage.set(std::string(ProgressKeys::kYes));
        }
    if (mileageRoutine_) StopCoroutine(mileageRoutine_);
    mileageRoutine_ = StartCoroutine(mileageCountUp());
}

engine::Routine Gameplay_Script_Handler::coinCountUp() {
    for (int i = 0; i <= coinsEarned; i += kCoinStep) {
        setText(coinText, std::to_string(i));
        co_await engine::seconds(0.000001);
    }
    // The steps of 500 stop below a reward that is not a multiple of them; the paid amount is what stays.
    setText(coinText, std::to_string(coinsEarned));
    const bool offerOpen = unlockNewTrain && unlockNewTrain->activeInHierarchy();
    if (selectedLevel_Prefs != kRateLevel && !offerOpen) freezeEnded(kCountedTimeScale);
}

engine::Routine Gameplay_Script_Handler::mileageCountUp() {
    for (int i = 0; i <= totalMillage; ++i) {
        setText(milageText, std::to_string(i));
        co_await engine::seconds(0.01);
    }
    mileageRoutine_ = 0;
}

void Gameplay_Script_Handler::freezeEnded(float scale) {
    engine::Time::setTimeScale(scale);
    // With game time held the mileage count-up would stand at a number below the run's.
    if (mileageRoutine_) {
        StopCoroutine(mileageRoutine_);
        mileageRoutine_ = 0;
    }
    setText(milageText, std::to_string(totalMillage));
    setText(coinText, std::to_string(coinsEarned));
}

void Gameplay_Script_Handler::hide_level_complete_Bus_Show() {
    setActive(TextMileage, false);
    setActive(TextCoins, false);
}

void Gameplay_Script_Handler::next_button_pressed() {
    if (SoundManager_Script* s = sound()) {
        s->buttonClickSound();
        s->Stop_levelFail_Or_CompleteSound();
    }
    if (selectedLevel_Prefs < kLevelCount) {
        ProgressKeys::Selected_level.set(ProgressKeys::Selected_level.get() + 1);
        engine::Engine& e = engine::Engine::get();
        const int index = e.activeScene().buildIndex();
        if (index >= 0)
            e.loadScene(index);
        else
            e.loadScene(e.activeScene().name());
    } else {
        ProgressKeys::Coming_From_GP.set(std::string(ProgressKeys::kYes));
        ProgressKeys::ChartBoastPart.set(0);
        engine::Engine::get().loadScene(kMenuScene);
    }
    AdsUtility::hideBigBanner();
    AdsUtility::showBanner();
}

engine::Routine Gameplay_Script_Handler::freezeAfterNotNow() {
    co_await engine::seconds(kNotNowFreezeDelay);
    freezeEnded(kFrozenTimeScale);
}

void Gameplay_Script_Handler::not_now_rate() {
    if (SoundManager_Script* s = sound()) s->buttonClickSound();
    setActive(rate_us_dialoug, false);
    setActive(level_complete, true);
    StartCoroutine(freezeAfterNotNow());
    AdsUtility::hideBigBanner();
    AdsUtility::showBanner();
}

void Gameplay_Script_Handler::rateUSButton() {
    if (SoundManager_Script* s = sound()) s->buttonClickSound();
    CustomAnalytics::logDesignEvent(kDesignEventRated);
    const std::string url = AdsUtility::RateUsURL();
    if (!engine::Application::openURL(url)) engine::logf("Level end: the link '", url, "' was not opened");
}

void Gameplay_Script_Handler::newTrainUnlock() {
    setActive(unlockNewTrain, true);
}

void Gameplay_Script_Handler::unlockNow() {
    ProgressKeys::ChartBoastPart.set(1);
    ProgressKeys::Coming_From_GP.set(std::string(ProgressKeys::kYes));
    setActive(loadingScreenObject, true);
    ProgressKeys::unlockIt.set(1);
    engine::Engine::get().loadScene(kMenuScene);
}

void Gameplay_Script_Handler::notNowUnlock_Train() {
    setActive(unlockNewTrain, false);
    StartCoroutine(freezeAfterNotNow());
}

void Gameplay_Script_Handler::declareOutcome(engine::TypeBuilder<Gameplay_Script_Handler>& t) {
    using G = Gameplay_Script_Handler;
    t.handler("level_complete_dailoug", &G::level_complete_dailoug)
        .handler("next_button_pressed", &G::next_button_pressed)
        .handler("not_now_rate", &G::not_now_rate)
        .handler("rateUSButton", &G::rateUSButton)
        .handler("newTrainUnlock", &G::newTrainUnlock)
        .handler("unlockNow", &G::unlockNow)
        .handler("notNowUnlock_Train", &G::notNowUnlock_Train);
}
