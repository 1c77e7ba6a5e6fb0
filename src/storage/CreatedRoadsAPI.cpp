/*
 * Finds, reads, and deletes saved track layouts, and keeps the small files that go with them. A
 * layout is a text file named by its type's prefix and the track name, with one part per line; the
 * car starting point and the scenery options lie in separate files under prefixes of their own.
 * The track type selects the prefixes, and secondField gets the track name back out of a full file
 * name. Nothing is cached: each lookup goes to the data folder through CommonStaticData. Some
 * methods take the bare track name and others the full file name, so a caller has to know which
 * one it holds.
 */
#include "storage/CreatedRoadsAPI.h"

#include "engine/Log.h"
#include "kit/Names.h"
#include "storage/CommonStaticData.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace Ardent::RailKit {
namespace {

using Type = CreatedRoadsAPI::TrackTypeAPI;
using CSD = CommonStaticData;

// These four types are the ones whose layouts the part-list readers open; for RailAndRoad and Null
// they answer nullopt.
bool isRoadOrRaceType(Type t) {
    return t == Type::RedAndYellowRaceTrack || t == Type::SimpleCityRoad || t == Type::HQDRoad ||
           t == Type::KartTrack;
}

// Returns nullptr for RailAndRoad and Null. Callers must rule that out before joining the result
// to a name, because building a string from a null pointer is undefined.
const char* carPrefix(Type t) {
    switch (t) {
    case Type::RedAndYellowRaceTrack:
        return CreatedRoadsAPI::namePrefixCarStartingPointRaceTrak;
    case Type::SimpleCityRoad:
        return CreatedRoadsAPI::namePrefixCarStartingPointSimpleCityRoad;
    case Type::HQDRoad:
        return CreatedRoadsAPI::namePrefixCarStartingPointHQDRoad;
    case Type::KartTrack:
        return CreatedRoadsAPI::namePrefixCarStartingPointKartTrack;
    default:
        return nullptr;
    }
}

// Gives nullptr for the same types as carPrefix, with the same duty on the caller.
const char* extraPrefix(Type t) {
    switch (t) {
    case Type::RedAndYellowRaceTrack:
        return CreatedRoadsAPI::namePrefixExtraComponentOnRedAndYellowRaceTrack;
    case Type::SimpleCityRoad:
        return CreatedRoadsAPI::namePrefixExtraComponentOnSimpleCityRoad;
    case Type::HQDRoad:
        return CreatedRoadsAPI::namePrefixExtraComponentOnHQDRoad;
    case Type::KartTrack:
        return CreatedRoadsAPI::namePrefixExtraComponentOnKartTrack;
    default:
        return nullptr;
    }
}

// RailAndRoad is included here although carPrefix and extraPrefix know nothing of it, so loops
// over this table have to expect null prefixes.
const Type kLayoutTypes[] = {Type::RedAndYellowRaceTrack, Type::SimpleCityRoad, Type::HQDRoad,
                             Type::KartTrack, Type::RailAndRoad};

std::string fileNameOf(const std::string& fullPath) {
    return std::filesystem::path(fullPath).filename().string();
}

// Matches anywhere in the text, not only at its start, and an empty part matches every text.
bool contains(const std::string& s, std::string_view part) {
    return s.find(part) != std::string::npos;
}

// Layouts, car starting points and scenery options of any type: the files the saved-layout folder is for.
bool isLayoutFamily(const std::string& name) {
    for (Type t : kLayoutTypes) {
        // Both pointers are null for RailAndRoad, hence the guards in the condition below; its two
        // companion prefixes are tested after the loop instead.
        const char* car = carPrefix(t);
        const char* extra = extraPrefix(t);
        if (contains(name, CreatedRoadsAPI::layoutPrefix(t)) || (car && contains(name, car)) ||
            (extra && contains(name, extra)))
            return true;
    }
    return contains(name, CreatedRoadsAPI::namePrefixCarStartingPointRailAndRoad) ||
           contains(name, CreatedRoadsAPI::namePrefixExtraComponentOnRailAndRoad);
}

// The stored option keys of a file; none when there is no file.
std::vector<std::string> optionLines(const std::string& fileName) {
    // Asking first turns the exception getStringList throws for a missing file into an empty list,
    // which the callers read as "all options off".
    if (!CSD::_fileExists(fileName)) return {};
    return CSD::getStringList(fileName);
}

// The whole line must equal the key, so a line with a trailing blank does not count. The order of
// the lines does not matter.
bool has(const std::vector<std::string>& lines, std::string_view key) {
    return std::find(lines.begin(), lines.end(), key) != lines.end();
}

// Options that are all off leave no file at all; otherwise the new keys replace the old file in one step, so
// a failed save keeps the options the player had.
void writeOptions(const std::string& fileName, const std::vector<std::string>& keys) {
    // deleteFile accepts a missing file, so saving "all off" for a track that never had options
    // works too.
    if (keys.empty())
        CSD::deleteFile(fileName);
    else
        CSD::saveStringList(keys, fileName);
}

} // namespace

std::string CreatedRoadsAPI::trackTypeName(TrackTypeAPI type) {
    switch (type) {
    case Type::RedAndYellowRaceTrack:
        return "RedAndYellowRaceTrack";
    case Type::SimpleCityRoad:
        return "SimpleCityRoad";
    case Type::HQDRoad:
        return "HQDRoad";
    case Type::KartTrack:
        return "KartTrack";
    case Type::RailAndRoad:
        return "RailAndRoad";
    case Type::Null:
        return "Null";
    }
    // Reached only for a value outside the named types, which is then shown as its number.
    return std::to_string(static_cast<int>(type));
}

// Null and unknown values give an empty prefix. As an empty text is found in every name, callers
// that search or delete by prefix must deal with those types first.
std::string CreatedRoadsAPI::layoutPrefix(TrackTypeAPI type) {
    switch (type) {
    case Type::RedAndYellowRaceTrack:
        return namePrefixRaceTrack;
    case Type::SimpleCityRoad:
        return namePrefixSimpleCityRoad;
    case Type::HQDRoad:
        return namePrefixHQDRoad;
    case Type::KartTrack:
        return namePrefixKartTrack;
    case Type::RailAndRoad:
        return namePrefixRailAndRoad;
    default:
        return "";
    }
}

// Returns the text between the first and second separator, or up to the end when there is only
// one. With '_', "ab_cd_ef" has a = 2 and b = 5 and gives "cd"; "ab_cd" gives "cd" as well, and
// "ab_" gives an empty text.
std::string CreatedRoadsAPI::secondField(const std::string& name, char separator) {
    size_t a = name.find(separator);
    // A name without the separator throws, so callers that may receive one have to test first, as
    // trackNameOf does.
    if (a == std::string::npos)
        throw std::out_of_range("\"" + name + "\" has no second field at '" + std::string(1, separator) +
                                "'");
    size_t b = name.find(separator, a + 1);
    return name.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}

// The part name is the field after the first '#', and the cell index stands between parentheses.
// The flag decides where those are looked for: "x#a(7)" gives index "7" when the whole line is
// searched, but throws when only the "x" before '#' is.
CreatedRoadsAPI::LayoutLine CreatedRoadsAPI::readLayoutLine(const std::string& line,
                                                            bool indexFromWholeLine) {
    LayoutLine out;
    out.partName = secondField(line, '#');
    // There is a '#' at this point, since secondField would have thrown without one.
    std::string cut = indexFromWholeLine ? line : line.substr(0, line.find('#'));
    size_t open = cut.find('(');
    size_t close = cut.find(')');
    // getValueBetweenChar treats a missing character as standing at index 0 and would cut out a
    // wrong piece without complaint, so both parentheses and their order are checked here.
    if (open == std::string::npos || close == std::string::npos || close < open)
        throw std::out_of_range("\"" + cut + "\" has no cell index between '(' and ')'");
    out.cellIndex = CommonStaticData::getValueBetweenChar('(', ')', cut);
    return out;
}

// Only the closing parenthesis is added here, so the opening one has to come from kGridCellPrefix
// for readLayoutLine to read the line back. A part name holding '#' would be read back only up to
// that sign.
std::string CreatedRoadsAPI::writeLayoutLine(const std::string& cellIndex, const std::string& partName) {
    return Names::kGridCellPrefix + cellIndex + ")#" + partName;
}

// ---------------------------------------------------------------- listing

// The tests look at the file name, not at the whole path: a data folder whose own path happens to hold a
// prefix or ".png" must not turn every file into a layout or hide them all.
std::vector<std::string> CreatedRoadsAPI::getSingleCreatedRoads(TrackTypeAPI trackType) {
    const std::string prefix = layoutPrefix(trackType);
    std::vector<std::string> out;
    for (const std::string& path : CSD::getAllDirFiles()) {
        std::string name = fileNameOf(path);
        // Thumbnails carry the layout's name plus ".png" and would otherwise be listed as layouts.
        if (contains(name, ".png")) continue;
        // Without a type every file of a layout is listed, and only those: a file someone left in the
        // folder is no layout.
        bool listed = trackType == Type::Null ? isLayoutFamily(name) : contains(name, prefix);
        if (listed) out.push_back(name);
    }
    return out;
}

// Only layout prefixes count here. A car or option file is left out unless its name happens to
// contain one, whereas getSingleCreatedRoads with Null lists those files too.
std::vector<std::string> CreatedRoadsAPI::getAllCreatedRoads() {
    std::vector<std::string> out;
    for (const std::string& path : CSD::getAllDirFiles()) {
        std::string name = fileNameOf(path);
        if (contains(name, ".png")) continue;
        // any_of lists a file once even when its name contains several prefixes.
        bool layout = std::any_of(std::begin(kLayoutTypes), std::end(kLayoutTypes),
                                  [&](Type t) { return contains(name, layoutPrefix(t)); });
        if (layout) out.push_back(name);
    }
    return out;
}

// A track name that itself holds "_" shows here cut at that underscore; the full-name lists keep it whole.
std::vector<std::string> CreatedRoadsAPI::getAllCreatedRoadsOnlyName() {
    std::vector<std::string> out;
    for (const std::string& name : getAllCreatedRoads()) {
        // Relies on each listed name holding a "_", as secondField throws otherwise and the whole
        // listing fails with it.
        std::string field = secondField(name, '_');
        if (!contains(field, ".png")) out.push_back(field);
    }
    return out;
}

// Rail-and-road layouts are listed by their own prefix and Null by the layout family, so that a file that
// is no layout (one without "_" has no name to show) is never taken for one.
std::vector<std::string> CreatedRoadsAPI::getSingleCreatedRoadsOnlyName(TrackTypeAPI trackType) {
    const std::string prefix = layoutPrefix(trackType);
    std::vector<std::string> out;
    for (const std::string& path : CSD::getAllDirFiles()) {
        std::string name = fileNameOf(path);
        if (contains(name, ".png")) continue;
        // The test for an empty prefix matters for a type value outside the named ones: it would
        // match every file, and the first name without "_" would make secondField throw. With
        // Null, car and option files pass as well, so one track can show up several times.
        bool listed =
            trackType == Type::Null ? isLayoutFamily(name) : !prefix.empty() && contains(name, prefix);
        if (listed) out.push_back(secondField(name, '_'));
    }
    return out;
}

// ---------------------------------------------------------------- reading a layout

std::optional<std::vector<std::string>>
CreatedRoadsAPI::getCompleteListOfTrackPartsDirty(const std::string& trackName, TrackTypeAPI type) {
    // nullopt means a type not read here or no such file; an existing but empty file gives an
    // empty list. The lines are returned as stored, without any check of their form.
    if (!isRoadOrRaceType(type)) return std::nullopt;
    std::string file = layoutPrefix(type) + trackName;
    if (!CSD::_fileExists(file)) return std::nullopt;
    return CSD::getStringList(file);
}

// Does the same lookup as getCompleteListOfTrackPartsDirty but parses each line. It is all or
// nothing: one line that cannot be read, an empty one included, throws and no parts are returned.
std::optional<std::vector<CreatedRoadsAPI::TrackPartData>>
CreatedRoadsAPI::getCompleteListOfTrackParts(const std::string& trackName, TrackTypeAPI type) {
    if (!isRoadOrRaceType(type)) return std::nullopt;
    std::string file = layoutPrefix(type) + trackName;
    if (!CSD::_fileExists(file)) return std::nullopt;
    std::vector<TrackPartData> parts;
    int number = 0;
    for (const std::string& line : CSD::getStringList(file)) {
        // Counted before parsing, so the message names lines from 1 and empty lines count too.
        ++number;
        LayoutLine l;
        try {
            l = readLayoutLine(line, true);
        } catch (const std::out_of_range& e) {
            std::string msg = "CreatedRoadsAPI: " + file + " line " + std::to_string(number) +
                              " is not a layout line: " + e.what();
            // Logged before it is thrown, so the file and line are on record even if a caller
            // swallows the exception.
            engine::log(msg);
            throw std::out_of_range(msg);
        }
        parts.push_back({type, trackName, l.partName, l.cellIndex});
    }
    return parts;
}

// ---------------------------------------------------------------- car starting point

std::string CreatedRoadsAPI::getCarStartingPointIdx(const std::string& trackName, TrackTypeAPI type) {
    // Takes the bare track name. "0" stands for a type without starting points as well as for a
    // track that has none saved, while a file holding only blanks gives an empty text.
    const char* prefix = carPrefix(type);
    if (!prefix) return "0";
    std::string file = prefix + trackName;
    if (!CSD::_fileExists(file)) return "0";
    std::string text = CSD::readOneLineFromFile(file);
    // saveStringToFile ends the text with a line feed and readOneLineFromFile keeps it, so it has
    // to be trimmed: "12\n" has b = 0 and e = 1 and gives "12".
    const char* blanks = " \t\r\n\v\f";
    size_t b = text.find_first_not_of(blanks);
    if (b == std::string::npos) return "";
    size_t e = text.find_last_not_of(blanks);
    return text.substr(b, e - b + 1);
}

std::string CreatedRoadsAPI::getCarStartingPointIdxUsingPrefixAndName(const std::string& trackName,
                                                                      TrackTypeAPI type) {
    // Expects the full file name; one without "_" throws here, before any file is looked up.
    std::string name = secondField(trackName, '_');
    std::string result = getCarStartingPointIdx(name, type);
    engine::logf("----------------------------------->> : ", trackName, " : ", name, " : ",
                 trackTypeName(type),
                 " namePrefixCarStartingPointRaceTrak : redYellowCarPointIdx_ tmpRet : ", result);
    return result;
}

void CreatedRoadsAPI::setCarStartingPoint(const std::string& trackPerfixAndName, int val, TrackTypeAPI type) {
    engine::logf("*************setCarStartingPoint : ", trackPerfixAndName, " type : ", trackTypeName(type));
    const char* prefix = carPrefix(type);
    // Leaving before secondField means that a type without starting points is ignored even when
    // the name has no "_".
    if (!prefix) return;
    // The value is filed under the bare name: for "p_abc" the file is the car prefix plus "abc",
    // which is where getCarStartingPointIdx looks when given "abc".
    CSD::saveStringToFile(prefix + secondField(trackPerfixAndName, '_'), std::to_string(val));
}

// ---------------------------------------------------------------- extra scenery options

CreatedRoadsAPI::ExtraComponentOnRaceTrack
CreatedRoadsAPI::getExtraComponentValueOnRaceTrack(const std::string& trackName) {
    // Expects the bare track name and uses it uncut, unlike setExtraComponentOnTrackRace. Without
    // a file all four flags come out false.
    auto lines = optionLines(namePrefixExtraComponentOnRedAndYellowRaceTrack + trackName);
    ExtraComponentOnRaceTrack r;
    r.WantFences = has(lines, kOptionFences);
    r.WantLamp = has(lines, kOptionLamp);
    r.WantLightOnLamp = has(lines, kOptionLightOnLamp);
    r.WantTires = has(lines, kOptionTires);
    return r;
}

CreatedRoadsAPI::ExtraComponentOnHQDRoad
CreatedRoadsAPI::getExtraComponentValueOnHQDRoad(const std::string& trackName) {
    // A missing file and a file without any known key give the same result, all flags false.
    auto lines = optionLines(namePrefixExtraComponentOnHQDRoad + trackName);
    ExtraComponentOnHQDRoad r;
    r.WantLampsOnHQDTrack = has(lines, kOptionHQDLamps);
    r.WantPropsOnHQDTrack = has(lines, kOptionHQDProps);
    r.WantTrafficLightsOnHQDTrack = has(lines, kOptionHQDTrafficLights);
    return r;
}

CreatedRoadsAPI::ExtraComponentOnKartTrack
CreatedRoadsAPI::getExtraComponentValueOnKartTrack(const std::string& trackName) {
    // Unknown lines in the file are ignored, as only the three known keys are searched for.
    auto lines = optionLines(namePrefixExtraComponentOnKartTrack + trackName);
    ExtraComponentOnKartTrack r;
    r.WantPropsOnKartTrack = has(lines, kOptionWantPropsOnKartTrack);
    r.WantRailOnKartTrack = has(lines, kOptionWantRailOnKartTrack);
    r.WantTreesOnKartTrack = has(lines, kOptionWantTreesOnKartTrack);
    return r;
}

void CreatedRoadsAPI::saveExtraComponentOnRaceTrack(const ExtraComponentOnRaceTrack& data,
                                                    const std::string& trackName) {
    // Only options that are on get a line, so an empty list means "all off" and makes writeOptions
    // remove the file. A new option needs its key here and in both readers of this type.
    std::vector<std::string> keys;
    if (data.WantFences) keys.push_back(kOptionFences);
    if (data.WantLamp) keys.push_back(kOptionLamp);
    if (data.WantLightOnLamp) keys.push_back(kOptionLightOnLamp);
    if (data.WantTires) keys.push_back(kOptionTires);
    writeOptions(namePrefixExtraComponentOnRedAndYellowRaceTrack + trackName, keys);
}

void CreatedRoadsAPI::saveExtraComponentOnRaceTrack(const ExtraComponentOnRaceTrack& data,
                                                    const std::string& trackName, bool usePrefixAndName) {
    // With usePrefixAndName the name is a full file name and is cut to its second field, which
    // throws if there is no "_"; otherwise it is taken as the bare name.
    saveExtraComponentOnRaceTrack(data, usePrefixAndName ? secondField(trackName, '_') : trackName);
}

void CreatedRoadsAPI::saveExtraComponentOnHQDRoad(const ExtraComponentOnHQDRoad& data,
                                                  const std::string& trackName) {
    // Replaces the whole set: an option that was on before and is off in data disappears from the
    // file.
    std::vector<std::string> keys;
    if (data.WantLampsOnHQDTrack) keys.push_back(kOptionHQDLamps);
    if (data.WantPropsOnHQDTrack) keys.push_back(kOptionHQDProps);
    if (data.WantTrafficLightsOnHQDTrack) keys.push_back(kOptionHQDTrafficLights);
    writeOptions(namePrefixExtraComponentOnHQDRoad + trackName, keys);
}

void CreatedRoadsAPI::saveExtraComponentOnHQDRoad(const ExtraComponentOnHQDRoad& data,
                                                  const std::string& trackName, bool usePrefixAndName) {
    saveExtraComponentOnHQDRoad(data, usePrefixAndName ? secondField(trackName, '_') : trackName);
}

namespace {
// Shared by both kart save overloads, so the two write the same keys for the same data.
std::vector<std::string> kartKeys(const CreatedRoadsAPI::ExtraComponentOnKartTrack& data) {
    std::vector<std::string> keys;
    if (data.WantPropsOnKartTrack) keys.push_back(CreatedRoadsAPI::kOptionWantPropsOnKartTrack);
    if (data.WantRailOnKartTrack) keys.push_back(CreatedRoadsAPI::kOptionWantRailOnKartTrack);
    if (data.WantTreesOnKartTrack) keys.push_back(CreatedRoadsAPI::kOptionWantTreesOnKartTrack);
    return keys;
}
} // namespace

void CreatedRoadsAPI::saveExtraComponentOnKartTrack(const ExtraComponentOnKartTrack& data,
                                                    const std::string& trackName) {
    engine::logf("saveExtraComponentOnKartTrack ---->>> : ", trackName);
    writeOptions(namePrefixExtraComponentOnKartTrack + trackName, kartKeys(data));
}

void CreatedRoadsAPI::saveExtraComponentOnKartTrack(const ExtraComponentOnKartTrack& data,
                                                    const std::string& trackName, bool usePrefixAndName) {
    if (!usePrefixAndName) {
        saveExtraComponentOnKartTrack(data, trackName);
        return;
    }
    // Ends in the same file as the overload above: "p_abc" with the flag set and "abc" without it
    // both store under the kart option prefix plus "abc".
    writeOptions(namePrefixExtraComponentOnKartTrack + secondField(trackName, '_'), kartKeys(data));
}

namespace {
// The track name inside a full file name, or the name itself when it has no "_".
std::string trackNameOf(const std::string& name) {
    // Takes full and bare names alike, and so does not throw on a missing "_". Any name with a "_"
    // counts as a full one: "my_loop" is looked up as "loop".
    size_t a = name.find('_');
    return a == std::string::npos ? name : CreatedRoadsAPI::secondField(name, '_');
}
} // namespace

void CreatedRoadsAPI::setExtraComponentOnTrackRace(bool& t_lightOnLamps, bool& t_lamps, bool& t_fences,
                                                   bool& t_tires, const std::string& trackName) {
    // Cleared before the file is read, so if reading throws, the caller is left with all options
    // off instead of values from a previous track.
    t_lightOnLamps = t_lamps = t_fences = t_tires = false;
    auto lines = optionLines(namePrefixExtraComponentOnRedAndYellowRaceTrack + trackNameOf(trackName));
    t_fences = has(lines, kOptionFences);
    t_lamps = has(lines, kOptionLamp);
    t_lightOnLamps = has(lines, kOptionLightOnLamp);
    t_tires = has(lines, kOptionTires);
}

// The three outputs share one type, so the compiler does not notice swapped arguments; the order
// is lamps, props, traffic lights.
void CreatedRoadsAPI::setExtraComponentOnHQDRoad(bool& t_lamps, bool& t_props, bool& t_trafficLights,
                                                 const std::string& trackName) {
    t_lamps = t_props = t_trafficLights = false;
    auto lines = optionLines(namePrefixExtraComponentOnHQDRoad + trackNameOf(trackName));
    t_lamps = has(lines, kOptionHQDLamps);
    t_props = has(lines, kOptionHQDProps);
    t_trafficLights = has(lines, kOptionHQDTrafficLights);
}

// The order here is trees, props, rail, which differs from the order of the fields in
// getExtraComponentValueOnKartTrack.
void CreatedRoadsAPI::setExtraComponentOnKartTrack(bool& t_trees, bool& t_props, bool& t_rail,
                                                   const std::string& trackName) {
    t_trees = t_props = t_rail = false;
    auto lines = optionLines(namePrefixExtraComponentOnKartTrack + trackNameOf(trackName));
    t_trees = has(lines, kOptionWantTreesOnKartTrack);
    t_props = has(lines, kOptionWantPropsOnKartTrack);
    t_rail = has(lines, kOptionWantRailOnKartTrack);
}

// ---------------------------------------------------------------- deleting and type lookup

void CreatedRoadsAPI::deleteCompleteTracksFiles(TrackTypeAPI type, const std::string& trackName) {
    engine::logf("deleteCompleteTracksFiles --> : ", trackTypeName(type), " : ", trackName);
    // Null has an empty layout prefix, so going on would delete a file named exactly like the
    // track.
    if (type == Type::Null) return;
    // Expects the bare track name. The layout goes first, and if its deletion throws, the option
    // and car files stay.
    CSD::deleteFile(layoutPrefix(type) + trackName);
    // Has to come before the prefixes below are used, because extraPrefix and carPrefix return
    // nullptr for RailAndRoad.
    if (type == Type::RailAndRoad) return;
    // Thumbnails stay: they belong to whoever made them.
    std::string extra = extraPrefix(type) + trackName;
    // The test limits the deletion to regular files; anything else under that name is left alone
    // rather than making deleteFile throw.
    if (CSD::_fileExists(extra)) CSD::deleteFile(extra);
    std::string car = carPrefix(type) + trackName;
    if (CSD::_fileExists(car)) CSD::deleteFile(car);
}

// Compares the whole text with each prefix, so a prefix followed by a track name gives Null. The
// flag selects which spelling is compared, and the other spelling is then not recognised.
CreatedRoadsAPI::TrackTypeAPI CreatedRoadsAPI::getTrackTypeBasedOnPrefixName(const std::string& prefix,
                                                                             bool isWithUnderscoreSign) {
    struct Candidate {
        Type type;
        const char* with;
        const char* without;
    };
    // The first match wins. A new track type needs a row here as well as in kLayoutTypes and the
    // prefix switches, or it is reported as Null.
    static const Candidate order[] = {
        {Type::HQDRoad, namePrefixHQDRoad, namePrefixHQDRoadNoUnderscore},
        {Type::KartTrack, namePrefixKartTrack, namePrefixKartTrackNoUnderscore},
        {Type::RedAndYellowRaceTrack, namePrefixRaceTrack, namePrefixRaceTrackNoUnderscore},
        {Type::SimpleCityRoad, namePrefixSimpleCityRoad, namePrefixSimpleCityRoadNoUnderscore},
        {Type::RailAndRoad, namePrefixRailAndRoad, namePrefixRailAndRoadNoUnderscore},
    };
    for (const Candidate& c : order)
        if (prefix == (isWithUnderscoreSign ? c.with : c.without)) return c.type;
    return Type::Null;
}

} // namespace Ardent::RailKit
