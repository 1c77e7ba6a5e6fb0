#pragma once
// The controller of the rail-layout builder scene. One component, its work kept apart by concern:
// buttons, messages and camera sliders (RkTrainGameController.cpp), editing the grid
// (RkTrainGameControllerEditing.cpp), saved layouts (RkTrainGameControllerLayouts.cpp), building the 3D
// layout (RkTrainGameControllerBuilding.cpp) and running it with the grid as the station panel
// (RunningLayout, shared with the players of built-in layouts).
#include "builder/BuilderNames.h"
#include "builder/GridEditHistory.h"
#include "builder/RunningLayout.h"
#include "engine/Engine.h"
#include "kit/Names.h"
#include "storage/CreatedRoadsAPI.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class Sprite;
class SpriteRenderer;
class Text;
class Texture2D;
} // namespace engine

namespace Ardent::RailKit {

class OnMouseEventController;
class RkOnCreateBaseController;

class RkTrainGameController : public RunningLayout {
  public:
    enum class RailGameMode : int32_t { Setting = 0, Running = 1 };

    static constexpr int numberOfTilesOnStationPanel = 140;

    // Builder buttons, by their object names.
    static constexpr const char* kButtonCreateTrack = "ButtonCreateTrack";
    static constexpr const char* kButtonPlayTrack = BuilderNames::kButtonPlayTrack;
    static constexpr const char* kButtonSaveRailTrack = "ButtonSaveRailTrack";
    static constexpr const char* kButtonCleanTrack = "ButtonCleanTrack";
    static constexpr const char* kButtonReload = "ButtonReload";
    static constexpr const char* kButtonMainMenu = "ButtonMainMenu";
    static constexpr const char* kButtonViewStationController = "ButtonViewStationController";
    static constexpr const char* kButtonUndo = "ButtonUndo";
    static constexpr const char* kButtonRedo = "ButtonRedo";
    static constexpr const char* kButtonDeleteAsset = "ButtonDeleteAsset";
    static constexpr const char* kButtonConfirmDeleteTrack = "ButtonConfirmDeleteTrack";
    static constexpr const char* kButtonCancelDeleteTrack = "ButtonCancelDeleteTrack";
    static constexpr const char* kButtonSavedTracks = "ButtonSavedTracks";
    // Scene objects found by name.
    static constexpr const char* kInputFieldTrackName = "InputFieldTrackName";
    static constexpr const char* kContentCreatedassetDataRoot = BuilderNames::kContentCreatedassetDataRoot;
    static constexpr const char* kScrollViewCreatedDataView = "ScrollViewCreatedDataView";
    static constexpr const char* kPanelToDragSpritesList = "PanelToDragSpritesList";
    static constexpr const char* kPanelTrackPartChoice = "PanelTrackPartChoice";
    static constexpr const char* kTextMessageOnGameSettings = "TextMessageOnGameSettings";
    static constexpr const char* kPanelConfirmDeleteTrack = "PanelConfirmDeleteTrack";
    static constexpr const char* kTextConfirmDeleteTrack = "TextConfirmDeleteTrack";
    static constexpr const char* kSliderCameraZoom = "SliderCameraZoom";
    static constexpr const char* kSliderCameraZoomMoveDX = "SliderCameraZoomMoveDX";
    static constexpr const char* kSliderCameraZoomMoveUPDOWN = "SliderCameraZoomMoveUPDOWN";
    // List items.
    static constexpr const char* kTextAssetName = BuilderNames::kTextAssetName;
    static constexpr const char* kImageTrackType = BuilderNames::kImageTrackType;
    static constexpr const char* kButtonLoadAsset = "ButtonLoadAsset";
    static constexpr const char* kPropImage = Names::kPropImage;
    static constexpr const char* kEmptyCellSprite = "basePlaneBordered";
    // Messages shown on the message line.
    static constexpr const char* kMsgLoading = "Loading...";
    static constexpr const char* kMsgNothingToPlay = "Can Not Play, No Train Or Car Found!";
    static constexpr const char* kMsgBadTrackName = "Can Not Save, Use Another Track Name!";
    static constexpr const char* kMsgSaveFailed = "Can Not Save, The Track Was Not Written!";
    static constexpr const char* kMsgPointsLocked = "Points locked: a train is on them";
    static constexpr const char* kMsgStopToReverse = "Stop the train (Slower) to reverse it";
    static constexpr const char* kMsgReverseBlocked = "Can not reverse: another train is on that track";
    static constexpr const char* kMsgReversed = "Reversed: press Faster to go";
    static constexpr const char* kMsgEndOfLine = "End of the line: press Reverse (R), then Faster";
    /// @brief Added to the saved message when the layout was saved and its picture was not.
    static constexpr const char* kMsgPictureNotSaved = ", but its picture could not be written";
    static constexpr const char* kMsgLoadFailed = "Can Not Load, The Track Could Not Be Read!";
    static constexpr const char* kMsgNotSavedUnread =
        "Can Not Save, The Track Could Not Be Read And Is Kept As It Is; Reload To Start Anew!";
    static constexpr float kMessageSeconds = 6.0f;
    /// @brief The message after a save, which the reloaded scene shows: "Saved as NAME — find it under My
    /// tracks".
    static std::string savedMessage(const std::string& trackName);
    // Frames of the palette items: the selected part and the others.
    static inline const engine::Color kSelected{0.2f, 0.85f, 0.3f, 1.0f};
    static inline const engine::Color kUnselected{1, 1, 1, 1};
    static constexpr float kVehiclesAfterSeconds = 2.0f;

    RailGameMode railGameMode = RailGameMode::Setting;
    engine::Ref<engine::GameObject> cameraSettings;
    std::vector<engine::Ref<engine::Image>> trackPartImageContainerList;
    std::shared_ptr<engine::Sprite> currentSelectedTrackPartImage;
    engine::Ref<engine::GameObject> defaultCurrentSelectedTrackPartImage;
    std::shared_ptr<engine::Sprite> defaultSpriteOnTrackContainer;
    std::vector<engine::Ref<OnMouseEventController>> _OnMouseEventControllerList;
    bool canClickOnCreatePanel = true;
    engine::Ref<engine::GameObject> ButtonChangeCamera;
    engine::Ref<engine::GameObject> ButtonCreateTrack;
    engine::Ref<engine::GameObject> ButtonReload;
    engine::Ref<engine::GameObject> ButtonSaveRailTrack;
    engine::Ref<engine::GameObject> ButtonViewStationController;
    engine::Ref<engine::Text> TextMessageOnGameSettings;

    void Start() override;
    void Update() override;

    // Messages.
    void gotButtonClick(engine::GameObject* _go);
    void gotClickOnTrackPartSelection(engine::GameObject* _go);
    void gotClickOnTrackPartContainer(engine::GameObject* _go);
    /// @brief A palette picture was dropped into the cell with this index: the cell takes its part.
    void setLastPartInserted(std::string cellIndexText);
    void gotLoadAssetButtonClick(engine::GameObject* _go);
    void gotDeleteAssetButtonClick(engine::GameObject* _go);
    void SliderCameraZoom(engine::GameObject* s);
    void OnSliderCameraZoomSliderPointerEnter();
    void OnSliderCameraZoomSliderPointerExit();
    void animatedPanelIsOpen(std::string panelName);
    void animatedPanelIsClosed(std::string panelName);

    // Buttons and the message line.
    void setButtons(bool playButt, bool reload, bool changeCamera, bool _save, bool viewPanel);
    void showMessage(const std::string& mess);
    std::string getValueBetweenChar(char first, char second, const std::string& completeString);

    // Editing.
    void undoGridEdit();
    void redoGridEdit();
    const GridEditHistory& gridHistory() const { return history_; }

    // Saved layouts.
    void saveTrack(const std::string& trackName, CreatedRoadsAPI::TrackTypeAPI type);
    void popolateCreatedAssets(CreatedRoadsAPI::TrackTypeAPI currentTrackType);

    // Building, and the builder's own part of running.
    engine::Routine createTrack();
    void setBaseStationControllerButtons(bool wantButtActive);
    /// @brief Reverse button and R key: turns the followed train round at a standstill.
    void reverseTrain();
    /// @brief The back key: closes the top dialog or panel, else leaves running mode for the editor with
    /// the same layout, else leaves the editor for the main menu.
    void goBack();

    static void declare(engine::TypeBuilder<RkTrainGameController>& t);

  protected:
    void pointsRefused() override;

  private:
    /// @brief What a reload of the scene hands to the next one: a message and the layout to edit again.
    struct Handover {
        std::string message;
        std::vector<std::string> layout;
        std::string trackName;
        // The layout file the grid came from, so a save after the reload still writes back to it whole.
        std::string loadedFileName;
        std::string loadedFieldText;
        std::vector<CreatedRoadsAPI::UnreadLine> unreadLines;
        bool loadFailed = false;
    };
    static Handover& handover();
    void takeHandover();
    /// @brief The grid as layout lines, empty cells left out.
    std::vector<std::string> gridLines() const;
    /// @brief Editing-only controls are hidden while the layout runs, and Reverse shown.
    void showRunningControls();
    engine::Routine _showMessage(std::string mess);
    engine::Routine i_gotLoadAssetButtonClick(engine::Ref<engine::GameObject> _go);
    void toggleStationPanel();
    void cleanTrack();
    void closeAllPanels();
    void askToDelete(const std::string& fileName);
    void confirmDelete();
    /// @brief Shows a picture in a cell and marks it filled or empty.
    void setCell(engine::GameObject* cell, const std::shared_ptr<engine::Sprite>& sprite, bool isEmpty);
    /// @brief setCell, remembered in an undo step.
    void changeCell(GridEditHistory::Step& step, engine::GameObject* cell,
                    const std::shared_ptr<engine::Sprite>& sprite, bool isEmpty);
    /// @brief Lays a part in a cell (moving the car part if it is one), remembered in an undo step.
    void layPart(engine::GameObject* cell, const std::shared_ptr<engine::Sprite>& part,
                 GridEditHistory::Step& step);
    GridEditHistory::CellState cellState(engine::GameObject* cell) const;
    void applyHistoryStep(const GridEditHistory::Step& step, bool forward);
    std::vector<engine::GameObject*> gridCells() const;
    int cellIndex(engine::GameObject* cell) const;

    /// @brief Says on the message line which lines of the loaded layout could not be read.
    void reportUnreadLines();
    /// @brief The picture of a listed layout, decoded once per scene.
    std::shared_ptr<engine::Texture2D> thumbnailOf(const std::string& fileName);

    /// @brief A press on a filled cell cleared it; released over another cell, the piece goes there.
    void dropPressedPiece();
    /// @brief Says once, when the followed train comes to stand at a buffer stop, how to get it out.
    void hintAtEndOfLine();
    bool endOfLineHinted_ = false;

    GridEditHistory history_;
    engine::Ref<engine::GameObject> pressedCell_;
    std::shared_ptr<engine::Sprite> pressedPiece_;
    bool building_ = false;
    std::string pendingDeleteFileName_;
    // The layout file the grid was loaded from, the name the field showed for it, and the lines of that
    // file the grid could not show: a save of that layout writes back to that file and keeps those lines.
    std::string loadedFileName_;
    std::string loadedFieldText_;
    bool loadFailed_ = false;
    std::vector<CreatedRoadsAPI::UnreadLine> unreadLines_;
    std::map<std::string, std::shared_ptr<engine::Texture2D>> thumbnails_;
};

} // namespace Ardent::RailKit
