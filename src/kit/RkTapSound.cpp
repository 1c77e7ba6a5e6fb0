/*
 * Start measures the clip, plays it and schedules the object's destruction.
 */
#include "kit/RkTapSound.h"

#include "engine/audio/Audio.h"

namespace Ardent::RailKit {
SY_COMPONENT(RkTapSound);

void RkTapSound::Start() {
    auto* src = getComponent<engine::AudioSource>();
    float length = src && src->clip ? src->clip->length() : 0.0f;
    if (src && src->clip && !src->isPlaying()) src->Play();
    // Without a clip the object still goes, after 0.05 seconds.
    engine::destroy(gameObject(), length + 0.05f);
}

} // namespace Ardent::RailKit
