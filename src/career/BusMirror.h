#pragma once
// The frame of the bus's rear-view mirror (the mirrored camera on the back of the bus) on the screen: it
// comes and goes with the mirror's camera, which the level 2 reveal hides and a train level never shows.
#include "engine/Engine.h"

class BusMirror : public engine::Component {
  public:
    /// @brief The frame drawn round the mirror's picture on the screen.
    engine::Ref<engine::GameObject> frame;

    void OnEnable() override;
    void OnDisable() override;

    static void declare(engine::TypeBuilder<BusMirror>& t);
};
