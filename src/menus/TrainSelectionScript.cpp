/*
 * Runs the choice screen around one index, the locomotive in view. Start sets the screen up for
 * index 0; after that both arrow handlers go through step, which moves the camera, stores the
 * index and ends in unlockLock_Check, where lock, price and buttons are brought in line with it.
 * unlockTrain asks the wallet for the purchase, stores the new unlock index, then takes the price
 * off the balance. The unlockedTrain member is a copy of the stored value and is read again before
 * a decision rests on it. Wallet, menu and sound objects are reached through static references
 * that may be empty, so they are tested before use.
 */
#include "menus/TrainSelectionScript.h"

#include "engine/anim/Tween.h"
#include "engine/ui/Text.h"
#include "kit/ProgressKeys.h"
#include "menus/CoinCounterText.h"
#include "menus/Menus_Script_Handler.h"
#include "menus/MyStoreHandler.h"
#include "menus/SoundManager_Script.h"

#include <string>

SY_COMPONENT(TrainSelectionScript);
SY_COMPONENT(EnableTrainSelectionStuff);

namespace {

void clickSound() {
    if (SoundManager_Script::_instance) SoundManager_Script::_instance->buttonClickSound();
}

void show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->setActive(on);
}

// Without a wallet object the total comes straight from stored progress, so the counter still has
// a figure to show.
int walletCoins() {
    return MyStoreHandler::myStoreInstance ? MyStoreHandler::myStoreInstance->getTotalCoins()
                                           : ProgressKeys::kTotalCoins.get();
}

} // namespace

void TrainSelectionScript::declare(engine::TypeBuilder<TrainSelectionScript>& t) {
    t.field("camerapositions", &TrainSelectionScript::camerapositions)
        .field("mainCamera", &TrainSelectionScript::mainCamera)
        .field("CurrentTrainNumber", &TrainSelectionScript::CurrentTrainNumber)
        .field("leftbutton", &TrainSelectionScript::leftbutton)
        .field("rightbutton", &TrainSelectionScript::rightbutton)
        .field("unlockedTrain", &TrainSelectionScript::unlockedTrain)
        .field("totalEarned_Coins", &TrainSelectionScript::totalEarned_Coins)
        .field("totalCoins_Text", &TrainSelectionScript::totalCoins_Text)
        .field("coinsRequired", &TrainSelectionScript::coinsRequired);
    t.handler("Right_pressed", &TrainSelectionScript::Right_pressed)
        .handler("Left_pressed", &TrainSelectionScript::Left_pressed)
        .handler("unlockTrain", &TrainSelectionScript::unlockTrain)
        .handler("unlockLock_Check", &TrainSelectionScript::unlockLock_Check);
}

// The first showing starts at locomotive 0 without storing it: the stored choice stays until the player
// steps.
void TrainSelectionScript::Start() {
    totalEarned_Coins = walletCoins();
    CoinCounterText::show(totalCoins_Text.get(), totalEarned_Coins);
    unlockedTrain = ProgressKeys::unlockedTrain.get();
    engine::logf("Start() => UnlockedtrainNo: ", unlockedTrain);
    CurrentTrainNumber = 0;
    // Index 0 has no neighbour on the left, so the screen opens with the right arrow alone.
    show(rightbutton, true);
    show(leftbutton, false);
    if (Menus_Script_Handler* m = Menus_Script_Handler::msh.get()) {
        // The lock state is set directly, without a comparison: index 0 counts as unlocked for a
        // stored value of 0 or more.
        show(m->lockImage, false);
        show(m->selectButton, true);
        show(m->unlockTrain_Button, false);
    }
    if (coinsRequired && coinsRequired->gameObject()->parent())
        coinsRequired->gameObject()->parent()->setActive(false);
}

// A step past either end leaves the index alone, yet the rest still runs, so the same index is
// stored again and the screen redrawn. At index 3 a step of +1 gives 4, which fails the test
// against 4 locomotives, and 3 stays.
void TrainSelectionScript::step(int by, const char* logLine) {
    clickSound();
    int next = CurrentTrainNumber + by;
    if (next >= 0 && next < kLocomotives) {
        // The camera is optional here: without a camera or a position for this index the choice
        // still moves on, and a log line is the one sign of it.
        if (next < static_cast<int>(camerapositions.size()) && camerapositions[static_cast<size_t>(next)] &&
            mainCamera)
            engine::Tween::moveTo(mainCamera.get(),
                                  camerapositions[static_cast<size_t>(next)]->transform().position(),
                                  kCameraMoveSeconds, engine::Ease::InOutSine);
        else
            engine::logf("TrainSelectionScript: no camera position for locomotive ", next);
        CurrentTrainNumber = next;
    }
    ProgressKeys::Selected_Train.set(CurrentTrainNumber);
    showArrows();
    engine::log(logLine);
    unlockLock_Check();
}

void TrainSelectionScript::Right_pressed() {
    step(+1, "Right pressed");
}

void TrainSelectionScript::Left_pressed() {
    step(-1, "Left pressed");
}

// With four locomotives, index 0 shows the right arrow, 1 and 2 show both, and 3 shows the left
// one.
void TrainSelectionScript::showArrows() {
    show(leftbutton, CurrentTrainNumber > 0);
    show(rightbutton, CurrentTrainNumber < kLocomotives - 1);
}

void TrainSelectionScript::unlockLock_Check() {
    unlockedTrain = ProgressKeys::unlockedTrain.get();
    engine::logf("unlocked_Check() => UnlockedtrainNo: ", unlockedTrain);
    engine::logf("unlocked_Check() => CurrentTrainNumber: ", CurrentTrainNumber);
    // The stored value is the highest unlocked index, so with 1 stored, 0 and 1 are open while 2
    // and 3 are locked.
    const bool locked = CurrentTrainNumber > unlockedTrain;
    if (!locked) engine::log("Unlock Check");
    if (Menus_Script_Handler* m = Menus_Script_Handler::msh.get()) {
        show(m->lockImage, locked);
        // The select and unlock buttons get opposite states, so they are not offered together.
        show(m->selectButton, !locked);
        show(m->unlockTrain_Button, locked);
    }
    if (coinsRequired) {
        if (engine::GameObject* panel = coinsRequired->gameObject()->parent()) panel->setActive(locked);
        // The price is written even while its panel is hidden; without a wallet the old text
        // stays.
        if (MyStoreHandler* wallet = MyStoreHandler::myStoreInstance.get())
            coinsRequired->text = std::to_string(wallet->returnCostOfProduct(CurrentTrainNumber));
    }
}

// Because "unlockedTrain" holds the highest unlocked index, buying a locomotive unlocks every one before
// it as well, for the price of this one alone.
void TrainSelectionScript::unlockTrain() {
    clickSound();
    MyStoreHandler* wallet = MyStoreHandler::myStoreInstance.get();
    if (!wallet) {
        engine::log("TrainSelectionScript: no wallet; nothing can be bought");
        return;
    }
    if (!wallet->buyProduct(CurrentTrainNumber)) {
        // A refused purchase ends here, before the unlock index is touched.
        if (Menus_Script_Handler::msh) Menus_Script_Handler::msh->LoadStore();
        return;
    }
    // The value is overwritten rather than compared with the old one, so this step expects an
    // index above the stored one, the case in which unlockLock_Check shows the unlock button.
    ProgressKeys::unlockedTrain.set(CurrentTrainNumber);
    unlockedTrain = ProgressKeys::unlockedTrain.get();
    unlockLock_Check();
    wallet->setTotalCoins(wallet->getTotalCoins() - wallet->returnCostOfProduct(CurrentTrainNumber));
    engine::logf("TrainSelectionScript: coins left ", wallet->getTotalCoins());
    // The balance is read back from the wallet, so the counter shows what the wallet holds after
    // the payment.
    totalEarned_Coins = wallet->getTotalCoins();
    CoinCounterText::show(totalCoins_Text.get(), totalEarned_Coins);
    if (Menus_Script_Handler::msh) Menus_Script_Handler::msh->updateAllCoins();
}

void EnableTrainSelectionStuff::declare(engine::TypeBuilder<EnableTrainSelectionStuff>& t) {
    t.field("Trainstuff", &EnableTrainSelectionStuff::Trainstuff);
}

// There is no matching OnDisable, so disabling this component does not hide the objects again.
void EnableTrainSelectionStuff::OnEnable() {
    if (Trainstuff) Trainstuff->setActive(true);
}
