/*
 * Registers the component, which adds nothing to its base class.
 */
#include "combat/TrackBlocker_ExplosionEffect.h"

SY_COMPONENT(TrackBlocker_ExplosionEffect);
