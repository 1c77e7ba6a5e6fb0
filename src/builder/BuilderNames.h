#pragma once
// Resources only the builder scenes load, by their paths. Names that travel between folders are in
// kit/Names.h.
namespace Ardent::RailKit::BuilderNames {

inline constexpr const char* kDragClip = "drag";
inline constexpr const char* kCreatedAssetItemTemplate = "CreatedAssetDataItemCreateRunTime";
inline constexpr const char* kCreatedAssetNoDataTemplate = "CreatedAssetsItemNodata";
inline constexpr const char* kBlockTemplateFolder = "RoadAndTrainPrefabs/";
inline constexpr const char* kPartPictureFolder = "RailAndRoadImages/";

// The lists of saved and built-in layouts and their items.
inline constexpr const char* kContentCreatedassetDataRoot = "ContentCreatedassetDataRoot";
inline constexpr const char* kTextAssetName = "TextAssetName";
inline constexpr const char* kImageTrackType = "ImageTrackType";
inline constexpr const char* kButtonPlayTrack = "ButtonPlayTrack";
// The count of letters used in the name field, inside the field.
inline constexpr const char* kTextNameCount = "TextNameCount";

} // namespace Ardent::RailKit::BuilderNames
