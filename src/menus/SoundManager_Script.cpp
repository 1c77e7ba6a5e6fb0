/*
 * Plays music, effects and jingles through audio sources on child objects, one child per channel,
 * so a jingle can sound without replacing the music clip. The first manager to wake stays for the
 * whole run; a later one hands over its scene's sliders and then destroys itself. Slider movements
 * come back through listeners to changeVolume() and changeMusic_Vol(), which apply the value and
 * save it. Playback methods look their channel up on each call and do nothing when it is missing.
 */
#include "menus/SoundManager_Script.h"

#include "engine/ui/Slider.h"
#include "kit/ProgressKeys.h"

#include <algorithm>

engine::Ref<SoundManager_Script> SoundManager_Script::_instance;

SY_COMPONENT(SoundManager_Script);

void SoundManager_Script::declare(engine::TypeBuilder<SoundManager_Script>& t) {
    t.field("volumeSilder", &SoundManager_Script::volumeSilder)
        .field("musicSilder", &SoundManager_Script::musicSilder)
        .field("mmSound", &SoundManager_Script::mmSound)
        .field("gpSound", &SoundManager_Script::gpSound)
        .field("buttonClick", &SoundManager_Script::buttonClick)
        .field("levelFail", &SoundManager_Script::levelFail)
        .field("levelComplete", &SoundManager_Script::levelComplete)
        .field("trainDoors", &SoundManager_Script::trainDoors)
        .field("explosion", &SoundManager_Script::explosion)
        .field("trainBrake", &SoundManager_Script::trainBrake);
    // These names are the contract with buttons and other scenes that call by name; a handler left
    // out here cannot be reached that way, even though the method exists.
    t.handler(kMsgGp_Sound_Stop, &SoundManager_Script::gp_Sound_Stop)
        .handler(kMsgGp_Sound_Resume, &SoundManager_Script::gp_Sound_Resume)
        .handler(kMsgButtonClickSound, &SoundManager_Script::buttonClickSound)
        .handler(kMsgStop_levelFail_Or_CompleteSound, &SoundManager_Script::Stop_levelFail_Or_CompleteSound)
        .handler(kMsgChangeVolume, &SoundManager_Script::changeVolume)
        .handler(kMsgChangeMusic_Vol, &SoundManager_Script::changeMusic_Vol)
        .handler(kMsgSetVolume, &SoundManager_Script::setVolume)
        .handler(kMsgSetMusicVolume, &SoundManager_Script::setMusicVolume);
}

void SoundManager_Script::Awake() {
    if (!_instance) {
        _instance = this;
        engine::dontDestroyOnLoad(gameObject());
        listenToSliders();
        return;
    }
    if (_instance.get() == this) return;
    // The settings sliders of the scene now showing are the copy's; the manager that stays takes them over,
    // or they would change nothing once the copy is gone.
    if (volumeSilder) _instance->volumeSilder = volumeSilder;
    // Each slider is taken over only if the copy has one, so a scene without sliders does not wipe
    // the references already held. The handover must come before the copy is destroyed.
    if (musicSilder) _instance->musicSilder = musicSilder;
    _instance->listenToSliders();
    engine::destroy(gameObject());
}

void SoundManager_Script::listenToSliders() {
    // Sliders that went away with their scene leave empty references behind; dropping them keeps
    // the list from growing with every visit to the menu.
    std::erase_if(heard_, [](const engine::Ref<engine::Slider>& s) { return !s; });
    auto listen = [this](engine::Slider* slider, void (SoundManager_Script::*change)()) {
        // Awake may offer a slider that is already listened to, for instance when a copy brings
        // only a new music slider. Skipping known ones keeps a single movement from running its
        // change method twice.
        if (!slider || std::find(heard_.begin(), heard_.end(), slider) != heard_.end()) return;
        heard_.emplace_back(slider);
        // The listener belongs to the slider and may outlive this manager, hence the checked
        // reference rather than a bare pointer. The new value passed in is ignored because the
        // change methods read it from the slider field.
        slider->addValueChangedListener([self = engine::Ref<SoundManager_Script>(this), change](float) {
            if (self) (self.get()->*change)();
        });
    };
    listen(volumeSilder.get(), &SoundManager_Script::changeVolume);
    listen(musicSilder.get(), &SoundManager_Script::changeMusic_Vol);
}

engine::AudioSource* SoundManager_Script::channel(int childIndex) const {
    const engine::Transform& t = gameObject()->transform();
    // The range check comes before child(). With three children, indices 0 to 2, the jingle
    // channel 3 gives nullptr and stays silent while music and effects still work.
    if (childIndex < 0 || childIndex >= t.childCount()) return nullptr;
    return t.child(childIndex)->getComponent<engine::AudioSource>();
}

void SoundManager_Script::playMusic_Sound(const std::shared_ptr<engine::AudioClip>& clip) {
    if (engine::AudioSource* music = channel(kMusicChannel)) {
        music->clip = clip;
        music->Play();
    }
}

void SoundManager_Script::playMusic_Sound(const std::shared_ptr<engine::AudioClip>& clip, float volume) {
    playMusic_Sound(clip);
    // The volume stays on the source after this clip, so a later call without a volume plays at
    // the same level.
    if (engine::AudioSource* music = channel(kMusicChannel)) music->volume = volume;
}

void SoundManager_Script::gp_Sound_Stop() {
    if (engine::AudioSource* music = channel(kMusicChannel)) music->Stop();
}

void SoundManager_Script::gp_Sound_Resume() {
    if (engine::AudioSource* music = channel(kMusicChannel)) music->Play();
}

void SoundManager_Script::otherSfx_Sounds(const std::shared_ptr<engine::AudioClip>& clip, bool islooping) {
    if (engine::AudioSource* effects = channel(kEffectsChannel)) {
        effects->clip = clip;
        effects->Play();
        // Set on every call, so a looping sound played earlier does not make the next one loop.
        effects->loop = islooping;
    }
}

void SoundManager_Script::otherSfx_Sounds(const std::shared_ptr<engine::AudioClip>& clip, bool islooping,
                                          float volume) {
    otherSfx_Sounds(clip, islooping);
    // As with the music, this level holds for later effects until another call sets it.
    if (engine::AudioSource* effects = channel(kEffectsChannel)) effects->volume = volume;
}

// The click takes over the effects channel, so a looping brake squeal stops; it keeps the channel's volume.
void SoundManager_Script::buttonClickSound() {
    if (engine::AudioSource* effects = channel(kEffectsChannel)) {
        effects->clip = buttonClick;
        effects->loop = false;
        effects->Play();
    }
}

// Jingles have a channel of their own, so a button click, which replaces the effects clip, does
// not cut them off.
void SoundManager_Script::levelFail_Or_CompleteSound(const std::shared_ptr<engine::AudioClip>& clip) {
    if (engine::AudioSource* jingle = channel(kJingleChannel)) {
        jingle->clip = clip;
        jingle->Play();
    }
}

void SoundManager_Script::Stop_levelFail_Or_CompleteSound() {
    if (engine::AudioSource* jingle = channel(kJingleChannel)) jingle->Stop();
}

void SoundManager_Script::changeVolume() {
    if (!volumeSilder) return;
    float v = volumeSilder->value();
    engine::AudioListener::setVolume(v);
    // Saved on every change, so there is no separate confirm step for the settings.
    ProgressKeys::savedVolume.set(v);
}

void SoundManager_Script::changeMusic_Vol() {
    if (!musicSilder) return;
    float v = musicSilder->value();
    // The music level is set on one source, while changeVolume() scales everything heard through
    // the listener. The value is saved even when the music channel is missing.
    if (engine::AudioSource* music = channel(kMusicChannel)) music->volume = v;
    ProgressKeys::savedMusicVolume.set(v);
}

void SoundManager_Script::setVolume(float value) {
    engine::AudioListener::setVolume(value);
    // The volume is applied first and does not depend on a slider; the slider, if there is one,
    // only follows so that it shows the level in force.
    if (volumeSilder) volumeSilder->setValue(value);
}

void SoundManager_Script::setMusicVolume(float value) {
    if (engine::AudioSource* music = channel(kMusicChannel)) music->volume = value;
    if (musicSilder) musicSilder->setValue(value);
}
