/*
 * Plays the running sound through a source on an object instantiated from a template, and the
 * one-shots through the source on the component's own object. Start() fetches both. While the
 * running source is missing, a request for it is only remembered; a one-shot without its source is
 * dropped.
 */
#include "rail/RkTrainSoundController.h"

#include "engine/audio/Audio.h"

namespace Ardent::RailKit {

void RkTrainSoundController::Start() {
    // If the template or its audio source is missing, _audioBackground is left as it was.
    if (engine::GameObject* t = engine::Resources::loadTemplate(kBackgroundTemplate))
        if (engine::GameObject* bg = engine::instantiate(t))
            _audioBackground = bg->getComponent<engine::AudioSource>();
    _audioExtraSound = getComponent<engine::AudioSource>();
    // The walker may have asked for the running sound before this start made its source.
    if (pendingPlay_) setBackgroundSound(true);
}

void RkTrainSoundController::setBackgroundSound(bool wantPlay) {
    engine::AudioSource* bg = _audioBackground.get();
    if (!bg) {
        // A later request overwrites an earlier one: play and then stop before the source exists
        // leaves false, so Start() begins nothing.
        pendingPlay_ = wantPlay;
        return;
    }
    // The request is carried out below, so nothing stays pending.
    pendingPlay_ = false;
    if (!wantPlay) {
        bg->Stop();
        return;
    }
    bg->Play();
    bg->UnPause();
}

void RkTrainSoundController::playOnce(const std::shared_ptr<engine::AudioClip>& clip) {
    if (engine::AudioSource* s = _audioExtraSound.get()) s->PlayOneShot(clip);
}

void RkTrainSoundController::playHorn() {
    playOnce(hornClip);
}
void RkTrainSoundController::playStopping() {
    playOnce(stoppingClip);
}
void RkTrainSoundController::playDoors() {
    playOnce(doorsClip);
}

void RkTrainSoundController::declare(engine::TypeBuilder<RkTrainSoundController>& t) {
    t.field("_audioBackground", &RkTrainSoundController::_audioBackground)
        .field("_audioExtraSound", &RkTrainSoundController::_audioExtraSound)
        .field("hornClip", &RkTrainSoundController::hornClip)
        .field("goingClip", &RkTrainSoundController::goingClip)
        .field("stoppingClip", &RkTrainSoundController::stoppingClip)
        .field("doorsClip", &RkTrainSoundController::doorsClip);
}

SY_COMPONENT(RkTrainSoundController);

} // namespace Ardent::RailKit
