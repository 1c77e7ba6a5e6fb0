#pragma once
// Saved track layouts: how their files are named, what the lines hold, listing them, reading them back as
// lines, part records or pictures on the grid cells, the car starting point and extra scenery options of
// each layout, and deleting a layout's files. All files go through CommonStaticData.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class Sprite;
class Toggle;
} // namespace engine

namespace Ardent::RailKit {

class CreatedRoadsAPI {
  public:
    enum class TrackTypeAPI : std::int32_t {
        RedAndYellowRaceTrack = 0,
        SimpleCityRoad = 1,
        HQDRoad = 2,
        KartTrack = 3,
        RailAndRoad = 4,
        Null = 5,
    };

    // Layout files: the prefix followed directly by the track name as the player typed it.
    static constexpr const char* namePrefixRaceTrack = "trackData_";
    static constexpr const char* namePrefixSimpleCityRoad = "cityRoadData_";
    static constexpr const char* namePrefixHQDRoad = "HQDRoadData_";
    static constexpr const char* namePrefixKartTrack = "KartTrackData_";
    static constexpr const char* namePrefixRailAndRoad = "RailAndRoad_";
    static constexpr const char* namePrefixRaceTrackNoUnderscore = "trackData";
    static constexpr const char* namePrefixSimpleCityRoadNoUnderscore = "cityRoadData";
    static constexpr const char* namePrefixHQDRoadNoUnderscore = "HQDRoadData";
    static constexpr const char* namePrefixKartTrackNoUnderscore = "KartTrackData";
    static constexpr const char* namePrefixRailAndRoadNoUnderscore = "RailAndRoad";
    // Car starting point files.
    static constexpr const char* namePrefixCarStartingPointRaceTrak = "redYellowCarPointIdx_";
    static constexpr const char* namePrefixCarStartingPointSimpleCityRoad = "cityRoadCarPointIdx_";
    static constexpr const char* namePrefixCarStartingPointHQDRoad = "HQDRoadCarPointIdx_";
    static constexpr const char* namePrefixCarStartingPointKartTrack = "kartTrackCarPointIdx_";
    static constexpr const char* namePrefixCarStartingPointRailAndRoad = "RailAndRoadCarPointIdx_";
    // Extra scenery option files. City roads have none; their name is only ever deleted.
    static constexpr const char* namePrefixExtraComponentOnRedAndYellowRaceTrack = "trackExtraProps_";
    static constexpr const char* namePrefixExtraComponentOnSimpleCityRoad = "NoExtraComponentInThisTrack_";
    static constexpr const char* namePrefixExtraComponentOnHQDRoad = "trackExtraPropsHQDTrack_";
    static constexpr const char* namePrefixExtraComponentOnKartTrack = "trackExtraPropsKartTrack_";
    static constexpr const char* namePrefixExtraComponentOnRailAndRoad = "trackExtraPropsRailAndRoad_";

    // The lines of the extra scenery option files: one key a line for each option that is on.
    static constexpr const char* kOptionFences = "fences";
    static constexpr const char* kOptionLamp = "lamp";
    static constexpr const char* kOptionLightOnLamp = "lightOnLamp";
    static constexpr const char* kOptionTires = "tires";
    static constexpr const char* kOptionHQDLamps = "HQDLamps";
    static constexpr const char* kOptionHQDProps = "HQDProps";
    static constexpr const char* kOptionHQDTrafficLights = "HQDTrafficLights";
    static constexpr const char* kOptionWantPropsOnKartTrack = "WantPropsOnKartTrack";
    static constexpr const char* kOptionWantRailOnKartTrack = "WantRailOnKartTrack";
    static constexpr const char* kOptionWantTreesOnKartTrack = "WantTreesOnKartTrack";

    /// Picture resources of the rail-and-road parts: this folder followed by the part name.
    static constexpr const char* railAndRoadImagesFolder = "RailAndRoadImages/";

    /// One line of a layout file, taken apart.
    struct TrackPartData {
        TrackTypeAPI trackType = TrackTypeAPI::Null;
        std::string trackName;
        std::string partName;
        std::string partPositionIdx;
        template <class V> void visit(V& v) {
            v("trackType", trackType);
            v("trackName", trackName);
            v("partName", partName);
            v("partPositionIdx", partPositionIdx);
        }
    };

    struct ExtraComponentOnRaceTrack {
        bool WantLightOnLamp = false;
        bool WantLamp = false;
        bool WantFences = false;
        bool WantTires = false;
        bool operator==(const ExtraComponentOnRaceTrack&) const = default;
    };
    struct ExtraComponentOnHQDRoad {
        bool WantLampsOnHQDTrack = false;
        bool WantPropsOnHQDTrack = false;
        bool WantTrafficLightsOnHQDTrack = false;
        bool operator==(const ExtraComponentOnHQDRoad&) const = default;
    };
    struct ExtraComponentOnKartTrack {
        bool WantRailOnKartTrack = false;
        bool WantPropsOnKartTrack = false;
        bool WantTreesOnKartTrack = false;
        bool operator==(const ExtraComponentOnKartTrack&) const = default;
    };

    // ---- listing, in the order the data folder lists its files.
    static std::vector<std::string> getSingleCreatedRoads(TrackTypeAPI trackType);
    static std::vector<std::string> getAllCreatedRoads();
    static std::vector<std::string> getAllCreatedRoadsOnlyName();
    static std::vector<std::string> getSingleCreatedRoadsOnlyName(TrackTypeAPI trackType);

    // ---- reading a layout (race, city, HQD and kart types; others give none).
    static std::optional<std::vector<std::string>>
    getCompleteListOfTrackPartsDirty(const std::string& trackName, TrackTypeAPI type);
    /// Throws std::out_of_range at the first line outside the layout format, after logging its file and
    /// number.
    static std::optional<std::vector<TrackPartData>> getCompleteListOfTrackParts(const std::string& trackName,
                                                                                 TrackTypeAPI type);
    /// Puts the pictures of the saved layout `fileName` onto the grid cells named prefix + "(" N ")". The
    /// palette holds objects with an image whose picture's texture is named like a part. A line outside the
    /// format stops the load there with std::out_of_range (and a log line with the file and line number);
    /// the lines before it stay applied. `charIdxSeparator` is not used: the index is always in "(" ")".
    static void createTrackImagesFromFile(const std::string& fileName,
                                          const std::vector<engine::GameObject*>& toDragImgList,
                                          const std::string& receiverSlotContainerNamePrefix,
                                          bool isDropReceiver, char charIdxSeparator, bool isReceiverImage,
                                          TrackTypeAPI type);
    /// A line of a saved layout that a load could not put on the grid, and why.
    struct UnreadLine {
        int number = 0; // from 1
        std::string text;
        std::string why;
    };
    /// The rail-and-road load of the builder: like createTrackImagesFromFile with the prefix "base", no drop
    /// receiver and not as receiver images, but a line it cannot apply (outside the format, a cell the grid
    /// does not have, a part the palette does not hold) does not end the load: the other lines still go on
    /// the grid and the unread ones come back in file order, so nothing of the file need be lost.
    static std::vector<UnreadLine>
    loadTrackImagesKeepingUnread(const std::string& fileName,
                                 const std::vector<engine::GameObject*>& palette);
    /// The same for a palette given as pictures.
    static void createTrackImagesFromFile(const std::string& fileName,
                                          const std::vector<std::shared_ptr<engine::Sprite>>& toDragImgList,
                                          const std::string& receiverSlotContainerNamePrefix,
                                          bool isDropReceiver, char charIdxSeparator, bool isReceiverImage,
                                          TrackTypeAPI type);

    // ---- car starting point (race, city, HQD and kart types).
    static std::string getCarStartingPointIdx(const std::string& trackName, TrackTypeAPI type);
    static std::string getCarStartingPointIdxUsingPrefixAndName(const std::string& trackName,
                                                                TrackTypeAPI type);
    static void setCarStartingPoint(const std::string& trackPerfixAndName, int val, TrackTypeAPI type);

    // ---- extra scenery options.
    static ExtraComponentOnRaceTrack getExtraComponentValueOnRaceTrack(const std::string& trackName);
    static ExtraComponentOnHQDRoad getExtraComponentValueOnHQDRoad(const std::string& trackName);
    static ExtraComponentOnKartTrack getExtraComponentValueOnKartTrack(const std::string& trackName);
    static void saveExtraComponentOnRaceTrack(const ExtraComponentOnRaceTrack& data,
                                              const std::string& trackName);
    static void saveExtraComponentOnRaceTrack(const ExtraComponentOnRaceTrack& data,
                                              const std::string& trackName, bool usePrefixAndName);
    static void saveExtraComponentOnHQDRoad(const ExtraComponentOnHQDRoad& data,
                                            const std::string& trackName);
    static void saveExtraComponentOnHQDRoad(const ExtraComponentOnHQDRoad& data, const std::string& trackName,
                                            bool usePrefixAndName);
    static void saveExtraComponentOnKartTrack(const ExtraComponentOnKartTrack& data,
                                              const std::string& trackName);
    static void saveExtraComponentOnKartTrack(const ExtraComponentOnKartTrack& data,
                                              const std::string& trackName, bool usePrefixAndName);
    /// Switches on each toggle whose option is stored; with no option file every toggle goes off.
    static void setExtraComponentOnTrackRace(engine::Toggle* t_lightOnLamps, engine::Toggle* t_lamps,
                                             engine::Toggle* t_fences, engine::Toggle* t_tires,
                                             const std::string& trackName);
    static void setExtraComponentOnHQDRoad(engine::Toggle* t_lamps, engine::Toggle* t_props,
                                           engine::Toggle* t_trafficLights, const std::string& trackName);
    static void setExtraComponentOnKartTrack(engine::Toggle* t_trees, engine::Toggle* t_props,
                                             engine::Toggle* t_rail, const std::string& trackName);
    /// Output versions: every output false, then true for each stored option; `trackName` may be a full
    /// file name, whose second field at "_" is then the track name.
    static void setExtraComponentOnTrackRace(bool& t_lightOnLamps, bool& t_lamps, bool& t_fences,
                                             bool& t_tires, const std::string& trackName);
    static void setExtraComponentOnHQDRoad(bool& t_lamps, bool& t_props, bool& t_trafficLights,
                                           const std::string& trackName);
    static void setExtraComponentOnKartTrack(bool& t_trees, bool& t_props, bool& t_rail,
                                             const std::string& trackName);

    // ---- deleting and type lookup.
    static void deleteCompleteTracksFiles(TrackTypeAPI type, const std::string& trackName);
    static TrackTypeAPI getTrackTypeBasedOnPrefixName(const std::string& prefix, bool isWithUnderscoreSign);

    // ---- helpers shared by the readers.
    /// The enumerator's name ("RailAndRoad"), as log lines show it.
    static std::string trackTypeName(TrackTypeAPI type);
    /// Layout file prefix of a type, with underscore; "" for Null.
    static std::string layoutPrefix(TrackTypeAPI type);
    /// One layout line as the readers cut it: the part name is the second field at "#", the index the text
    /// between "(" and ")" of the first field (grid) or of the whole line (part records).
    struct LayoutLine {
        std::string cellIndex;
        std::string partName;
    };
    /// Throws std::out_of_range when the line has no "#", or no "(" before a ")" in the cut text.
    static LayoutLine readLayoutLine(const std::string& line, bool indexFromWholeLine);
    /// The line of one filled grid cell, as the layout files hold it: "base(" index ")#" part name. The one
    /// writer of the line; readLayoutLine is its one reader.
    static std::string writeLayoutLine(const std::string& cellIndex, const std::string& partName);
    /// The second field of `name` split at `separator`; throws std::out_of_range if there is none.
    static std::string secondField(const std::string& name, char separator);
};

} // namespace Ardent::RailKit
