#pragma once
// The one player of music, interface and event sounds. Created with the first scene that holds it, it
// survives every later scene load; a copy in a later scene destroys itself. Callers reach it through
// _instance and skip the call when there is none:
//
//   if (SoundManager_Script::_instance) SoundManager_Script::_instance->buttonClickSound();
#include "engine/Engine.h"
#include "engine/audio/Audio.h"

#include <memory>
#include <vector>

namespace engine {
class Slider;
class AudioSource;
} // namespace engine

class SoundManager_Script : public engine::Component {
  public:
    /// Child index of each channel's object; child 1 is not used.
    // Operations buttons, sliders and other scenes call by name.
    static constexpr const char* kMsgGp_Sound_Stop = "gp_Sound_Stop";
    static constexpr const char* kMsgGp_Sound_Resume = "gp_Sound_Resume";
    static constexpr const char* kMsgButtonClickSound = "buttonClickSound";
    static constexpr const char* kMsgStop_levelFail_Or_CompleteSound = "Stop_levelFail_Or_CompleteSound";
    static constexpr const char* kMsgChangeVolume = "changeVolume";
    static constexpr const char* kMsgChangeMusic_Vol = "changeMusic_Vol";
    static constexpr const char* kMsgSetVolume = "setVolume";
    static constexpr const char* kMsgSetMusicVolume = "setMusicVolume";
    static constexpr int kMusicChannel = 0;
    static constexpr int kEffectsChannel = 2;
    static constexpr int kJingleChannel = 3;

    static engine::Ref<SoundManager_Script> _instance;

    engine::Ref<engine::Slider> volumeSilder;
    engine::Ref<engine::Slider> musicSilder;
    std::shared_ptr<engine::AudioClip> mmSound;
    std::shared_ptr<engine::AudioClip> gpSound;
    std::shared_ptr<engine::AudioClip> buttonClick;
    std::shared_ptr<engine::AudioClip> levelFail;
    std::shared_ptr<engine::AudioClip> levelComplete;
    std::shared_ptr<engine::AudioClip> trainDoors;
    std::shared_ptr<engine::AudioClip> explosion;
    std::shared_ptr<engine::AudioClip> trainBrake;

    void Awake() override;

    void playMusic_Sound(const std::shared_ptr<engine::AudioClip>& clip);
    void playMusic_Sound(const std::shared_ptr<engine::AudioClip>& clip, float volume);
    void gp_Sound_Stop();
    void gp_Sound_Resume();
    /// An empty clip silences the effects channel.
    void otherSfx_Sounds(const std::shared_ptr<engine::AudioClip>& clip, bool islooping);
    void otherSfx_Sounds(const std::shared_ptr<engine::AudioClip>& clip, bool islooping, float volume);
    void buttonClickSound();
    void levelFail_Or_CompleteSound(const std::shared_ptr<engine::AudioClip>& clip);
    void Stop_levelFail_Or_CompleteSound();
    /// Master volume from volumeSilder; stored as "savedVolume".
    void changeVolume();
    /// Music channel volume from musicSilder; stored as "savedMusicVolume".
    void changeMusic_Vol();
    /// Master volume and volumeSilder to `value`.
    void setVolume(float value);
    /// Music channel volume and musicSilder to `value`.
    void setMusicVolume(float value);

    /// The audio source of a channel (kMusicChannel...); nullptr if that child or its source is missing.
    engine::AudioSource* channel(int childIndex) const;

    static void declare(engine::TypeBuilder<SoundManager_Script>& t);

  private:
    void listenToSliders();
    std::vector<engine::Ref<engine::Slider>> heard_;
};
