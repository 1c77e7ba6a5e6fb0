#pragma once
// The career level controller: the one component of the gameplay scene that activates the chosen level,
// spawns the chosen locomotive, sets the limits, cameras, sky and tunnel markers of the level, runs the
// loading screen and the objective, and owns the in-level buttons (pause, resume, restart, home, camera,
// headlights, horn, shoot).
#include "engine/Engine.h"
#include "rail/RailLevel.h"

#include <memory>
#include <string>
#include <vector>

namespace Ardent::RailKit {
class pathNodes;
}
namespace engine {
class Text;
class Sprite;
class Material;
class AudioClip;
class AudioSource;
} // namespace engine
class HUD;
class TimeScript;

class Gameplay_Script_Handler : public Ardent::RailKit::RailLevel {
  public:
    static constexpr const char* kTagPlayer = "Player";
    static constexpr const char* kTagMainCamera = "MainCamera";
    static constexpr const char* kTagTrainAmb = "Train_Amb";
    static constexpr const char* kDesignEventStarted = "User_Started_";
    static constexpr const char* kDesignEventFailed = "User_Failed_";
    static constexpr const char* kDesignEventCompleted = "User_Completed_";
    static constexpr const char* kDesignEventRated = "Rated_from_Gameplay";
    static constexpr const char* kOpenTrainDoors = "open_trainDoors";
    static constexpr int kLevelCount = 15;
    static constexpr int kCameraSlots = 5;
    /// @brief Time scale of a paused or ended level: game time stands still but is never stopped outright.
    static constexpr float kFrozenTimeScale = 0.0000001f;
    static constexpr float kPauseDelay = 0.5f;
    static constexpr float kLoadingSeconds = 4.0f;
    static constexpr float kBusRevealSeconds = 15.0f;
    static constexpr float kEndCutSceneSeconds = 50.0f;
    /// @brief Time scale once the coin count-up has ended: the finished dialog holds still.
    static constexpr float kCountedTimeScale = 0.00001f;
    static constexpr int kCoinStep = 500;
    static constexpr int kMileageBonus = 10000;
    static constexpr int kMileageBonusAbove = 150;
    static constexpr float kNotNowFreezeDelay = 1.5f;
    static constexpr int kRateLevel = 3;

    // Fields in the order the scene sets them.
    engine::Ref<engine::GameObject> objective_dailoug;
    std::vector<std::string> objectiveText;
    engine::Ref<engine::GameObject> TextMileage, TextCoins;
    engine::Ref<engine::GameObject> gp_1, gp_2, gp_3, gp_4;
    engine::Ref<engine::GameObject> loadingScreenObject;
    engine::Ref<engine::GameObject> pause_dailoug;
    engine::Ref<engine::GameObject> level_fail, level_complete;
    std::vector<engine::Ref<engine::GameObject>> totalLevels;
    std::vector<engine::Ref<engine::GameObject>> trains;
    bool level_complete_or_fail_event = false;
    bool level_complete_test = false, level_fail_test = false;
    engine::Ref<engine::GameObject> rate_us_dialoug;
    engine::Ref<engine::GameObject> openDoor_button;
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::GameObject> ShootButton;
    int selectedLevel_Prefs = 1;
    int selectedTrain = 0;
    int currentCameras = 0;
    engine::Ref<HUD> _hud;
    /// @brief Start path of a train level, read by the locomotive's walker while it is created.
    engine::Ref<Ardent::RailKit::pathNodes> pathN;
    engine::Ref<engine::Text> speedText;
    bool toggleDoorEvent = false;
    std::vector<float> totalTime_Aloted;
    std::vector<engine::Ref<engine::GameObject>> totalPlayer_Cameras;
    float train_MaxSpeed = 0.0f;
    std::vector<std::shared_ptr<engine::Sprite>> doors;
    engine::Ref<engine::GameObject> door_Open_button;
    engine::Ref<engine::GameObject> otherDoor_OpenButton;
    engine::Ref<engine::GameObject> directionLight;
    bool trainStarted = false;
    int totalMillage = 0;
    float breakingFactor = 0.0f;
    engine::Ref<engine::Text> mileageText;
    engine::Ref<engine::GameObject> Map2, Map5, Map9, Map12, Map14;
    engine::Ref<engine::GameObject> Controller;
    engine::Ref<engine::GameObject> CutScene2, Bus, Buscam, CutScene1;
    engine::Ref<engine::GameObject> caveEntrance, caveEnding, caveEndingSideEntrance_Subway,
        caveStartingSideEntrance_Subway, caveStartingSideEntrance_Tunnel, caveEndingSideEntrance_Tunnel;
    /// @brief The gun of a gun level (its component is the combat's; reached by its operations' names).
    engine::Ref<engine::Component> Gunshoot;
    std::shared_ptr<engine::Material> skyboxMat1, skyboxMat2, skyboxMat3;
    /// @brief The controller of the loaded career level; none outside the career.
    static engine::Ref<Gameplay_Script_Handler> gsh;
    std::vector<engine::Ref<engine::GameObject>> temp;
    bool lightEnable = false;
    std::vector<std::shared_ptr<engine::Sprite>> lightMode;
    engine::Ref<engine::GameObject> lightButton;
    int coinsEarned = 0;
    engine::Ref<engine::GameObject> congratsText, milageText, coinText, unlockNewTrain;
    /// @brief The fail dialog's line saying why the run ended.
    engine::Ref<engine::Text> failReasonText;
    /// @brief The complete dialog's body in a bus level (which pays no coins and counts no mileage) and its
    /// new-locomotive button, which a bus level does not offer.
    engine::Ref<engine::GameObject> busCompleteText, newTrainButton;

    // Level sets: fixed by the game, not by the scene.
    static bool isTrainLevel(int level);
    static bool isBusLevel(int level);
    static bool isGunLevel(int level);
    /// @brief Speed shown at full speed, and the cap of the speed display; 0 for an unknown locomotive.
    static int speedCap(int train, int level);
    /// @brief The locomotive's speed limit in walker units; < 0 for an unknown locomotive (left as it is).
    static float maxSpeedOf(int train, int level);
    /// @brief The HUD's acceleration step for a locomotive; < 0 where the HUD keeps its own.
    static float hudFactorOf(int train);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    Ardent::RailKit::pathNodes* levelStartPath() override { return pathN.get(); }
    /// @brief The player's walker reports its speed here every physics step.
    void displaySpeed(float temp) override;
    /// @brief The speed last reported, in walker units.
    float displayedSpeed() const { return displayedSpeed_; }
    void show_all_game_play_buttons();
    void hide_all_game_play_buttons();
    void loadNextLevel(int level);
    void initializeObjective_Text();

    // Buttons.
    void pause_game_play();
    void resume_game_play();
    void restart_game_play();
    void home();
    void changeCamera_Angles();
    void lightEnableDisable();
    void playHorn_Sound();
    void playHorn_SoundUp();
    void ShootPressed();
    void ShootNotPressed();
    void Ok_dailoug_pressed();
    /// @brief The first station's door button: opens the doors, and closes them on the next press.
    void openDoor();
    /// @brief Seconds between the steps of opening the doors at the first station.
    static float doorWait(int level);

    /// @brief Opens the fail dialog, once per scene.
    void level_fail_dailoug();
    /// @brief Says on the fail dialog why the run ended; the first cause of a scene stays.
    void setFailReason(const std::string& why);
    /// @brief The run has failed and said why; its fail dialog may still be on its way.
    bool failureNamed() const { return failReasonSet_; }
    /// @brief Opens the complete dialog, once per scene (and not after a failure): unlocks, pays, counts up.
    void level_complete_dailoug();
    /// @brief Stores the run's mileage, pays the one-time mileage bonus and counts the mileage up.
    void addMilliage();
    void hide_level_complete_Bus_Show();
    // Buttons of the end dialogs.
    void next_button_pressed();
    void not_now_rate();
    void rateUSButton();
    void newTrainUnlock();
    void unlockNow();
    void notNowUnlock_Train();
    /// @brief Sets every wagon's "open_trainDoors" on the player's train.
    void setWagonDoors(bool open);

    engine::Routine loadingRoutine();
    engine::Routine Cutscenelev2();
    engine::Routine Cutscenelev1();

    /// @brief The headlight object of the player's locomotive by the index rule of the locomotive; none for
    /// an unknown locomotive.
    engine::GameObject* headlightObject() const;
    /// @brief The sound source on the player (the locomotive's engine sound).
    engine::AudioSource* playerSound() const;
    TimeScript* timer() const;
    /// @brief True while a pause waits to freeze game time.
    bool pausePending() const { return pauseRoutine_ != 0; }
    /// @brief True while game time stands still because an ad covers the window.
    bool heldForAd() const { return adHold_; }

    static void declare(engine::TypeBuilder<Gameplay_Script_Handler>& t);

  private:
    engine::Routine freezeAfterPause();
    engine::Routine doorOpenRoutine(float d);
    engine::Routine doorCloseRoutine();
    engine::Routine coinCountUp();
    engine::Routine mileageCountUp();
    engine::Routine freezeAfterNotNow();
    /// @brief Holds game time at `scale`; the count-ups stop advancing there, so they show their exact
    /// totals at once.
    void freezeEnded(float scale);
    static void declareOutcome(engine::TypeBuilder<Gameplay_Script_Handler>& t);
    void holdWhileAdCovers();
    void setTunnelMarkers();
    void setSkyAndLight();
    static void setMarker(const engine::Ref<engine::GameObject>& marker, bool goingUnderGround);
    bool trainLevel() const { return isTrainLevel(selectedLevel_Prefs); }
    bool busLevel() const { return isBusLevel(selectedLevel_Prefs); }
    engine::GameObject* levelRoot() const;

    int pauseRoutine_ = 0;
    int mileageRoutine_ = 0;
    bool failReasonSet_ = false;
    bool adHold_ = false;
    float displayedSpeed_ = 0.0f;
};
