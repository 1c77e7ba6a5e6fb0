#pragma once
// A rocket launcher at an enemy position: every collider that enters its volume starts one firing loop,
// a launch flash and a rocket every five seconds; the first collider to leave stops every loop for good.
// PlayerDetectFire4_4 is the second launcher, the same on its own field names.
#include "engine/Engine.h"

class PlayerDetectFire4_3 : public engine::Component {
  public:
    static constexpr float kFiringPeriod = 5.0f;

    engine::Ref<engine::GameObject> explosion, tip, Fire;
    bool ok = false;
    engine::Ref<engine::GameObject> rocket;

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    engine::Routine Fireloop();
    void Destroy() {}
    /// @brief Rockets launched so far.
    int launched() const { return launched_; }

    static void declare(engine::TypeBuilder<PlayerDetectFire4_3>& t);

  private:
    int launched_ = 0;
};

class PlayerDetectFire4_4 : public engine::Component {
  public:
    engine::Ref<engine::GameObject> explosion1, tip1, Fire1;
    bool ok1 = false;
    engine::Ref<engine::GameObject> rocket1;

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    engine::Routine Fireloop();
    void Destroy() {}
    int launched() const { return launched_; }

    static void declare(engine::TypeBuilder<PlayerDetectFire4_4>& t);

  private:
    int launched_ = 0;
};
