#pragma once
// A development aid: while it is in a scene, releasing the J key saves a picture of the screen as a
// numbered PNG file in the data folder. Each visit of a scene numbers its pictures from 0 again.
#include "engine/Engine.h"

#include <string>

namespace Ardent::RailKit {

class RkGetScreenShoot : public engine::Component {
  public:
    static constexpr const char* kFilePrefix = "_Screenshot_";

    std::string levelName = "level_1";
    int progr = 0;
    std::string suffix;

    /// The name of the next capture: "_Screenshot_" W "_" H "_" suffix "_" levelName "_" progr ".png".
    std::string captureFileName() const;

    void Start() override;
    void Update() override;

    static void declare(engine::TypeBuilder<RkGetScreenShoot>& t);
};

} // namespace Ardent::RailKit
