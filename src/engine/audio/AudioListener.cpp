/*
 * Keeps the global volume and pause state beside a list of enabled listeners, whose last entry is
 * the current one. The setters store their value and pass it straight to the backend.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioBackend.h"
#include "engine/core/SceneIO.h"

#include <algorithm>
#include <vector>

namespace engine {

SY_COMPONENT(AudioListener);

namespace {
struct ListenerState {
    float volume = 1.0f;
    bool paused = false;
    std::vector<AudioListener*> enabled; // latest last
};
ListenerState& state() {
    static auto* s = new ListenerState;
    return *s;
}

[[maybe_unused]] const bool kEnvironmentDump = [] {
    SceneIO::addEnvironmentDump([](Json& env) {
        env["masterVolume"] = state().volume;
        env["audioPaused"] = state().paused;
    });
    return true;
}();
} // namespace

void AudioListener::setVolume(float v) {
    state().volume = std::clamp(v, 0.0f, 1.0f);
    Audio::backend().setMasterGain(state().volume);
}
float AudioListener::volume() {
    return state().volume;
}
void AudioListener::setPaused(bool p) {
    state().paused = p;
    Audio::backend().setAllPaused(p);
}
bool AudioListener::paused() {
    return state().paused;
}

AudioListener* AudioListener::current() {
    auto& e = state().enabled;
    return e.empty() ? nullptr : e.back();
}

void AudioListener::OnEnable() {
    auto& e = state().enabled;
    // Removing first keeps each listener in the list once and moves it to the end. With A and then
    // B enabled, B is current; disabling B makes it A again.
    std::erase(e, this);
    e.push_back(this);
}

void AudioListener::OnDisable() {
    std::erase(state().enabled, this);
}

// Leaves no dangling pointer for current(), even if OnDisable() did not run first.
AudioListener::~AudioListener() {
    std::erase(state().enabled, this);
}

} // namespace engine
