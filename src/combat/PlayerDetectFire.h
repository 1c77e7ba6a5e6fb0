#pragma once
// Fire at an enemy position: lit while anything is inside the position's volume. The four variants are
// the same component under the names the levels' positions use.
#include "engine/Engine.h"

class PlayerDetectFire : public engine::Component {
  public:
    engine::Ref<engine::GameObject> Fire;

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    static void declare(engine::TypeBuilder<PlayerDetectFire>& t);
};

class PlayerDetectFire1 : public PlayerDetectFire {
  public:
    static void declare(engine::TypeBuilder<PlayerDetectFire1>& t) { t.inherit<PlayerDetectFire>(); }
};
class PlayerDetectFire4_1 : public PlayerDetectFire {
  public:
    static void declare(engine::TypeBuilder<PlayerDetectFire4_1>& t) { t.inherit<PlayerDetectFire>(); }
};
class PlayerDetectFire4_2 : public PlayerDetectFire {
  public:
    static void declare(engine::TypeBuilder<PlayerDetectFire4_2>& t) { t.inherit<PlayerDetectFire>(); }
};
