#pragma once
// Names that travel between the game's folders, the scenes and the relays: tags, the messages the scene
// controllers receive and the scenes they load. Declared once here and used by name everywhere else.
namespace Ardent::RailKit::Names {

// Tags.
inline constexpr const char* kGameControllerTag = "GameController";
inline constexpr const char* kPlayerTag = "Player";
inline constexpr const char* kTrackPartImageContainerTag = "trackPartImageContainer";
inline constexpr const char* kTrackBaseContainerTag = "trackBaseContainer";

// Messages received by the scene controllers.
inline constexpr const char* kGotButtonClick = "gotButtonClick";
inline constexpr const char* kGotClickOnTrackPartSelection = "gotClickOnTrackPartSelection";
inline constexpr const char* kGotClickOnTrackPartContainer = "gotClickOnTrackPartContainer";
inline constexpr const char* kGotLoadAssetButtonClick = "gotLoadAssetButtonClick";
inline constexpr const char* kGotClickOnTrainSpeed = "gotClickOnTrainSpeed";
inline constexpr const char* kSliderCameraZoom = "SliderCameraZoom";
inline constexpr const char* kOnSliderCameraZoomSliderPointerEnter = "OnSliderCameraZoomSliderPointerEnter";
inline constexpr const char* kOnSliderCameraZoomSliderPointerExit = "OnSliderCameraZoomSliderPointerExit";
inline constexpr const char* kGotTrainChangeRailBlock = "gotTrainChangeRailBlock";
inline constexpr const char* kUpdateSwitchRotaion = "updateSwitchRotaion";
inline constexpr const char* kAnimatedPanelIsOpen = "animatedPanelIsOpen";
inline constexpr const char* kAnimatedPanelIsClosed = "animatedPanelIsClosed";
inline constexpr const char* kSetLastPartInserted = "setLastPartInserted";
// Sent by the delete button of a saved layout in the builder's list.
inline constexpr const char* kGotDeleteAssetButtonClick = "gotDeleteAssetButtonClick";
// Operations of the running controllers that buttons and scripts call by name.
inline constexpr const char* kChangeCamera = "changeCamera";
inline constexpr const char* kActivateTrains = "activateTrains";
inline constexpr const char* kUndoGridEdit = "undoGridEdit";
inline constexpr const char* kRedoGridEdit = "redoGridEdit";
// Received by the sliding panels.
inline constexpr const char* kGotButtonController = "gotButtonController";
inline constexpr const char* kGotButtonControllerF = "gotButtonControllerF";
inline constexpr const char* kCloseOthersPanels = "closeOthersPanels";
inline constexpr const char* kResetAlertCol = "resetAlertCol";

// Object names that carry a grid index: a cell of a builder grid is "base(" N ")", the picture dropped in
// it "propImage(" N ")".
inline constexpr const char* kGridCellPrefix = "base(";
inline constexpr const char* kPropImage = "propImage";

// Scenes.
inline constexpr const char* kSceneMainMenu = "MainMenu";
inline constexpr const char* kSceneBuilder = "createTrackScenePlayMode";
inline constexpr const char* kScenePlayerWithChoice = "CreateGameUsingCreatedTrackAndChoice";
inline constexpr const char* kScenePlayerFixed = "CreateGameUsingCreatedTrack";

// The click sound every relay plays.
inline constexpr const char* kTapTemplate = "tap";
inline constexpr const char* kTapClip = "tap";

} // namespace Ardent::RailKit::Names
