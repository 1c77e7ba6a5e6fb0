#pragma once
// On the player's locomotive: a "Trigger Dialogue" volume brings the gun out, brakes, and after five
// seconds stops the train and shows the shoot button; leaving the volume lets go of the button and the
// brakes. A destroyed target puts the gun away again. While the gun is out the level's clock stands.
#include "engine/Engine.h"

class shootbutton : public engine::Component {
  public:
    static constexpr float kBringOutSeconds = 5.0f;
    static constexpr float kPutAwaySeconds = 4.0f;

    // Fields in declaration order.
    engine::Ref<engine::GameObject> ShootButton, GunAnimation, GunHide;
    int selectedLevel_Prefs = 1;
    engine::Ref<engine::GameObject> Box, Tracer, GunHideAnimation;
    bool istriggered = false;

    /// @brief Train levels that carry no gun: the mounted gun is not shown there.
    static bool hidesGun(int level);

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void Update() override;

    engine::Routine showAnimatedGunOn();
    /// @brief The put-away: the gun goes in, and the hatch closes four seconds later.
    engine::Routine hideAnimatedGunOn();

    static void declare(engine::TypeBuilder<shootbutton>& t);

    /// @brief From the volume's entry until the target falls or the volume is left.
    bool fighting() const { return fighting_; }

  private:
    bool targetsLeft() const;
    void holdClock();
    void releaseClock();

    bool fighting_ = false;
    bool heldClock_ = false;
};
