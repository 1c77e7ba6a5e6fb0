#pragma once
// A marker on the wreck that blocks the track after an explosion; it has no behaviour of its own.
#include "engine/Engine.h"

class TrackBlocker_ExplosionEffect : public engine::Component {};
