#pragma once
// Showing an effect object: set it active and start every particle system and sound in it, the way a
// spark or an explosion is set off.
#include "engine/Engine.h"

namespace combat_effects {

/// @brief Sets the object active and plays every particle system and sound source on it and below.
void playEffect(engine::GameObject* effect);
/// @brief Sets the object active or inactive when there is one.
void setActive(engine::GameObject* go, bool on);

} // namespace combat_effects
