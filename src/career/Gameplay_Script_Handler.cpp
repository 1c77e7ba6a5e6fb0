/*
 * Runs one career level, from setting up the scene to pausing, resuming and leaving it. Awake
 * reads the chosen level and train from stored progress, activates the level's root, creates the
 * locomotive and only then looks up the player, its cameras and its speeds. Other components reach
 * the running level through the static gsh, set in Awake and cleared in OnDestroy. Pausing and
 * full-window ads both freeze the engine's time scale, and adHold_ and pauseRoutine_ keep track of
 * which freeze is active or still to come. Level content is found by child index, so the order of
 * children in the scene matters.
 */
#include "career/Gameplay_Script_Handler.h"

#include "career/HUD.h"
#include "career/Person_MovementHandler.h"
#include "career/TimeScript.h"
#include "career/UnderGroundDetection.h"
#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "kit/ProgressKeys.h"
#include "menus/SoundManager_Script.h"
#include "rail/SmoothFollow.h"
#include "rail/SplineWalker.h"
#include "rail/pathNodes.h"
#include "services/AdsUtility.h"
#include "services/CustomAnalytics.h"

#include <algorithm>
#include <cmath>

using Ardent::RailKit::SplineWalker;
using engine::GameObject;

engine::Ref<Gameplay_Script_Handler> Gameplay_Script_Handler::gsh;

namespace {

// Together with kBusLevels this covers levels 1 to 15, each in exactly one of the two lists. A new
// level has to be entered in one of them, or it counts as neither kind.
constexpr int kTrainLevels[] = {1, 3, 4, 6, 7, 8, 10, 11, 13, 15};
constexpr int kBusLevels[] = {2, 5, 9, 12, 14};
constexpr int kGunLevels[] = {1, 4, 8};
constexpr int kPauseAdPlacement = 3;
constexpr float kMusicVolume = 0.45f;
constexpr const char* kGunPressed = "buttonPressed";
constexpr const char* kGunNotPressed = "buttonnotPressed";
constexpr const char* kGunType = "raycastGun";

template <size_t N> bool inSet(const int (&set)[N], int level) {
    return std::find(std::begin(set), std::end(set), level) != std::end(set);
}

SoundManager_Script* sound() {
    return SoundManager_Script::_instance.get();
}

// An empty reference is ignored, so optional scene objects need no check where this is called.
void setActive(const engine::Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->setActive(on);
}

// Gives null for a null parent or an index out of range, so calls can be nested, as in
// childOf(childOf(root, 0), 0), without a check at each step.
GameObject* childOf(GameObject* g, int i) {
    if (!g || i < 0 || i >= g->transform().childCount()) return nullptr;
    return g->transform().child(i);
}

// Speeds show ten times the walker's units, whole numbers, inside 0 ... cap.
std::string speedLabel(float temp, int cap) {
    // 6.84 becomes 68.4 and shows as 68; 12 under a cap of 100 shows as 100; a negative speed
    // shows as 0. The cap must not be negative, since clamp needs its upper bound at or above the
    // lower one.
    const float shown = std::clamp(temp * 10.0f, 0.0f, static_cast<float>(cap));
    return std::to_string(static_cast<long>(std::lround(shown)));
}

} // namespace

bool Gameplay_Script_Handler::isTrainLevel(int level) {
    return inSet(kTrainLevels, level);
}
bool Gameplay_Script_Handler::isBusLevel(int level) {
    return inSet(kBusLevels, level);
}
bool Gameplay_Script_Handler::isGunLevel(int level) {
    return inSet(kGunLevels, level);
}

// Each cap is ten times the maxSpeedOf value for the same train and level, the scale speedLabel
// uses: train 0 on level 1 has 70 here and 7.0 there. Change the two together. An unknown train
// gives 0, which makes displaySpeed leave the text alone.
int Gameplay_Script_Handler::speedCap(int train, int level) {
    switch (train) {
    case 0:
        return level == 1 ? 70 : 100;
    case 1:
        return 150;
    case 2:
        return 200;
    case 3:
        return 250;
    default:
        return 0;
    }
}

// A negative result means there is no entry for the train, and Awake then keeps the train_MaxSpeed
// already set.
float Gameplay_Script_Handler::maxSpeedOf(int train, int level) {
    switch (train) {
    case 0:
        return level == 1 ? 7.0f : 10.0f;
    case 1:
        return 15.0f;
    case 2:
        return 20.0f;
    case 3:
        return 25.0f;
    default:
        return -1.0f;
    }
}

// Train 0 has no entry and falls to the negative default, so the HUD keeps its own factor for it.
float Gameplay_Script_Handler::hudFactorOf(int train) {
    switch (train) {
    case 1:
        return 0.035f;
    case 2:
        return 0.045f;
    case 3:
        return 0.05f;
    default:
        return -1.0f;
    }
}

// The level number indexes totalLevels directly, whereas times and objective texts are indexed by
// level minus one. A number out of range gives null, which childOf passes on.
GameObject* Gameplay_Script_Handler::levelRoot() const {
    if (selectedLevel_Prefs < 0 || selectedLevel_Prefs >= static_cast<int>(totalLevels.size()))
        return nullptr;
    return totalLevels[static_cast<size_t>(selectedLevel_Prefs)].get();
}

TimeScript* Gameplay_Script_Handler::timer() const {
    return getComponent<TimeScript>();
}

engine::AudioSource* Gameplay_Script_Handler::playerSound() const {
    GameObject* p = player.get();
    return p ? p->getComponent<engine::AudioSource>() : nullptr;
}

// ---------------------------------------------------------------- scene start

void Gameplay_Script_Handler::Awake() {
    // Registered before anything is created below, so components that come up with the locomotive
    // can already find the level.
    gsh = this;
    active = this;
    if (SoundManager_Script* s = sound()) s->playMusic_Sound(s->gpSound, kMusicVolume);

    selectedLevel_Prefs = ProgressKeys::Selected_level.get();
    selectedTrain = ProgressKeys::Selected_Train.get();

    // The time scale belongs to the engine and not to the scene, so a value left from before this
    // scene is reset here.
    engine::Time::setTimeScale(1.0f);
    ProgressKeys::ChartBoastPart.set(1);
    engine::log("Hide Banner and Log Screen Event Call Sent");
    AdsUtility::showBanner();
    AdsUtility::hideBigBanner();
    CustomAnalytics::logDesignEvent(kDesignEventStarted + std::to_string(selectedLevel_Prefs));

    // A bus level has its buttons from the start; on a train level doorCloseRoutine brings them up
    // after the first boarding.
    if (busLevel()) show_all_game_play_buttons();

    // The locomotive's walker takes the start path while it is being created, so it is set first.
    GameObject* root = levelRoot();
    // Children of a train level's root, as used here: 0 holds the passenger group, 1 the opening
    // scenery, 2 is the spawn point and 3 holds the start path.
    if (trainLevel())
        if (GameObject* startPath = childOf(root, 3))
            pathN = startPath->getComponentInChildren<Ardent::RailKit::pathNodes>(true);

    // loadNextLevel reads totalLevels with at(), which throws on a bad index, so the range is
    // checked first.
    if (selectedLevel_Prefs >= 0 && selectedLevel_Prefs < static_cast<int>(totalLevels.size()))
        loadNextLevel(selectedLevel_Prefs);

    if (isGunLevel(selectedLevel_Prefs)) {
        // Found by type name and later driven through callHandler, so no declaration of the type
        // is needed here. If it is missing, Gunshoot stays null and the two shoot handlers do
        // nothing.
        Gunshoot = root ? root->getComponentByTypeName(kGunType) : nullptr;
        setActive(ShootButton, true);
    } else {
        setActive(ShootButton, false);
    }

    StartCoroutine(loadingRoutine());

    // This lookup must follow loadNextLevel, which creates the locomotive; any earlier and there
    // would be no train to find.
    player = GameObject::findWithTag(kTagPlayer);

    totalPlayer_Cameras.assign(kCameraSlots, {});
    totalPlayer_Cameras[0] = GameObject::findWithTag(kTagMainCamera);
    if (trainLevel() && player)
        if (auto* walker = player->getComponent<SplineWalker>()) {
            // Slot 0 belongs to the scene's main camera, so the walker's cameras fill the slots
            // from 1 on; any that do not fit are left out.
            size_t slot = 1;
            for (const auto& cam : walker->additionalCameras) {
                if (slot >= totalPlayer_Cameras.size()) break;
                totalPlayer_Cameras[slot++] = cam;
            }
        }
    // The scene's follow camera trails whatever the player drives.
    if (GameObject* main = totalPlayer_Cameras[0].get())
        if (GameObject* followed = trainLevel() ? player.get() : Bus.get())
            if (auto* follow = main->getComponent<Ardent::RailKit::SmoothFollow>()) follow->target = followed;

    const float max = maxSpeedOf(selectedTrain, selectedLevel_Prefs);
    if (max >= 0.0f) train_MaxSpeed = max;
    const float factor = hudFactorOf(selectedTrain);
    if (HUD* hud = _hud.get(); hud && factor >= 0.0f) hud->slidingIncreaingDecresingFactor = factor;

    setTunnelMarkers();
    setSkyAndLight();

    // Read after the train's own factor has gone to the HUD, so breakingFactor gets the final
    // value.
    if (HUD* hud = _hud.get()) breakingFactor = hud->slidingIncreaingDecresingFactor;

    temp.clear();
    for (GameObject* g : GameObject::findGameObjectsWithTag(kTagTrainAmb))
        temp.emplace_back(g);
}

void Gameplay_Script_Handler::loadNextLevel(int level) {
    GameObject* root = totalLevels.at(static_cast<size_t>(level)).get();
    if (!root) return;
    root->setActive(true);
    // A bus level is ready once its root is active; the locomotive and the count-down below are
    // for train levels only.
    if (!isTrainLevel(level)) return;
    if (selectedTrain >= 0 && selectedTrain < static_cast<int>(trains.size()))
        if (GameObject* tmpl = trains[static_cast<size_t>(selectedTrain)].get())
            if (GameObject* spawn = childOf(root, 2))
                engine::instantiate(tmpl, spawn->transform().position(), spawn->transform().rotation());
    // Times are stored from level 1, so level 3 takes entry 2, and a level without an entry keeps
    // the timer's own value. The count-down is set up but stopped; doorCloseRoutine lets it run
    // once the first boarding is over.
    if (TimeScript* t = timer()) {
        const size_t i = static_cast<size_t>(level - 1);
        if (i < totalTime_Aloted.size()) t->TimerVal = totalTime_Aloted[i];
        t->initalized = true;
        t->Stop = true;
    }
}

void Gameplay_Script_Handler::setMarker(const engine::Ref<GameObject>& marker, bool goingUnderGround) {
    if (GameObject* m = marker.get())
        if (auto* u = m->getComponent<UnderGroundDetection>()) u->isGoingUnderGround = goingUnderGround;
}

// Each level uses one of three marker pairs, and within a pair the ending marker is set to going
// under ground and the other one to not. Level 5 matches no case and leaves the markers as the
// scene has them.
void Gameplay_Script_Handler::setTunnelMarkers() {
    switch (selectedLevel_Prefs) {
    case 1:
    case 2:
    case 6:
    case 7:
    case 9:
    case 11:
    case 12:
    case 14:
        setMarker(caveEndingSideEntrance_Tunnel, true);
        setMarker(caveStartingSideEntrance_Tunnel, false);
        break;
    case 3:
    case 8:
    case 10:
    case 13:
    case 15:
        setMarker(caveEnding, true);
        setMarker(caveEntrance, false);
        break;
    case 4:
        setMarker(caveEndingSideEntrance_Subway, true);
        setMarker(caveStartingSideEntrance_Subway, false);
        break;
    default:
        break;
    }
}

// Called from both Awake and Start, so it only assigns fixed values and a second run changes
// nothing. A level not listed, such as 14, keeps the scene's sky and light, and an empty material
// leaves the sky as it is.
void Gameplay_Script_Handler::setSkyAndLight() {
    engine::Light* light = directionLight ? directionLight->getComponent<engine::Light>() : nullptr;
    auto sky = [](const std::shared_ptr<engine::Material>& m) {
        if (m) engine::RenderSettings::setSkybox(m);
    };
    switch (selectedLevel_Prefs) {
    case 6:
    case 8:
    case 11:
    case 13:
        sky(skyboxMat1);
        break;
    case 7:
    case 9:
    case 12:
        sky(skyboxMat2);
        if (light) light->intensity = 0.75f;
        break;
    case 10:
        sky(skyboxMat3);
        if (light) {
            light->intensity = 0.5f;
            light->color = engine::Color{1, 1, 1, 1};
        }
        break;
    default:
        break;
    }
}

void Gameplay_Script_Handler::Start() {
    // The scene's own sky is put up when its load completes, after scene start: the level's sky goes
    // back up before the first frame.
    setSkyAndLight();
    if (selectedLevel_Prefs == 2) StartCoroutine(Cutscenelev2());
}

// Only a train level waits behind the loading screen; any other goes straight to the objective.
// After the wait the driving controls are hidden, so the player cannot set off before the
// passengers have boarded.
engine::Routine Gameplay_Script_Handler::loadingRoutine() {
    if (trainLevel()) {
        setActive(loadingScreenObject, true);
        co_await engine::seconds(engine::Random::range(4, 5));
        setActive(loadingScreenObject, false);
        hide_all_game_play_buttons();
        if (GameObject* scenery = childOf(childOf(levelRoot(), 1), 0))
            if (auto* anim = scenery->getComponent<engine::Animation>()) anim->setEnabled(true);
    }
    initializeObjective_Text();
}

void Gameplay_Script_Handler::initializeObjective_Text() {
    GameObject* dialog = objective_dailoug.get();
    if (!dialog) return;
    // Level 4 takes entry 3. Level 0 would wrap round to a huge index and fail the size test
    // below, so the dialog would open with the text it already has.
    const size_t i = static_cast<size_t>(selectedLevel_Prefs - 1);
    if (GameObject* t = childOf(childOf(childOf(dialog, 0), 0), 0))
        if (auto* text = t->getComponent<engine::Text>(); text && i < objectiveText.size())
            text->text = objectiveText[i];
    dialog->setActive(true);
}

void Gameplay_Script_Handler::Ok_dailoug_pressed() {
    setActive(objective_dailoug, false);
    if (busLevel())
        for (auto* m : {&Map2, &Map5, &Map9, &Map12, &Map14, &Controller})
            setActive(*m, true);
    if (SoundManager_Script* s = sound()) s->buttonClickSound();
}

// loadingRoutine, started in Awake, opens the objective without a wait on this level, so it is
// hidden again for the length of the cut scene. While gp_4 is hidden, DrivingKeys feeds the bus
// zeros, so the keys cannot drive it before the reveal is over.
engine::Routine Gameplay_Script_Handler::Cutscenelev2() {
    setActive(CutScene2, true);
    setActive(Buscam, false);
    setActive(gp_4, false);
    setActive(Map2, false);
    setActive(objective_dailoug, false);
    co_await engine::seconds(kBusRevealSeconds);
    setActive(Bus, true);
    setActive(Buscam, true);
    setActive(Map2, true);
    setActive(objective_dailoug, true);
    setActive(CutScene2, false);
    setActive(gp_4, true);
}

engine::Routine Gameplay_Script_Handler::Cutscenelev1() {
    setActive(CutScene1, true);
    co_await engine::seconds(kEndCutSceneSeconds);
    setActive(CutScene1, false);
}

// ---------------------------------------------------------------- buttons and displays

void Gameplay_Script_Handler::show_all_game_play_buttons() {
    setActive(gp_1, true);
    setActive(gp_2, true);
    if (trainLevel()) {
        engine::log("in train");
        setActive(gp_4, false);
        setActive(gp_3, true);
    } else {
        engine::log("in bus");
        setActive(gp_3, false);
    }
}

void Gameplay_Script_Handler::hide_all_game_play_buttons() {
    for (auto* g : {&gp_1, &gp_2, &gp_3, &gp_4})
        setActive(*g, false);
    // A brake button hidden while it is held may never report its release, so the brake is let go
    // here.
    if (HUD* hud = _hud.get()) hud->applyBrakes_Up();
}

void Gameplay_Script_Handler::displaySpeed(float temp_) {
    // Stored before the cap is tested, so the value stays current even for a train whose speed is
    // not shown.
    displayedSpeed_ = temp_;
    const int cap = speedCap(selectedTrain, selectedLevel_Prefs);
    if (cap <= 0) return;
    if (engine::Text* t = speedText.get()) t->text = speedLabel(temp_, cap);
}

// Runs every frame. adHold_ is true only if this function did the freezing, so it undoes its own
// hold and no other. An ad over a running level sets the scale from 1 to kFrozenTimeScale once;
// later frames find it no longer 1 and change nothing. When the ad closes the scale goes back to
// 1, unless the pause dialog is open.
void Gameplay_Script_Handler::holdWhileAdCovers() {
    // An ad over the whole window hides the level: a train left running behind it would run away and a
    // count-down would tick away unseen, so the level waits until the player closes the ad.
    const float running = 1.0f;
    if (AdsUtility::coversScreen()) {
        // Only a running level is held: a pause or an end dialog already holds its own time.
        if (engine::Time::timeScale() == running) {
            engine::Time::setTimeScale(kFrozenTimeScale);
            adHold_ = true;
        }
        return;
    }
    if (!adHold_) return;
    adHold_ = false;
    if (pause_dailoug && pause_dailoug->activeInHierarchy()) {
        // The pause ad came with the pause dialog: the level stays frozen under the dialog, at once rather
        // than half a second after the ad.
        if (pauseRoutine_) {
            StopCoroutine(pauseRoutine_);
            pauseRoutine_ = 0;
        }
        engine::Time::setTimeScale(kFrozenTimeScale);
    } else if (engine::Time::timeScale() == kFrozenTimeScale) {
        // Reached only if the scale is still the one set for the ad; a value that other code has
        // set in the meantime is kept.
        engine::Time::setTimeScale(running);
    }
}

void Gameplay_Script_Handler::Update() {
    holdWhileAdCovers();
    if (engine::Input::getKeyDown(engine::Key::Escape)) pause_game_play();
    // Each flag is cleared before its dialog opens, so setting it once opens the dialog once.
    if (level_complete_test) {
        level_complete_test = false;
        level_complete_dailoug();
    }
    if (level_fail_test) {
        level_fail_test = false;
        level_fail_dailoug();
    }
}

void Gameplay_Script_Handler::pause_game_play() {
    if (SoundManager_Script* s = sound()) {
        s->buttonClickSound();
        s->gp_Sound_Stop();
    }
    engine::log("Interstitial Call Sent Now Show Ad = Pause Interstitial");
    AdsUtility::showAd(kPauseAdPlacement);
    AdsUtility::showBigBanner(AdsUtility::BigBannerPosition::Right);
    AdsUtility::hideBanner();
    if (!busLevel())
        if (engine::AudioSource* a = playerSound()) a->setEnabled(false);
    for (auto& g : temp)
        if (GameObject* o = g.get())
            if (auto* a = o->getComponent<engine::AudioSource>()) a->setEnabled(false);
    if (TimeScript* t = timer()) t->Stop = true;
    // A second pause while the first still waits starts the wait again rather than running two.
    if (pauseRoutine_) StopCoroutine(pauseRoutine_);
    // The dialog opens at once, while the freeze follows kPauseDelay seconds later. The handle is
    // kept so that a resume, a second pause or the end of an ad can cancel a freeze that is still
    // to come.
    pauseRoutine_ = StartCoroutine(freezeAfterPause());
    setActive(pause_dailoug, true);
}

engine::Routine Gameplay_Script_Handler::freezeAfterPause() {
    co_await engine::seconds(kPauseDelay);
    // Cleared as soon as the wait is over, so a non-zero handle means a freeze is pending and a
    // finished routine is not stopped by mistake.
    pauseRoutine_ = 0;
    engine::Time::setTimeScale(kFrozenTimeScale);
}

void Gameplay_Script_Handler::resume_game_play() {
    if (SoundManager_Script* s = sound()) {
        s->buttonClickSound();
        s->gp_Sound_Resume();
    }
    if (!busLevel())
        if (engine::AudioSource* a = playerSound()) a->setEnabled(true);
    // A resume inside the half second before the freeze cancels it, so game time never stands still
    // with the pause dialog closed.
    if (pauseRoutine_) {
        StopCoroutine(pauseRoutine_);
        pauseRoutine_ = 0;
    }
    if (TimeScript* t = timer()) t->Stop = false;
    show_all_game_play_buttons();
    setActive(pause_dailoug, false);
    // Comes after the pending freeze has been cancelled; the other way round, the routine could
    // still stop the time again.
    engine::Time::setTimeScale(1.0f);
    AdsUtility::hideBigBanner();
    AdsUtility::showBanner();
}

void Gameplay_Script_Handler::restart_game_play() {
    if (SoundManager_Script* s = sound()) s->buttonClickSound();
    // Restart can be chosen from the frozen pause state, and the time scale outlives the scene, so
    // it is put back before loading.
    engine::Time::setTimeScale(1.0f);
    engine::Engine& e = engine::Engine::get();
    const int index = e.activeScene().buildIndex();
    // A negative index means the scene is not in the build list, so it is reloaded by name.
    if (index >= 0)
        e.loadScene(index);
    else
        e.loadScene(e.activeScene().name());
    AdsUtility::hideBigBanner();
    AdsUtility::showBanner();
}

void Gameplay_Script_Handler::home() {
    if (SoundManager_Script* s = sound()) s->buttonClickSound();
    engine::Time::setTimeScale(1.0f);
    // The number is a position in the build list, so reordering the scenes there changes where
    // this leads.
    engine::Engine::get().loadScene(1);
    AdsUtility::hideBigBanner();
    AdsUtility::showBanner();
}

// With cameras in slots 1 and 3 only, successive presses give 1, 3 and 0: slot 4 is empty, 5 is
// out of range, and the else branch returns to the main camera.
void Gameplay_Script_Handler::changeCamera_Angles() {
    const int slots = static_cast<int>(totalPlayer_Cameras.size());
    auto filled = [&](int i) { return i >= 0 && i < slots && totalPlayer_Cameras[static_cast<size_t>(i)]; };
    ++currentCameras;
    // Empty slots are passed over, so a locomotive with fewer cameras (and a bus, with none) cycles
    // through what it has and the player is never left looking through no camera.
    while (currentCameras >= 1 && currentCameras <= 4 && !filled(currentCameras))
        ++currentCameras;
    // All of them go off before one goes on, so no two cameras of the list stay active together.
    for (int i = 0; i < slots; ++i)
        if (filled(i)) totalPlayer_Cameras[static_cast<size_t>(i)]->setActive(false);
    if (currentCameras >= 1 && currentCameras <= 4) {
        totalPlayer_Cameras[static_cast<size_t>(currentCameras)]->setActive(true);
    } else {
        if (filled(0)) totalPlayer_Cameras[0]->setActive(true);
        currentCameras = 0;
    }
}

// The lamp is found by its place in the locomotive's hierarchy. For trains 0 and 1 it is the last
// child. For trains 2 and 3 it is a child of the first child, at an index equal to the child count
// of that object's own first child: if c00 has 3 children, the lamp is child 3 of c0. Adding or
// moving children in a train changes what is found.
GameObject* Gameplay_Script_Handler::headlightObject() const {
    GameObject* p = player.get();
    if (!p) return nullptr;
    switch (selectedTrain) {
    case 0:
    case 1:
        return childOf(p, p->transform().childCount() - 1);
    case 2:
    case 3: {
        GameObject* c0 = childOf(p, 0);
        GameObject* c00 = childOf(c0, 0);
        return c00 ? childOf(c0, c00->transform().childCount()) : nullptr;
    }
    default:
        return nullptr;
    }
}

void Gameplay_Script_Handler::lightEnableDisable() {
    lightEnable = !lightEnable;
    // Picture 0 stands for lights on and 1 for off. Button and lamp both follow lightEnable, which
    // flips even if either of them is missing.
    const size_t picture = lightEnable ? 0 : 1;
    if (GameObject* b = lightButton.get())
        if (auto* img = b->getComponent<engine::Image>(); img && picture < lightMode.size())
            img->sprite = lightMode[picture];
    if (GameObject* lamp = headlightObject()) lamp->setActive(lightEnable);
}

void Gameplay_Script_Handler::playHorn_Sound() {
    // The horn plays from the audio source on this object, apart from the player's own source,
    // which pausing switches off.
    if (auto* a = getComponent<engine::AudioSource>()) a->Play();
}

void Gameplay_Script_Handler::playHorn_SoundUp() {
    if (auto* a = getComponent<engine::AudioSource>(); a && a->isPlaying()) a->Stop();
}

void Gameplay_Script_Handler::ShootPressed() {
    if (engine::Component* g = Gunshoot.get()) g->callHandler(kGunPressed);
}

void Gameplay_Script_Handler::ShootNotPressed() {
    if (engine::Component* g = Gunshoot.get()) g->callHandler(kGunNotPressed);
}

// ---------------------------------------------------------------- first station doors

float Gameplay_Script_Handler::doorWait(int level) {
    // doorOpenRoutine spends this wait twice, before the doors open and again before the button
    // returns: 2 s brings the button back after 4 s, 4 s after 8 s.
    switch (level) {
    case 3:
    case 4:
    case 5:
    case 8:
    case 9:
    case 10:
        return 2.0f;
    default:
        return 4.0f;
    }
}

void Gameplay_Script_Handler::openDoor() {
    // One button both opens and closes the doors, with toggleDoorEvent choosing which. It is
    // hidden first so that no second press can start another routine while one runs;
    // doorOpenRoutine shows it again when it is time to close.
    setActive(openDoor_button, false);
    if (!toggleDoorEvent) {
        toggleDoorEvent = true;
        StartCoroutine(doorOpenRoutine(doorWait(selectedLevel_Prefs)));
    } else {
        toggleDoorEvent = false;
        StartCoroutine(doorCloseRoutine());
    }
}

void Gameplay_Script_Handler::setWagonDoors(bool open) {
    GameObject* p = player.get();
    auto* w = p ? p->getComponent<SplineWalker>() : nullptr;
    if (!w) return;
    for (auto& wagon : w->allLocomotorVagonsList)
        if (GameObject* o = wagon.get())
            for (auto* anim : o->getComponentsInChildren<engine::Animator>(true))
                if (anim->hasParameter(kOpenTrainDoors)) anim->SetBool(kOpenTrainDoors, open);
}

// The passengers set off first, so they are already on their way when the doors open. The button
// comes back only after the second wait, which gives them time to board.
engine::Routine Gameplay_Script_Handler::doorOpenRoutine(float d) {
    if (GameObject* b = door_Open_button.get())
        if (auto* img = b->getComponent<engine::Image>(); img && doors.size() > 1) img->sprite = doors[1];
    if (GameObject* group = childOf(childOf(levelRoot(), 0), 0))
        if (auto* people = group->getComponent<Person_MovementHandler>()) people->initalize_Movement();
    co_await engine::seconds(d);
    setWagonDoors(true);
    if (SoundManager_Script* s = sound()) s->otherSfx_Sounds(s->trainDoors, false);
    co_await engine::seconds(d);
    setActive(openDoor_button, true);
}

// Ends the boarding: the opening scenery goes, the doors shut and the passengers are disabled.
// Only then do the driving controls return and the count-down start, so boarding costs the player
// none of the level's time.
engine::Routine Gameplay_Script_Handler::doorCloseRoutine() {
    co_await engine::seconds(1.0);
    if (GameObject* scenery = childOf(levelRoot(), 1)) scenery->setActive(false);
    setWagonDoors(false);
    if (GameObject* group = childOf(childOf(levelRoot(), 0), 0))
        if (auto* people = group->getComponent<Person_MovementHandler>()) people->disableAll();
    if (SoundManager_Script* s = sound()) s->otherSfx_Sounds(s->trainDoors, false);
    show_all_game_play_buttons();
    setActive(openDoor_button, false);
    if (TimeScript* t = timer()) t->Stop = false;
}

void Gameplay_Script_Handler::OnDisable() {
    // Puts the banners back however the scene ends, for instance when it is left while paused,
    // when pause_game_play has swapped them.
    AdsUtility::hideBigBanner();
    AdsUtility::showBanner();
}

void Gameplay_Script_Handler::OnDestroy() {
    // Cleared only if it still points here: if the next scene's handler has registered before this
    // one is destroyed, its entry must survive.
    if (gsh == this) gsh.reset();
    if (active == this) active.reset();
}

void Gameplay_Script_Handler::declare(engine::TypeBuilder<Gameplay_Script_Handler>& t) {
    using G = Gameplay_Script_Handler;
    // The strings are the names the engine knows the fields by, separate from the C++ members, so
    // renaming a member must leave its string alone.
    t.field("objective_dailoug", &G::objective_dailoug)
        .field("objectiveText", &G::objectiveText)
        .field("TextMileage", &G::TextMileage)
        .field("TextCoins", &G::TextCoins)
        .field("gp_1", &G::gp_1)
        .field("gp_2", &G::gp_2)
        .field("gp_3", &G::gp_3)
        .field("gp_4", &G::gp_4)
        .field("loadingScreenObject", &G::loadingScreenObject)
        .field("pause_dailoug", &G::pause_dailoug)
        .field("level_fail", &G::level_fail)
        .field("level_complete", &G::level_complete)
        .field("totalLevels", &G::totalLevels)
        .field("trains", &G::trains)
        .field("level_complete_or_fail_event", &G::level_complete_or_fail_event)
        .field("level_complete_test", &G::level_complete_test)
        .field("level_fail_test", &G::level_fail_test)
        .field("rate_us_dialoug", &G::rate_us_dialoug)
        .field("openDoor_button", &G::openDoor_button)
        .field("player", &G::player)
        .field("ShootButton", &G::ShootButton)
        .field("selectedLevel_Prefs", &G::selectedLevel_Prefs)
        .field("selectedTrain", &G::selectedTrain)
        .field("currentCameras", &G::currentCameras)
        .field("_hud", &G::_hud)
        .field("pathN", &G::pathN)
        .field("speedText", &G::speedText)
        .field("toggleDoorEvent", &G::toggleDoorEvent)
        .field("totalTime_Aloted", &G::totalTime_Aloted)
        .field("totalPlayer_Cameras", &G::totalPlayer_Cameras)
        .field("train_MaxSpeed", &G::train_MaxSpeed)
        .field("doors", &G::doors)
        .field("door_Open_button", &G::door_Open_button)
        .field("otherDoor_OpenButton", &G::otherDoor_OpenButton)
        .field("directionLight", &G::directionLight)
        .field("trainStarted", &G::trainStarted)
        .field("totalMillage", &G::totalMillage)
        .field("breakingFactor", &G::breakingFactor)
        .field("mileageText", &G::mileageText)
        .field("Map2", &G::Map2)
        .field("Map5", &G::Map5)
        .field("Map9", &G::Map9)
        .field("Map12", &G::Map12)
        .field("Map14", &G::Map14)
        .field("Controller", &G::Controller)
        .field("CutScene2", &G::CutScene2)
        .field("Bus", &G::Bus)
        .field("Buscam", &G::Buscam)
        .field("CutScene1", &G::CutScene1)
        .field("caveEntrance", &G::caveEntrance)
        .field("caveEnding", &G::caveEnding)
        .field("caveEndingSideEntrance_Subway", &G::caveEndingSideEntrance_Subway)
        .field("caveStartingSideEntrance_Subway", &G::caveStartingSideEntrance_Subway)
        .field("caveStartingSideEntrance_Tunnel", &G::caveStartingSideEntrance_Tunnel)
        .field("caveEndingSideEntrance_Tunnel", &G::caveEndingSideEntrance_Tunnel)
        .field("Gunshoot", &G::Gunshoot)
        .field("skyboxMat1", &G::skyboxMat1)
        .field("skyboxMat2", &G::skyboxMat2)
        .field("skyboxMat3", &G::skyboxMat3)
        .field("temp", &G::temp)
        .field("lightEnable", &G::lightEnable)
        .field("lightMode", &G::lightMode)
        .field("lightButton", &G::lightButton)
        .field("coinsEarned", &G::coinsEarned)
        .field("congratsText", &G::congratsText)
        .field("milageText", &G::milageText)
        .field("coinText", &G::coinText)
        .field("unlockNewTrain", &G::unlockNewTrain)
        .field("failReasonText", &G::failReasonText)
        .field("busCompleteText", &G::busCompleteText)
        .field("newTrainButton", &G::newTrainButton);
    // Handlers are called by these names, so they have to match the names the callers use exactly.
    t.handler("pause_game_play", &G::pause_game_play)
        .handler("resume_game_play", &G::resume_game_play)
        .handler("restart_game_play", &G::restart_game_play)
        .handler("home", &G::home)
        .handler("changeCamera_Angles", &G::changeCamera_Angles)
        .handler("lightEnableDisable", &G::lightEnableDisable)
        .handler("playHorn_Sound", &G::playHorn_Sound)
        .handler("playHorn_SoundUp", &G::playHorn_SoundUp)
        .handler("ShootPressed", &G::ShootPressed)
        .handler("ShootNotPressed", &G::ShootNotPressed)
        .handler("Ok_dailoug_pressed", &G::Ok_dailoug_pressed)
        .handler("openDoor", &G::openDoor)
        .handler("level_fail_dailoug", &G::level_fail_dailoug)
        .handler("show_all_game_play_buttons", &G::show_all_game_play_buttons)
        .handler("hide_all_game_play_buttons", &G::hide_all_game_play_buttons);
    declareOutcome(t);
}

SY_COMPONENT(Gameplay_Script_Handler);
