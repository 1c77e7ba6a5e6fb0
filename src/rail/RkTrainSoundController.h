#pragma once
// A locomotive's sounds: the running sound on its own source and the one-shots (horn, braking, doors).
#include "engine/Engine.h"

#include <memory>

namespace engine {
class AudioSource;
class AudioClip;
} // namespace engine

namespace Ardent::RailKit {

class RkTrainSoundController : public engine::Component {
  public:
    /// @brief Template of the running-sound object, made when the locomotive starts.
    static constexpr const char* kBackgroundTemplate = "trainBackgroundSound";

    engine::Ref<engine::AudioSource> _audioBackground;
    engine::Ref<engine::AudioSource> _audioExtraSound;
    std::shared_ptr<engine::AudioClip> hornClip;
    std::shared_ptr<engine::AudioClip> goingClip;
    std::shared_ptr<engine::AudioClip> stoppingClip;
    std::shared_ptr<engine::AudioClip> doorsClip;

    void Start() override;

    /// @brief Starts the running sound from its beginning, or stops it. Asked before Start made the source,
    /// the last wish is kept and carried out as soon as the source exists.
    void setBackgroundSound(bool wantPlay);
    void playHorn();
    void playStopping();
    void playDoors();

    static void declare(engine::TypeBuilder<RkTrainSoundController>& t);

  private:
    bool pendingPlay_ = false;
    void playOnce(const std::shared_ptr<engine::AudioClip>& clip);
};

} // namespace Ardent::RailKit
