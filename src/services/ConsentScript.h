#pragma once
// Asks once whether the ad network may use the player's data. Until the question has been answered (either
// way) the dialog shows at every start; the answer starts the ad network. Once "ConsentAccepted" is 1 the
// network starts with consent given and nothing is asked.
//
// The dialog is made at run time on its own top canvas, a child of this object, which survives scene loads
// while the question is open: the splash may hand over to the menu before the player answers.
#include "engine/Engine.h"

class ConsentScript : public engine::Component {
  public:
    static constexpr const char* kMsgOnConsentAccepted = "onConsentAccepted";
    static constexpr const char* kMsgOnConsentDeclined = "onConsentDeclined";
    static constexpr const char* kDialogName = "ConsentDialog";
    static constexpr const char* kAcceptButton = "ButtonConsentAccept";
    static constexpr const char* kDeclineButton = "ButtonConsentDecline";

    void Start() override;

    /// The player's answers (the dialog's buttons; scripts may send them by name).
    void onConsentAccepted();
    void onConsentDeclined();

    bool dialogShown() const { return static_cast<bool>(dialog_); }

    static void declare(engine::TypeBuilder<ConsentScript>& t);

  private:
    void answer(bool consent);
    engine::Ref<engine::GameObject> dialog_;
};
