#pragma once
// The mounted gun of a gun level, on the level root: while the shoot button is held it casts a ray from
// the muzzle every frame, and every frame the ray touches an enemy counts one hit on the level's current
// target. Targets fall in a fixed order after fixed hit counts; each fall puts the gun away and gives the
// driving controls back.
#include "engine/Engine.h"

namespace engine {
class AudioSource;
}
class Gameplay_Script_Handler;
class shootbutton;

class raycastGun : public engine::Component {
  public:
    using Obj = engine::Ref<engine::GameObject>;
    static constexpr int kStartingHealth = 1000;

    // Fields in declaration order.
    engine::Ref<Gameplay_Script_Handler> gph;
    Obj Enemy, Enemy1, gun, tip, tracer, bullet;
    engine::Ref<engine::AudioSource> bulletsound;
    int selectedLevel_Prefs = 1;
    Obj Enemy4_1, Enemy4_2, Enemy4_3, Enemy4_4;
    Obj Enemy8_1, Enemy8_2, Enemy8_3, Enemy8_4;
    bool IsShoot = false;
    Obj spark1_1, explosion1_1, spark1_2, explosion1_2;
    Obj spark4_1, explosion4_1, spark4_2, explosion4_2, spark4_3, explosion4_3, spark4_4, explosion4_4;
    Obj spark8_1, explosion8_1, spark8_2, explosion8_2, spark8_3, explosion8_3, spark8_4, explosion8_4;
    int startingHealth1 = kStartingHealth, currenthealth1 = 0;
    int startingHealth4 = kStartingHealth, currenthealth4 = 0;
    int startingHealth8 = kStartingHealth, currenthealth8 = 0;
    Obj ExplodeTruck1_1, ExplodeTruck1_2, Explode4_1, Explode4_2, Explode4_3, Explode4_4;
    engine::Ref<engine::AudioSource> Explode;
    Obj Shootbutton;
    engine::Ref<shootbutton> sb;

    void Awake() override;
    void Start() override;
    void Update() override;

    void buttonPressed();
    void buttonnotPressed();
    /// @brief One hit on the current target; the gun's own frame step calls it.
    void damage();

    /// @brief The current target of the level (the first of its order not yet destroyed); none when all
    /// are down or the level has no gun.
    engine::GameObject* currentTarget() const;
    /// @brief Ray casts made so far (one per frame while held).
    long long raysCast() const { return rays_; }

    static void declare(engine::TypeBuilder<raycastGun>& t);

    /// @brief Internal: one target of a level's order, and a level's order with its counters.
    struct Target;
    struct Level;

  private:
    const Level* level() const;
    void finish(const Level& lv, const Target& t);
    void aimTracer(bool hit, engine::Vec3 point);
    long long rays_ = 0;
};
