#pragma once
// A truck thrown by an explosion: hidden until its target blows up, then pushed up along its own up axis
// on every physics step of the first second and pulled down as often in the next, then left to physics.
// explodetruck2 and explodetruck3 are the same prop under the names the levels' trucks use.
#include "engine/Engine.h"

namespace engine {
class Rigidbody;
}

class ExplosionTruck : public engine::Component {
  public:
    static constexpr float kRiseSeconds = 1.0f;

    float thrust = 0.0f;
    engine::Ref<engine::Rigidbody> rb;
    /// @brief The drop is done: no more pushes start.
    bool ok = false;

    void Start() override;
    void FixedUpdate() override;
    engine::Routine drop();

    /// @brief Upward and downward pushes given so far.
    int upPushes() const { return ups_; }
    int downPushes() const { return downs_; }

    static void declare(engine::TypeBuilder<ExplosionTruck>& t);

  private:
    int ups_ = 0;
    int downs_ = 0;
};

class explodetruck2 : public ExplosionTruck {
  public:
    static void declare(engine::TypeBuilder<explodetruck2>& t) { t.inherit<ExplosionTruck>(); }
};
class explodetruck3 : public ExplosionTruck {
  public:
    static void declare(engine::TypeBuilder<explodetruck3>& t) { t.inherit<ExplosionTruck>(); }
};
