/*
 * Settles the ad-consent question, then starts the ad network. If the flag is already stored, the
 * network starts straight away; otherwise a dialog is built and control waits for a button or a
 * message sent by name. Both lead to one shared step, which stores the flag, starts the network
 * and destroys this object.
 */
#include "services/ConsentScript.h"

#include "engine/ui/UI.h"
#include "kit/ProgressKeys.h"
#include "services/AdsUtility.h"
#include "services/OverlayWidgets.h"

SY_COMPONENT(ConsentScript);

void ConsentScript::declare(engine::TypeBuilder<ConsentScript>& t) {
    t.handler(kMsgOnConsentAccepted, &ConsentScript::onConsentAccepted)
        .handler(kMsgOnConsentDeclined, &ConsentScript::onConsentDeclined);
}

void ConsentScript::Start() {
    if (ProgressKeys::ConsentAccepted.get() == 1) {
        AdsUtility::initialize(true);
        return;
    }
    engine::dontDestroyOnLoad(gameObject());
    engine::GameObject* canvas = OverlayWidgets::makeCanvas(kDialogName, 20000);
    canvas->transform().setParent(gameObject(), false);
    engine::GameObject* shade = OverlayWidgets::makeFullPanel(canvas, "Shade", engine::Color{0, 0, 0, 0.6f});
    engine::GameObject* box = OverlayWidgets::makePanel(shade, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                                                        {1100, 520}, engine::Color{0.16f, 0.18f, 0.24f, 1});
    // The text spans 40 to 320 down the 520-high box; the buttons, centred at 0.8 * 520 = 416 and
    // 100 high, start at 366.
    engine::GameObject* text = OverlayWidgets::makePanel(box, "Question", {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 40},
                                                         {1020, 280}, engine::Color{0, 0, 0, 0});
    OverlayWidgets::makeLabel(
        text, "Label",
        "Switchyard is free because it shows ads.\nMay our ad partner use data about your "
        "device to show ads that suit you?",
        34);
    // The buttons hold a Ref and test it at the click, so a click after this component is gone
    // does nothing.
    engine::Ref<ConsentScript> self(this);
    OverlayWidgets::makeButton(box, kAcceptButton, "Yes, I agree", {0.3f, 0.8f}, {0, 0}, {360, 100}, [self] {
        if (self) self->onConsentAccepted();
    });
    OverlayWidgets::makeButton(box, kDeclineButton, "No, thanks", {0.7f, 0.8f}, {0, 0}, {360, 100}, [self] {
        if (self) self->onConsentDeclined();
    });
    dialog_ = canvas;
}

void ConsentScript::onConsentAccepted() {
    answer(true);
}
void ConsentScript::onConsentDeclined() {
    answer(false);
}

// Either answer counts: the question is not asked again.
void ConsentScript::answer(bool consent) {
    // dialog_ is set just while the question is open, so a second answer, or a message when no
    // dialog was made, changes nothing.
    if (!dialog_) return;
    ProgressKeys::ConsentAccepted.set(1);
    AdsUtility::initialize(consent);
    engine::destroy(gameObject());
    dialog_.reset();
}
