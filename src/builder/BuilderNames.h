#pragma once
// Names that travel between the builder's components, the scenes and the rail runtime: tags,
// message names and object names. Declared once here and used by name everywhere else.
namespace Ardent::RailKit::BuilderNames {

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
inline constexpr const char* kGotTrainChangeRailBlock = "gotTrainChangeRailBlock";
inline constexpr const char* kUpdateSwitchRotaion = "updateSwitchRotaion";
inline constexpr const char* kAnimatedPanelIsOpen = "animatedPanelIsOpen";
inline constexpr const char* kAnimatedPanelIsClosed = "animatedPanelIsClosed";
inline constexpr const char* kSetLastPartInserted = "setLastPartInserted";
// Sent by the delete button of a saved layout in the builder's list.
inline constexpr const char* kGotDeleteAssetButtonClick = "gotDeleteAssetButtonClick";
// Received by the sliding panels.
inline constexpr const char* kGotButtonController = "gotButtonController";
inline constexpr const char* kResetAlertCol = "resetAlertCol";

// Scenes.
inline constexpr const char* kSceneMainMenu = "MainMenu";
inline constexpr const char* kSceneBuilder = "createTrackScenePlayMode";
inline constexpr const char* kScenePlayerWithChoice = "CreateGameUsingCreatedTrackAndChoice";
inline constexpr const char* kScenePlayerFixed = "CreateGameUsingCreatedTrack";

// Resources.
inline constexpr const char* kTapTemplate = "tap";
inline constexpr const char* kTapClip = "tap";
inline constexpr const char* kDragClip = "drag";
inline constexpr const char* kCreatedAssetItemTemplate = "CreatedAssetDataItemCreateRunTime";
inline constexpr const char* kCreatedAssetNoDataTemplate = "CreatedAssetsItemNodata";
inline constexpr const char* kBlockTemplateFolder = "RoadAndTrainPrefabs/";
inline constexpr const char* kPartPictureFolder = "RailAndRoadImages/";

} // namespace Ardent::RailKit::BuilderNames
