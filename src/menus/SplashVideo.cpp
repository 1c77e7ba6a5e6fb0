#include "menus/SplashVideo.h"

#include "engine/input/Input.h"
#include "engine/video/VideoPlayer.h"

SY_COMPONENT(SplashVideo);

void SplashVideo::declare(engine::TypeBuilder<SplashVideo>& t) {
    t.field("asterSplash", &SplashVideo::asterSplash)
        .field("brumeSplash", &SplashVideo::brumeSplash)
        .field("cobaltSplash", &SplashVideo::cobaltSplash)
        .field("driftSplash", &SplashVideo::driftSplash)
        .field("emberSplash", &SplashVideo::emberSplash);
}

// Several flags may be ticked in the scene; the first in brand order wins.
std::string SplashVideo::chosenClip() const {
    if (asterSplash) return kAsterClip;
    if (brumeSplash) return kBrumeClip;
    if (cobaltSplash) return kCobaltClip;
    if (driftSplash) return kDriftClip;
    if (emberSplash) return kEmberClip;
    return "";
}

void SplashVideo::Start() {
    std::string clip = chosenClip();
    if (clip.empty()) {
        engine::Engine::get().loadScene(kMainMenuBuildIndex);
        return;
    }
    // A clip that cannot be played ends at once, so the player still reaches the menu.
    engine::VideoPlayer::play(engine::assetPath(std::string(kClipFolder) + clip),
                              [] { engine::Engine::get().loadScene(kMainMenuBuildIndex); });
}

// A touch skips the clip.
void SplashVideo::Update() {
    if (engine::VideoPlayer::isPlaying() && engine::Input::getMouseButtonDown(0))
        engine::VideoPlayer::cancel();
}
