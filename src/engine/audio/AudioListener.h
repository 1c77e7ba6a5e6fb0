#pragma once
// The ears of the scene and the game's master volume.
#include "engine/core/Object.h"

namespace engine {

/// @brief Put on the camera: the 3D position sounds are heard from. The master volume and the pause
/// are global (static) and survive scene loads.
class AudioListener : public Component {
  public:
    /// @brief Master volume of every sound, clamped to 0..1 (1 at start).
    static void setVolume(float v);
    static float volume();
    /// @brief Holds every sound where it is (true) or lets them go on (false).
    static void setPaused(bool p);
    static bool paused();

    /// @brief The enabled listener whose position the backend hears from (the latest enabled one).
    static AudioListener* current();

    ~AudioListener() override;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
