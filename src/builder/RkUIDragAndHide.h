#pragma once
// A builder panel that slides in and out of view when its button is pressed (the palette, the
// settings, the list of saved layouts): by named animation states, or by moving itself each physics
// step toward the marker of its open or closed position.
#include "engine/Engine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
class Camera;
} // namespace engine

namespace Ardent::RailKit {

class RkUIDragAndHide : public engine::Component {
  public:
    enum class MoveMode : int32_t { RightToLeft = 0, LeftToRight = 1, TopToDown = 2, BottonToUp = 3 };
    enum class MoveListClipsOpen : int32_t {
        chatView = 0,
        heliDashBoardOpen = 1,
        PanelSettingsCarRaceOpen = 2,
        PanelGameContainerCarOpen = 3
    };
    enum class MoveListClipsClose : int32_t {
        chatViewClose = 0,
        HeliDashBoardClose = 1,
        PanelSettingsCarRaceClose = 2,
        PanelGameContainerCarClose = 3
    };

    /// Panels with this in their name tell the scene controller when they open and close.
    static constexpr const char* kSettingsMark = "Settings";
    static constexpr float kDefaultMoveSpeed = 10.0f;
    static constexpr float kDragClipDelay = 1.0f;

    MoveMode moveMode = MoveMode::RightToLeft;
    engine::Ref<engine::GameObject> menuBlockerOpen;
    engine::Ref<engine::GameObject> menuBlockerClose;
    engine::Ref<engine::GameObject> buttonActivate;
    float moveSpeed = kDefaultMoveSpeed;
    bool close = false;
    bool open = false;
    bool isOpen = false;
    bool isMoveing = false;
    std::vector<engine::Ref<engine::GameObject>> othersPanelToHide;
    engine::Vec3 currentVectorDirectionOnOpen{0.0f};
    engine::Vec3 currentVectorDirectionOnClose{0.0f};
    std::shared_ptr<engine::AudioClip> tapClip;
    std::shared_ptr<engine::AudioClip> dragClip;
    float WValue = 0.0f;
    float HValue = 0.0f;
    engine::Ref<engine::Camera> cameraToUse;
    bool openAtStart = false;
    MoveListClipsOpen moveListClipsOpen = MoveListClipsOpen::chatView;
    MoveListClipsClose moveListClipsClose = MoveListClipsClose::chatViewClose;
    std::string currentAniOpen;
    std::string currentAniClose;
    bool useAnimations = false;
    int posMoveCount = 0;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    /// @brief Toggles the panel (its button, the builder after building, another panel closing it).
    void gotButtonController();
    /// @brief Marks an open panel closed (an animated one also plays its closing state).
    void gotButtonControllerF(bool forceClose);
    /// @brief Closes the panels of othersPanelToHide that are open and raises them above their siblings.
    void closeOthersPanels();

    static std::string openStateName(MoveListClipsOpen v);
    static std::string closeStateName(MoveListClipsClose v);

    static void declare(engine::TypeBuilder<RkUIDragAndHide>& t);

  private:
    engine::Routine playDragLater();
    void placeBlockers();
    void tellController(const char* message);
    void playState(const std::string& state);
    /// @brief One step of slide in world units along the camera's axes.
    void slide(engine::Vec3 direction, float dt);
    bool keepOpening() const;
    bool keepClosing() const;

    engine::Ref<engine::AudioSource> audio_;
    bool blockersPlaced_ = false;
};

} // namespace Ardent::RailKit
