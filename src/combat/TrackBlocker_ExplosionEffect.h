#pragma once
// A marker an explosion prop may carry; it has no behaviour of its own.
#include "engine/Engine.h"

class TrackBlocker_ExplosionEffect : public engine::Component {};
