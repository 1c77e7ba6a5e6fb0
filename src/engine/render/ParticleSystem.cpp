/*
 * Emits particles, moves them and removes them when their life ends. Play, Stop and Pause only set
 * flags, timers and the burst; simulate does the work over time, turning the rate into whole
 * particles that pass through Emit to spawn. Random values come from a seed kept per system and
 * never reset, so the order of the draws is part of the effect.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/render/HierarchyOrder.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
detail::EnabledList<ParticleSystem>& systems() {
    static auto* list = new detail::EnabledList<ParticleSystem>();
    return *list;
}
const Vec3 kGravity{0, -9.81f, 0};
} // namespace

SY_COMPONENT(ParticleSystem);

void ParticleSystem::declare(TypeBuilder<ParticleSystem>& t) {
    t.field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("loop", &ParticleSystem::loop)
        .field("duration", &ParticleSystem::duration)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("rateOverTime", &ParticleSystem::rateOverTime)
        .field("burstCount", &ParticleSystem::burstCount)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("coneAngle", &ParticleSystem::coneAngle)
        .field("shapeRadius", &ParticleSystem::shapeRadius)
        .field("texture", &ParticleSystem::texture);
    t.handler("Play", &ParticleSystem::Play);
}

void ParticleSystem::OnEnable() {
    systems().add(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    systems().remove(this);
    Stop(true);
}

std::vector<ParticleSystem*> ParticleSystem::all() {
    return systems().items();
}

// On a paused system this only resumes, with no new burst and the clock kept. While emitting it
// does nothing; a one-shot system past its duration starts over even if old particles are still
// alive.
void ParticleSystem::Play() {
    if (paused_) {
        paused_ = false;
        return;
    }
    if (playing_ && isEmitting()) return;
    playing_ = true;
    time_ = 0;
    emitCarry_ = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    paused_ = false;
    if (clear) particles.clear();
}

void ParticleSystem::Pause() {
    if (playing_) paused_ = true;
}

void ParticleSystem::Emit(int n) {
    // The size is read again after each spawn, so the cap holds; whatever exceeds it is dropped,
    // not postponed.
    for (int i = 0; i < n && static_cast<int>(particles.size()) < maxParticles; ++i)
        spawn();
}

float ParticleSystem::random01() {
    // xorshift32: the same effect every run, so scripted sessions replay exactly.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // 24 bits fit a float exactly, so the result runs from 0 to just below 1 and never rounds up
    // to 1.
    return static_cast<float>(seed_ & 0xffffff) / static_cast<float>(0x1000000);
}

void ParticleSystem::spawn() {
    const Transform& t = transform();
    const Quat q = t.rotation();
    float theta = glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)) * random01();
    float phi = 6.2831853f * random01();
    Vec3 dir{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
    // The square root spreads starts evenly over the disc: a draw of 0.25 gives half the radius,
    // which encloses a quarter of the area.
    float r = shapeRadius * std::sqrt(random01()), a = 6.2831853f * random01();
    Particle p;
    p.position = t.position() + q * Vec3(r * std::cos(a), r * std::sin(a), 0);
    p.velocity = q * dir * startSpeed;
    // Keeps the division by lifetime in simulate away from zero.
    p.lifetime = startLifetime > 0 ? startLifetime : 0.001f;
    p.size = startSize;
    p.color = startColor;
    particles.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    if (paused_ || dt <= 0) return;
    if (playing_) {
        time_ += dt;
        // Judged by the start of the step, so the step that crosses the end still emits its share:
        // with duration 5, a step from 4.9 to 5.1 counts 0.1 seconds.
        bool emitting = loop || time_ - dt < duration;
        if (emitting && rateOverTime > 0) {
            float span = loop ? dt : std::min(dt, duration - (time_ - dt));
            // The fraction is carried over, or low rates would never emit: 10 per second at 0.016
            // second steps adds only 0.16 each time.
            emitCarry_ += rateOverTime * span;
            int n = static_cast<int>(emitCarry_);
            emitCarry_ -= static_cast<float>(n);
            Emit(n);
        }
    }
    // Outside the playing check, so particles live on after Stop, and those from Emit on a stopped
    // system move too.
    for (Particle& p : particles) {
        p.age += dt;
        p.velocity += kGravity * gravityModifier * dt;
        p.position += p.velocity * dt;
        // With a lifetime of 2 and an age of 1.5, left is 0.25 and alpha is half the start value.
        float left = 1.0f - p.age / p.lifetime;
        p.color.a = startColor.a * std::clamp(left * 2.0f, 0.0f, 1.0f);
    }
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (playing_ && !loop && time_ >= duration && particles.empty()) playing_ = false;
}

} // namespace engine
