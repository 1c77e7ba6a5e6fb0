// The locomotive showroom and the wallet, through the main menu scene.
#include "MainMenuFixture.h"
#include "engine/render/MeshRenderer.h"
#include "menus/ShowroomModel.h"

#include <limits>

using namespace menus_test;
using engine::GameObject;

namespace {

// Walks the showroom by clicking its buttons, the way a player does, while the wallet's coins are
// set directly.
class ShowroomTest : public MainMenuTest {
  protected:
    // The coins go in after the menu has opened, because the wallet is reached through the loaded
    // scene. A failed ASSERT_EQ returns from this helper only, so the calling test would still
    // carry on.
    void openShowroom(int coins) {
        openMenu();
        wallet()->setTotalCoins(coins);
        click("PanelMainScreen/ButtonPlay");
        ASSERT_EQ(screen(), "showroom");
    }
    void right() { click("ShowroomUI/ButtonRight"); }
    void left() { click("ShowroomUI/ButtonLeft"); }
    void unlock() { click("ShowroomUI/InfoCard/ButtonUnlock"); }
    int price(int i) { return wallet()->returnCostOfProduct(i); }
    bool lockShown() { return showing("ShowroomUI/LockImage"); }
    // The card's slot under the details holds the price of a locked locomotive or the owned note, never
    // both and never neither.
    void expectSlot(bool locked, const char* when) {
        EXPECT_EQ(showing("ShowroomUI/InfoCard/PricePanel"), locked) << when;
        EXPECT_EQ(showing("ShowroomUI/InfoCard/OwnedPanel"), !locked) << when;
    }
};

} // namespace

TEST_F(ShowroomTest, BuyProductAnswersWhetherTheWalletHoldsThePriceAndChangesNothing) {
    openMenu();
    for (int i = 0; i < 4; ++i) {
        const int p = price(i);
        wallet()->setTotalCoins(p);
        EXPECT_TRUE(wallet()->buyProduct(i)) << "exactly the price of " << i;
        EXPECT_EQ(wallet()->getTotalCoins(), p);
        // A free locomotive has no amount that is one coin short: p - 1 would be -1.
        if (p == 0) continue;
        wallet()->setTotalCoins(p - 1);
        EXPECT_FALSE(wallet()->buyProduct(i)) << "one coin short for " << i;
        EXPECT_EQ(wallet()->getTotalCoins(), p - 1);
    }
    // A locomotive the price table does not hold cannot be bought, however rich the player.
    wallet()->setTotalCoins(std::numeric_limits<int>::max() - 1);
    // The valid indexes are 0 to 3, so 4 and -1 are the nearest ones outside on either side.
    EXPECT_FALSE(wallet()->buyProduct(4));
    EXPECT_FALSE(wallet()->buyProduct(-1));
    // Index 14 is still paid from the reward table while 15 pays 0, which fixes where the rewards
    // stop.
    EXPECT_EQ(wallet()->assignCoinsPerLevel(14), wallet()->totalRewardsPerLevel[14]);
    EXPECT_EQ(wallet()->assignCoinsPerLevel(15), 0);
}

TEST_F(ShowroomTest, TheFirstStartCoinsBuyNoLocomotive) {
    openMenu();
    // No coins are set here, so the wallet holds what it starts with on a fresh store. The loop
    // begins at 1 because locomotive 0 belongs to the player already.
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(wallet()->buyProduct(i)) << i;
}

TEST_F(ShowroomTest, UnlockingWithExactlyThePriceSpendsItAll) {
    openShowroom(0);
    expectSlot(false, "the first locomotive is the player's from the start");
    // Set while the showroom is already open, so stepping and unlocking must use the wallet's
    // current amount and not the 0 it was opened with.
    wallet()->setTotalCoins(price(1));
    right();
    EXPECT_TRUE(lockShown());
    expectSlot(true, "on the locked second");
    EXPECT_EQ(textOf("ShowroomUI/InfoCard/PricePanel/TextCoinsRequired"), std::to_string(price(1)));
    unlock();
    EXPECT_EQ(storedInt("unlockedTrain"), 1);
    EXPECT_EQ(storedInt("kTotalCoins"), 0);
    EXPECT_FALSE(lockShown());
    EXPECT_TRUE(showing("ShowroomUI/InfoCard/ButtonSelect"));
    EXPECT_FALSE(showing("ShowroomUI/InfoCard/ButtonUnlock"));
    expectSlot(false, "once bought");
}

TEST_F(ShowroomTest, OneCoinShortOpensTheStoreAndStoresNothing) {
    openShowroom(0);
    wallet()->setTotalCoins(price(1) - 1);
    right();
    unlock();
    EXPECT_EQ(screen(), "store");
    // This asks whether the key exists at all, so even a stored 0 would fail. The purchase must be
    // refused before anything is written.
    EXPECT_FALSE(stored("unlockedTrain"));
    EXPECT_EQ(storedInt("kTotalCoins"), price(1) - 1);
}

TEST_F(ShowroomTest, UnlockingTheThirdUnlocksTheFirstAndSecondForThePriceOfTheThirdOnly) {
    openShowroom(0);
    // The extra 37 coins make the charge visible: with price(3) + 37 in the wallet, paying for the
    // third alone leaves exactly 37, and any further charge for the first or second would leave
    // another number.
    wallet()->setTotalCoins(price(3) + 37);
    auto* plate = ui("ShowroomUI")->getComponent<ShowroomNameplate>();
    ASSERT_NE(plate, nullptr);
    // The loop below reads entries 0 to 3 of both lists, so their sizes are settled before any
    // indexing.
    ASSERT_EQ(plate->names.size(), 4u);
    ASSERT_EQ(plate->details.size(), 4u);
    for (int i = 1; i <= 3; ++i) {
        right();
        const auto k = static_cast<size_t>(i);
        EXPECT_EQ(storedInt("Selected_Train"), i) << "stepping onto a locked locomotive still stores it";
        EXPECT_EQ(textOf("ShowroomUI/InfoCard/TextLocomotiveName"), plate->names[k]);
        // Neighbouring names must differ, otherwise a label left over from the previous step would
        // pass the check above. The details get the same treatment.
        EXPECT_NE(plate->names[k], plate->names[k - 1]);
        EXPECT_EQ(textOf("ShowroomUI/InfoCard/TextDetails"), plate->details[k]);
        EXPECT_NE(plate->details[k], plate->details[k - 1]);
        EXPECT_TRUE(lockShown());
        expectSlot(true, "stepping onto a locked one");
    }
    // At the last locomotive there is nothing further right, so that button goes away. The same
    // holds for the left button once the loop below has come back to 0.
    EXPECT_FALSE(showing("ShowroomUI/ButtonRight"));
    EXPECT_TRUE(showing("ShowroomUI/ButtonLeft"));
    unlock();
    // A single number records the purchase: with 3 stored, locomotives 2, 1 and 0 must all show as
    // unlocked on the way back.
    EXPECT_EQ(storedInt("unlockedTrain"), 3);
    EXPECT_EQ(storedInt("kTotalCoins"), 37);
    for (int i = 2; i >= 0; --i) {
        left();
        EXPECT_EQ(showroom()->CurrentTrainNumber, i);
        EXPECT_FALSE(lockShown()) << "locomotive " << i << " came with the third";
        expectSlot(false, "stepping back onto one that came with the third");
        EXPECT_EQ(storedInt("kTotalCoins"), 37) << "stepping onto an unlocked one costs nothing";
    }
    EXPECT_FALSE(showing("ShowroomUI/ButtonLeft"));
    EXPECT_TRUE(showing("ShowroomUI/ButtonRight"));
}

TEST_F(ShowroomTest, TheCameraGlidesToEachLocomotiveOverTwoSeconds) {
    openShowroom(0);
    auto* s = showroom();
    GameObject* camera = s->mainCamera.get();
    ASSERT_NE(camera, nullptr);
    for (int i = 1; i < 4; ++i) {
        // Both positions are read before the step, because the camera's own position changes as
        // soon as the glide runs.
        const engine::Vec3 from = camera->transform().position();
        const engine::Vec3 to = s->camerapositions[static_cast<size_t>(i)]->transform().position();
        right();
        runFor(1.0);
        // The distance covered divided by the whole distance. Halfway through the two seconds an
        // even glide gives 0.5; the band from 0.2 to 0.8 also admits an eased one, but rejects a
        // camera that stayed put (0) or jumped at once (1).
        const float part = glm::length(camera->transform().position() - from) / glm::length(to - from);
        EXPECT_GT(part, 0.2f) << "half way to locomotive " << i;
        EXPECT_LT(part, 0.8f) << "half way to locomotive " << i;
        // Together with the first second this makes 2.1 s, a little past the end of the glide, so
        // the arrival does not hang on the exact frame.
        runFor(1.1);
        EXPECT_LT(glm::length(camera->transform().position() - to), 1e-3f) << "at locomotive " << i;
    }
    // A step past the last locomotive does not move.
    s->Right_pressed();
    // The method is called directly because ButtonRight is hidden at the last locomotive. The wait
    // would cover a whole glide, had one begun.
    runFor(2.1);
    EXPECT_EQ(s->CurrentTrainNumber, 3);
    EXPECT_EQ(storedInt("Selected_Train"), 3);
}

TEST_F(ShowroomTest, TheShowroomKeepsItsLocomotiveWhileHiddenAndStartsAtTheFirstWithoutStoringIt) {
    // Written before the menu opens and different from 0, so the test can tell a showroom that
    // ignores the stored choice from one that follows or overwrites it.
    setInt("Selected_Train", 2);
    openShowroom(0);
    EXPECT_EQ(showroom()->CurrentTrainNumber, 0);
    EXPECT_EQ(storedInt("Selected_Train"), 2) << "the first showing stores nothing";
    right();
    click("ShowroomUI/ButtonBack");
    EXPECT_EQ(screen(), "main");
    click("PanelMainScreen/ButtonPlay");
    EXPECT_EQ(showroom()->CurrentTrainNumber, 1);
}

TEST_F(ShowroomTest, EachPlatformShowsTheModelOfTheTemplateTheGameplaySceneSpawns) {
    openMenu();
    auto models = GameObject::findObjectsOfType<ShowroomModel>();
    // The count comes first because a loop over an empty list would check nothing and still pass.
    ASSERT_EQ(models.size(), 4u);
    for (ShowroomModel* m : models) {
        GameObject* templ = engine::Resources::loadTemplate(m->locomotiveTemplate);
        ASSERT_NE(templ, nullptr) << m->locomotiveTemplate;
        GameObject* part = templ->transform().find(m->modelChild);
        ASSERT_NE(part, nullptr);
        ASSERT_NE(m->model(), nullptr);
        // The platform's model is compared with the template's child by the number of mesh
        // renderers beneath each.
        EXPECT_EQ(m->model()->getComponentsInChildren<engine::MeshRenderer>(true).size(),
                  part->getComponentsInChildren<engine::MeshRenderer>(true).size())
            << m->locomotiveTemplate;
    }
}
