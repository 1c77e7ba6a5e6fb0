#pragma once
// Simple CPU particle effects (smoke, fire, sparks, explosions). Particles live in world space; the
// engine advances them every frame after LateUpdate, in scaled game time, so the renderer only draws
// `particles` as camera-facing squares of `size` and `color`.
//
// Emission: `rateOverTime` particles per second while playing, plus `burstCount` at once on Play().
// Each starts at the object's position (within `shapeRadius`), moving along the object's +Z within a
// cone of `coneAngle` degrees at `startSpeed`, falls with gravity x `gravityModifier`, and lives
// `startLifetime` seconds, fading its alpha to 0 over its last half. A looping system plays until
// Stop(); one that does not loop stops emitting after `duration` seconds. Stop() ends emission at
// once; the particles already out live on unless it is asked to clear them.
#include "engine/core/Object.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture2D.h"

#include <cstdint>
#include <vector>

namespace engine {

struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color{1, 1, 1, 1};
};

class ParticleSystem : public Component {
  public:
    bool playOnAwake = true;
    bool loop = true;
    /// @brief Seconds of emission of a non-looping system.
    float duration = 5.0f;
    float startLifetime = 2.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor{1, 1, 1, 1};
    float rateOverTime = 10.0f;
    int burstCount = 0;
    int maxParticles = 1000;
    float gravityModifier = 0.0f;
    float coneAngle = 25.0f;
    float shapeRadius = 0.0f;
    /// @brief Picture of each particle; none draws soft round dots.
    std::shared_ptr<Texture2D> texture;

    void Play();
    /// @param clear also remove the particles already out
    void Stop(bool clear = false);
    void Pause();
    void Clear() { particles.clear(); }
    /// @brief Emits n particles now (also while stopped).
    void Emit(int n);
    /// @brief True from Play() until Stop(), or until a non-looping system has emitted for `duration`
    /// and its last particle has died.
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isEmitting() const { return playing_ && !paused_ && (loop || time_ < duration); }
    int particleCount() const { return static_cast<int>(particles.size()); }
    /// @brief Seconds since Play().
    float time() const { return time_; }

    /// @brief The live particles, for the renderer.
    std::vector<Particle> particles;

    /// @brief Advances emission and particles by dt seconds (the engine calls it each frame).
    void simulate(float dt);

    /// @brief Particle systems on active objects that are enabled, in the order they were enabled.
    /// A system plays when it becomes enabled if playOnAwake (each time), and stops and clears when disabled.
    static std::vector<ParticleSystem*> all();

    void OnEnable() override;
    void OnDisable() override;
    static void declare(TypeBuilder<ParticleSystem>& t);

  private:
    void spawn();
    float random01();
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    float emitCarry_ = 0;
    uint32_t seed_ = 0x9e3779b9u;
};

} // namespace engine
