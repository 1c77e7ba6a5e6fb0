#pragma once
// The main menu: the main screen with its coin and mileage counters, the locomotive showroom, the store,
// the level selection, the about and settings dialogs, and the way out. It grants the first-start coins,
// turns every rewarded video into one more unlocked level, and takes over when the gameplay scene hands
// the player back ("Coming_From_GP", "unlockIt").
#include "engine/Engine.h"
#include "kit/ProgressKeys.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Text;
class Sprite;
} // namespace engine

class Menus_Script_Handler : public engine::Component {
  public:
    static constexpr const char* kGameplayScene = "Level1";
    static constexpr int kFirstStartCoins = 500;
    /// The graphics choice (1 low, 2 medium, 3 high), kept across runs; 0 until the player picks one.
    static constexpr ProgressKeys::IntKey kGraphicsQualityKey{"menuGraphicsQuality", 0};
    /// Whether the gameplay scene's loading screen shows hints (1) or not (0), written from
    /// enableHints_loadingScreen whenever the menu opens; the career reads it, so the choice also holds
    /// for a level started by itself after the menu has once run.
    static constexpr ProgressKeys::IntKey kLoadingScreenHintsKey{"loadingScreenHints", 1};
    /// A level button's child that shows a padlock while the level is locked.
    static constexpr const char* kLevelLockChild = "Lock";

    engine::Ref<engine::GameObject> loadingScreenObject;
    engine::Ref<engine::GameObject> main_menu_screen;
    engine::Ref<engine::GameObject> level_selection;
    engine::Ref<engine::GameObject> noAbout_US_MoreApps;
    engine::Ref<engine::GameObject> aboutUs_Dialoug;
    std::string aboutUs_text;
    engine::Ref<engine::Text> aboutUs_Text_UI;
    engine::Ref<engine::GameObject> settings_Dialoug;
    engine::Ref<engine::GameObject> lowButton;
    engine::Ref<engine::GameObject> mediumButton;
    engine::Ref<engine::GameObject> highButton;
    std::string fb_Link;
    std::string youTube_Link;
    std::string gPlus_Link;
    std::string twitterLink;
    std::vector<engine::Ref<engine::GameObject>> level;
    int playerPrefUnlockValue = 0;
    bool inLevelSelection = false;
    bool enableHints_loadingScreen = false;
    bool usingAboutUs_Dialoug = false;
    std::vector<engine::Ref<engine::GameObject>> TrainSelectionstuff;
    engine::Ref<engine::GameObject> StoreStuff;
    engine::Ref<engine::GameObject> lockImage;
    engine::Ref<engine::GameObject> selectButton;
    engine::Ref<engine::GameObject> unlockTrain_Button;
    engine::Ref<engine::Text> totalCoins_Text;
    engine::Ref<engine::Text> totalMilage_Text;
    engine::Ref<engine::Text> totalCoins_Text_Store;
    engine::Ref<engine::Text> totalCoins_Text_Tss;
    engine::Ref<engine::GameObject> watchVid;
    int totalEarned_Coins = 0;
    int totalMilage = 0;
    std::vector<std::shared_ptr<engine::Sprite>> graphicsSettings_Buttons_Selected;
    std::vector<std::shared_ptr<engine::Sprite>> graphicsSettings_Buttons_UnSelected;

    static engine::Ref<Menus_Script_Handler> msh;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void playButton();
    void LoadLevelselection();
    void LoadStore();
    void backButton();
    void PlayLevel(int levelNumber);
    void watchVideo();
    void aboutUsDialoug(bool show);
    void settingsDialoug(bool show);
    void changeQuality_Settings(int n);
    void rateUSButton();
    void moreAppsButton();
    void visitFacebook();
    void visitTwitter();
    void visitGooglePlus();
    void visitYoutube();
    void privacyPolicy();
    void updateAllCoins();
    /// The main screen's Quit button: the same question as the back key.
    void exitButton();

    void level_selection_initaliztion();
    void levelCheck();
    void showMainMenuAds();
    void videoAdShown2();
    engine::Routine loadScreenDisplay();
    engine::Routine delayedRightMove();

    /// The screen the back key would leave now: "exit", "settings", "about", "levels", "store",
    /// "showroom" or "main".
    std::string openScreen() const;

    static void declare(engine::TypeBuilder<Menus_Script_Handler>& t);

  private:
    void backKey();
    void askToLeave();
    void showTrainSelection(bool show);
    int wallet() const;
    int subscription_ = 0;
};
