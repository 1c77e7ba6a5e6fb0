#pragma once
// A tunnel marker: a train entering it turns the tunnel materials white (going under ground) or grey.
#include "engine/Engine.h"

#include <memory>

namespace engine {
class Material;
}

class UnderGroundDetection : public engine::Component {
  public:
    bool isGoingUnderGround = false;
    std::shared_ptr<engine::Material> mountainTunnel, subwayTunnel1, subwayTunnel2, cityTunnel;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;

    static void declare(engine::TypeBuilder<UnderGroundDetection>& t);

  private:
    void paint(engine::Color c);
};
