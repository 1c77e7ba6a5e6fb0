#pragma once
// The fire key beside the on-screen shoot button: F or the gamepad's right shoulder fires while held, but
// only while the shoot button is on screen; letting go, or the button going away, stops the firing the
// key started. The button also steps aside while a dialog is up (pause, complete, fail), let go first so
// the gun stops, and comes back when the pause closes on a fight that is still on.
#include "engine/Engine.h"

class FireKey : public engine::Component {
  public:
    engine::Ref<engine::GameObject> shootButton;

    void Update() override;
    void OnDisable() override;

    static void declare(engine::TypeBuilder<FireKey>& t);

  private:
    void stepAsideForDialogs();

    bool firing_ = false;
    bool hiddenForDialog_ = false;
};
