#pragma once
// The first scene: plays one publisher clip full screen, then opens the main menu (build index 1).
#include "engine/Engine.h"

#include <string>

class SplashVideo : public engine::Component {
  public:
    static constexpr const char* kClipFolder = "clips/";
    static constexpr const char* kAsterClip = "Aster.mp4";
    static constexpr const char* kBrumeClip = "Brume.mp4";
    static constexpr const char* kCobaltClip = "Cobalt.mp4";
    static constexpr const char* kDriftClip = "Drift.mp4";
    static constexpr const char* kEmberClip = "Ember.mp4";
    static constexpr int kMainMenuBuildIndex = 1;

    bool asterSplash = false;
    bool brumeSplash = false;
    bool cobaltSplash = false;
    bool driftSplash = false;
    bool emberSplash = false;

    /// The clip the set flags choose, "" when none is set.
    std::string chosenClip() const;

    void Start() override;
    void Update() override;

    static void declare(engine::TypeBuilder<SplashVideo>& t);
};
