#pragma once
// The layouts that ship with the game: a data asset with, for each layout, its saved-layout lines, its name
// and a PNG thumbnail. The created-track players build one of them instead of a file from the data folder
// and remember which one in the asset itself, so a choice made in one scene is still there when another
// scene opens the same asset in the same run.
//
// A container is a resource file NAME.tracks.json
// (Resources::load<RkTracksContainerScriptable>("folder/NAME")):
//
//   {
//     "format": "switchyard-track-container",
//     "version": 1,
//     "activeTrackToPlay": 0,                          (optional, default 0)
//     "tracks": [
//       {"trackname": "Loop",
//        "lines": ["base(0)#RailStraight", "base(1)#RailCurve"],
//        "thumbnail": "thumbnails/Loop.png"}         (optional: a PNG file relative to this file's folder)
//     ]
//   }
//
// The lines are exactly those of a saved-layout file. A damaged container does not half-load: an unknown
// key, a line outside the layout format, or a thumbnail that is missing or not a PNG fails the whole file
// with an engine::DataError naming the file and the entry.
#include "engine/core/Fields.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Ardent::RailKit {

class RkTracksContainerScriptable : public engine::Asset {
  public:
    static constexpr const char* kExtension = ".tracks.json";
    static constexpr const char* kFormat = "switchyard-track-container";
    static constexpr int kVersion = 1;
    /// The container the game ships with.
    static constexpr const char* kBuiltInTracks = "TrackContainers/BuiltInTracks";

    struct TracksDataContainer {
        std::vector<std::string> TracksData;
        std::string trackname;
        /// The thumbnail as PNG file bytes.
        std::vector<std::uint8_t> bytes;
    };

    std::vector<TracksDataContainer> tracksDataList;
    int activeTrackToPlay = 0;

    /// Reads a container file; throws engine::DataError for a damaged one.
    static std::shared_ptr<RkTracksContainerScriptable> loadFile(const std::filesystem::path& file);
    /// Builds a container from its JSON; thumbnails are read relative to `folder`.
    static std::shared_ptr<RkTracksContainerScriptable>
    fromJson(const engine::Json& doc, const std::filesystem::path& folder, const std::string& label);
};

} // namespace Ardent::RailKit
