/*
 * Checks the consent question asked at start-up: it holds the ad network back until answered, an
 * answer is stored and starts the network, and a stored answer skips the question. Tests bring the
 * component up with start(), answer through a dialog button or a message, then read the progress
 * key and the state of AdsUtility.
 */
#include "services/ConsentScript.h"

#include "ServicesFixture.h"
#include "engine/ui/UI.h"
#include "kit/ProgressKeys.h"

using namespace services_test;
using engine::GameObject;

namespace {

class ConsentScriptTest : public ServicesTest {
  protected:
    ConsentScript* start() {
        GameObject* go = GameObject::create("ConsentScript");
        auto* c = go->addComponent<ConsentScript>();
        // Lets the component start, which opens the dialog or starts the ads. An answer destroys
        // the object by the next frame, so the returned pointer must not be used after that.
        frame();
        return c;
    }
    GameObject* button(const char* name) {
        return GameObject::find(std::string("ConsentScript/ConsentDialog/Shade/Box/") + name);
    }
};

} // namespace

TEST_F(ConsentScriptTest, EitherAnswerIsStoredAndStartsTheAdNetworkWithIt) {
    struct Case {
        const char* button;
        bool consent;
    } cases[] = {{ConsentScript::kAcceptButton, true}, {ConsentScript::kDeclineButton, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Both cases share one fixture; with the key still at 1 the second pass would open no
        // dialog.
        engine::KeyValueStore::instance().deleteAll();
        AdsUtility::reset();
        ConsentScript* consent = start();
        EXPECT_TRUE(consent->dialogShown());
        EXPECT_FALSE(AdsUtility::state().initialized) << "no ads before the answer";
        GameObject* b = button(c.button);
        ASSERT_NE(b, nullptr);
        b->getComponent<engine::Button>()->press();
        // The key is 1 after either button: it marks the question as answered.
        EXPECT_EQ(ProgressKeys::ConsentAccepted.get(), 1);
        EXPECT_TRUE(AdsUtility::state().initialized);
        EXPECT_EQ(AdsUtility::state().consentGiven, c.consent);
        EXPECT_TRUE(AdsUtility::state().rewardedLoading) << "the first rewarded video loads once started";
        frame();
        EXPECT_EQ(GameObject::find("ConsentDialog"), nullptr);
    }
}

TEST_F(ConsentScriptTest, OnceAnsweredTheQuestionIsNotAskedAgain) {
    ProgressKeys::ConsentAccepted.set(1);
    ConsentScript* consent = start();
    EXPECT_FALSE(consent->dialogShown());
    EXPECT_EQ(GameObject::find("ConsentDialog"), nullptr);
    EXPECT_TRUE(AdsUtility::state().initialized);
    EXPECT_TRUE(AdsUtility::state().consentGiven);
}

TEST_F(ConsentScriptTest, AnOpenQuestionStaysOverASceneChangeAndCanBeAnsweredByMessage) {
    start();
    ASSERT_TRUE(
        engine::Engine::get().loadSceneNow(std::string(SWITCHYARD_TEST_DIR) + "/menus/fixtures/Next.json"));
    frame();
    GameObject* go = GameObject::find("ConsentScript");
    ASSERT_NE(go, nullptr);
    EXPECT_NE(button(ConsentScript::kAcceptButton), nullptr);
    // Reaches the handler by its name, so renaming that method breaks this call without a compile
    // error.
    go->sendMessage("onConsentDeclined");
    EXPECT_EQ(ProgressKeys::ConsentAccepted.get(), 1);
    EXPECT_FALSE(AdsUtility::state().consentGiven);
    frame();
    EXPECT_EQ(GameObject::find("ConsentScript"), nullptr);
}
