/*
 * Checks how layouts and their side files are named, listed, parsed and deleted in the data
 * folder. A file name is a type prefix ending in "_" plus the track name; the car starting point
 * and the options of a track sit in files of their own with other prefixes but the same track
 * name. Some calls take the bare track name and others the full layout name, which is cut at the
 * underscore. Most tests write raw files and compare what the API returns, or call the API and
 * compare the bytes.
 */
#include "storage/CreatedRoadsAPI.h"

#include "StorageFixture.h"
#include "engine/Log.h"
#include "storage/CommonStaticData.h"

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

using Ardent::RailKit::CommonStaticData;
using Ardent::RailKit::CreatedRoadsAPI;
using namespace storage_test;
using Type = CreatedRoadsAPI::TrackTypeAPI;

namespace {

using Lines = std::vector<std::string>;

// The types that have part readers and a car starting point. RailAndRoad and Null are left out
// because those calls give them no value, "0" or no file.
const Type kRoadAndRaceTypes[] = {Type::RedAndYellowRaceTrack, Type::SimpleCityRoad, Type::HQDRoad,
                                  Type::KartTrack};

class CreatedRoadsAPITest : public DataFolderTest {
  protected:
    // Writes the bytes directly, not through the storage code, so a test can also set up content
    // that a save would not produce.
    void touch(const std::string& name, const std::string& bytes = "base(0)#x\n") {
        writeBytes(file(name), bytes);
    }
    Lines sorted(Lines v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    // The listed names keep the order in which the data folder lists its files.
    void expectFolderOrder(const Lines& listed) {
        Lines folder;
        for (const std::string& p : CommonStaticData::getAllDirFiles())
            folder.push_back(fs::path(p).filename().string());
        // Moves one past each hit, so the next name must come later in the folder. A name listed
        // twice fails here as well, while files the listing skipped are simply passed over.
        size_t at = 0;
        for (const std::string& name : listed) {
            auto it = std::find(folder.begin() + static_cast<long>(at), folder.end(), name);
            ASSERT_NE(it, folder.end()) << name << " out of folder order";
            at = static_cast<size_t>(it - folder.begin()) + 1;
        }
    }
    // Layouts and their records, with what else a data folder may hold: an old store, a stray file, the
    // store's own folder and a folder whose name looks like a layout.
    void makeMixedFolder() {
        for (const char* n :
             {"RailAndRoad_Loop", "RailAndRoad_Loop.png", "RailAndRoad_my_yard", "trackData_A",
              "trackData_A.png", "cityRoadData_B", "HQDRoadData_C", "KartTrackData_D", "store.sqlite",
              "store.sqlite-wal", "notes", "redYellowCarPointIdx_A", "trackExtraProps_A"})
            touch(n);
        fs::create_directories(data / "state");
        fs::create_directories(data / "RailAndRoad_folder");
        // A file inside the folder that looks like a layout shows whether a listing wrongly
        // descends into subfolders.
        touch("RailAndRoad_folder/RailAndRoad_inner");
    }
};

} // namespace

// Null has no layout prefix to filter by, so the car and option records appear too. Thumbnails,
// folders and names without an underscore, such as "notes" and the store files, still stay out.
TEST_F(CreatedRoadsAPITest, ListsLayoutsOfOneTypeWithoutTheirThumbnails) {
    makeMixedFolder();
    struct Case {
        Type type;
        Lines names;
    } cases[] = {
        {Type::RailAndRoad, {"RailAndRoad_Loop", "RailAndRoad_my_yard"}},
        {Type::RedAndYellowRaceTrack, {"trackData_A"}},
        {Type::SimpleCityRoad, {"cityRoadData_B"}},
        {Type::HQDRoad, {"HQDRoadData_C"}},
        {Type::KartTrack, {"KartTrackData_D"}},
        {Type::Null,
         {"HQDRoadData_C", "KartTrackData_D", "RailAndRoad_Loop", "RailAndRoad_my_yard", "cityRoadData_B",
          "redYellowCarPointIdx_A", "trackData_A", "trackExtraProps_A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CreatedRoadsAPI::trackTypeName(c.type));
        Lines listed = CreatedRoadsAPI::getSingleCreatedRoads(c.type);
        EXPECT_EQ(sorted(listed), c.names);
        expectFolderOrder(listed);
    }
}

// The name is the part between the first and second underscore, so "RailAndRoad_my_yard" is shown
// as "my", not "my_yard".
TEST_F(CreatedRoadsAPITest, ListsAllLayoutsAndTheirNamesCutAtTheFirstUnderscore) {
    makeMixedFolder();
    Lines all = CreatedRoadsAPI::getAllCreatedRoads();
    EXPECT_EQ(sorted(all), (Lines{"HQDRoadData_C", "KartTrackData_D", "RailAndRoad_Loop",
                                  "RailAndRoad_my_yard", "cityRoadData_B", "trackData_A"}));
    expectFolderOrder(all);
    Lines names = CreatedRoadsAPI::getAllCreatedRoadsOnlyName();
    EXPECT_EQ(sorted(names), (Lines{"A", "B", "C", "D", "Loop", "my"}));
    ASSERT_EQ(names.size(), all.size());
    // Both listings must keep the same order and length, so that an index into one can be used for
    // the other.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(CreatedRoadsAPI::secondField(all[i], '_'), names[i]);
}

// Cutting at the underscore turns "trackData_my_loop.png" into "my" and loses the ending, so
// thumbnails have to be filtered on the full name before the cut.
TEST_F(CreatedRoadsAPITest, NameOnlyListingOfOneRoadTypeLeavesThumbnailsOut) {
    touch("trackData_A");
    touch("trackData_A.png");
    touch("trackData_my_loop.png");
    touch("KartTrackData_K");
    EXPECT_EQ(CreatedRoadsAPI::getSingleCreatedRoadsOnlyName(Type::RedAndYellowRaceTrack), (Lines{"A"}));
    EXPECT_EQ(CreatedRoadsAPI::getSingleCreatedRoadsOnlyName(Type::KartTrack), (Lines{"K"}));
}

// A store, a stray file without "_" or a folder once made the name-only listings fail or show them as
// layouts; every listing shows layouts only.
TEST_F(CreatedRoadsAPITest, NameOnlyListingsShowLayoutsOnlyWhateverElseTheFolderHolds) {
    // For Null the name "A" is expected three times: from trackData_A, redYellowCarPointIdx_A and
    // trackExtraProps_A. Duplicates are kept, not merged.
    makeMixedFolder();
    struct Case {
        Type type;
        Lines names;
    } cases[] = {
        {Type::RailAndRoad, {"Loop", "my"}},
        {Type::RedAndYellowRaceTrack, {"A"}},
        {Type::SimpleCityRoad, {"B"}},
        {Type::HQDRoad, {"C"}},
        {Type::KartTrack, {"D"}},
        {Type::Null, {"A", "A", "A", "B", "C", "D", "Loop", "my"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CreatedRoadsAPI::trackTypeName(c.type));
        Lines names;
        ASSERT_NO_THROW(names = CreatedRoadsAPI::getSingleCreatedRoadsOnlyName(c.type));
        EXPECT_EQ(sorted(names), c.names);
    }
    EXPECT_EQ(sorted(CreatedRoadsAPI::getAllCreatedRoadsOnlyName()),
              (Lines{"A", "B", "C", "D", "Loop", "my"}));
}

TEST_F(CreatedRoadsAPITest, ListingLooksAtFileNamesNotAtTheDataFolderPath) {
    // This folder name holds both a layout prefix and ".png". A search over the full path would
    // take the store for a layout, or drop the real layout as a thumbnail.
    fs::path odd = outer / "RailAndRoad_saves.png";
    engine::DataFolder::set(odd);
    writeBytes(odd / "RailAndRoad_Loop", "base(0)#x\n");
    writeBytes(odd / "store.sqlite", "");
    EXPECT_EQ(CreatedRoadsAPI::getSingleCreatedRoads(Type::RailAndRoad), (Lines{"RailAndRoad_Loop"}));
    EXPECT_EQ(CreatedRoadsAPI::getAllCreatedRoads(), (Lines{"RailAndRoad_Loop"}));
}

// The flag says which form the caller passes, and the match is exact and case-sensitive.
// "RailAndRoad_" without the flag gives Null, as does a full layout name such as
// "RailAndRoad_Loop".
TEST_F(CreatedRoadsAPITest, PrefixMapsBackToItsTypeOnlyInTheRightUnderscoreForm) {
    struct Case {
        const char* prefix;
        bool withUnderscore;
        Type type;
    } cases[] = {
        {"RailAndRoad_", true, Type::RailAndRoad},
        {"RailAndRoad", false, Type::RailAndRoad},
        {"RailAndRoad_", false, Type::Null},
        {"RailAndRoad", true, Type::Null},
        {"trackData_", true, Type::RedAndYellowRaceTrack},
        {"trackData", false, Type::RedAndYellowRaceTrack},
        {"cityRoadData_", true, Type::SimpleCityRoad},
        {"cityRoadData", false, Type::SimpleCityRoad},
        {"HQDRoadData_", true, Type::HQDRoad},
        {"HQDRoadData", false, Type::HQDRoad},
        {"KartTrackData_", true, Type::KartTrack},
        {"KartTrackData", false, Type::KartTrack},
        {"trackdata_", true, Type::Null},
        {"RailAndRoad_Loop", true, Type::Null},
        {"", true, Type::Null},
        {"", false, Type::Null},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreatedRoadsAPI::getTrackTypeBasedOnPrefixName(c.prefix, c.withUnderscore), c.type)
            << c.prefix << " " << c.withUnderscore;
}

TEST_F(CreatedRoadsAPITest, PartRecordsCarryTheCallersNameAndTheIndexTextOfEachLine) {
    // The part name is what follows '#', but the index is the text in brackets anywhere in the
    // line. So "x#base(7)" gives the part "base(7)" with index "7", and "base(3)#" is valid with
    // an empty part name.
    touch("KartTrackData_Ring", "base(0)#curve\nbase(139)#straight\nx#base(7)\nbase(3)#\n");
    auto parts = CreatedRoadsAPI::getCompleteListOfTrackParts("Ring", Type::KartTrack);
    ASSERT_TRUE(parts.has_value());
    ASSERT_EQ(parts->size(), 4u);
    struct Want {
        const char* part;
        const char* idx;
    } want[] = {{"curve", "0"}, {"straight", "139"}, {"base(7)", "7"}, {"", "3"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*parts)[i].trackType, Type::KartTrack);
        EXPECT_EQ((*parts)[i].trackName, "Ring");
        EXPECT_EQ((*parts)[i].partName, want[i].part);
        EXPECT_EQ((*parts)[i].partPositionIdx, want[i].idx);
    }
    // The Dirty variant returns the same lines unparsed.
    EXPECT_EQ(CreatedRoadsAPI::getCompleteListOfTrackPartsDirty("Ring", Type::KartTrack),
              (Lines{"base(0)#curve", "base(139)#straight", "x#base(7)", "base(3)#"}));
}

TEST_F(CreatedRoadsAPITest, ReadersGiveNoneForMissingFilesAndForTypesWithoutReaders) {
    // This file exists so that the RailAndRoad check at the end proves a refusal by type and not
    // just a missing file.
    touch("RailAndRoad_Loop");
    touch("trackData_Loop");
    for (Type t : kRoadAndRaceTypes) {
        EXPECT_FALSE(CreatedRoadsAPI::getCompleteListOfTrackParts("Missing", t).has_value());
        EXPECT_FALSE(CreatedRoadsAPI::getCompleteListOfTrackPartsDirty("Missing", t).has_value());
    }
    EXPECT_TRUE(
        CreatedRoadsAPI::getCompleteListOfTrackParts("Loop", Type::RedAndYellowRaceTrack).has_value());
    for (Type t : {Type::RailAndRoad, Type::Null}) {
        EXPECT_FALSE(CreatedRoadsAPI::getCompleteListOfTrackParts("Loop", t).has_value());
        EXPECT_FALSE(CreatedRoadsAPI::getCompleteListOfTrackPartsDirty("Loop", t).has_value());
    }
}

TEST_F(CreatedRoadsAPITest, ALineOutsideTheFormatFailsThePartRecordsWithItsFileAndLineNumber) {
    // The part reader is stricter than getValueBetweenChar, which would accept "base3)#x" by
    // counting the missing '(' as index 0. Here a line needs '#', '(' and a ')' after it; even an
    // empty line is an error.
    const char* bad[] = {"base(3)x", "base3)#x", "base(3#x", "ba)se(3#x", "", "#x", "garbage"};
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        touch("HQDRoadData_Bad", std::string("base(1)#a\nbase(2)#b\n") + line + "\nbase(4)#d\n");
        engine::LogCapture cap;
        EXPECT_THROW(CreatedRoadsAPI::getCompleteListOfTrackParts("Bad", Type::HQDRoad), std::out_of_range);
        // Lines count from 1, and the bad one follows two good ones. The blank after the 3 keeps
        // the search from matching a line number such as 30.
        EXPECT_EQ(cap.count("HQDRoadData_Bad line 3 "), 1);
    }
}

// The setter takes the full layout name, while getCarStartingPointIdx takes the bare track name;
// both must arrive at the same file. Before the first save the answer is "0", which also shows
// that the types do not share a file, since the earlier rounds already stored 17 for "Oval".
TEST_F(CreatedRoadsAPITest, CarStartingPointRoundTripsForEveryRoadAndRaceType) {
    for (Type t : kRoadAndRaceTypes) {
        SCOPED_TRACE(CreatedRoadsAPI::trackTypeName(t));
        std::string full = CreatedRoadsAPI::layoutPrefix(t) + "Oval";
        EXPECT_EQ(CreatedRoadsAPI::getCarStartingPointIdx("Oval", t), "0");
        engine::LogCapture cap;
        CreatedRoadsAPI::setCarStartingPoint(full, 17, t);
        EXPECT_TRUE(cap.contains("*************setCarStartingPoint : " + full +
                                 " type : " + CreatedRoadsAPI::trackTypeName(t)));
        EXPECT_EQ(CreatedRoadsAPI::getCarStartingPointIdx("Oval", t), "17");
        EXPECT_EQ(CreatedRoadsAPI::getCarStartingPointIdxUsingPrefixAndName(full, t), "17");
        EXPECT_TRUE(cap.contains("----------------------------------->> : " + full +
                                 " : Oval : " + CreatedRoadsAPI::trackTypeName(t) +
                                 " namePrefixCarStartingPointRaceTrak : redYellowCarPointIdx_ tmpRet : 17"));
    }
    EXPECT_EQ(readBytes(file("redYellowCarPointIdx_Oval")), "17\n");
    EXPECT_EQ(readBytes(file("cityRoadCarPointIdx_Oval")), "17\n");
    EXPECT_EQ(readBytes(file("HQDRoadCarPointIdx_Oval")), "17\n");
    EXPECT_EQ(readBytes(file("kartTrackCarPointIdx_Oval")), "17\n");
}

// The index is returned as text without surrounding blanks or line ends, so "  42 \r\n" gives
// "42". For RailAndRoad and Null the type decides: the file holding 9 is not consulted and the
// answer is "0".
TEST_F(CreatedRoadsAPITest, CarStartingPointIsTrimmedAndZeroForOtherTypes) {
    touch("HQDRoadCarPointIdx_T", "  42 \r\n");
    EXPECT_EQ(CreatedRoadsAPI::getCarStartingPointIdx("T", Type::HQDRoad), "42");
    touch("RailAndRoadCarPointIdx_T", "9\n");
    EXPECT_EQ(CreatedRoadsAPI::getCarStartingPointIdx("T", Type::RailAndRoad), "0");
    EXPECT_EQ(CreatedRoadsAPI::getCarStartingPointIdx("T", Type::Null), "0");
    Lines before = entries(data);
    CreatedRoadsAPI::setCarStartingPoint("RailAndRoad_T", 5, Type::RailAndRoad);
    // The missing underscore does no harm here, because for a type without a car file the name is
    // not cut. With a race type the same kind of name throws.
    CreatedRoadsAPI::setCarStartingPoint("noUnderscore", 5, Type::Null);
    EXPECT_EQ(entries(data), before);
}

// The setter logs before it cuts the name, so the message is there even though the call throws.
// The option savers throw too when their last argument is true, which says that the name still
// carries its prefix.
TEST_F(CreatedRoadsAPITest, FullFileNameWithoutUnderscoreIsARangeErrorAfterTheLogLine) {
    engine::LogCapture cap;
    EXPECT_THROW(CreatedRoadsAPI::setCarStartingPoint("trackDataOval", 3, Type::RedAndYellowRaceTrack),
                 std::out_of_range);
    EXPECT_TRUE(
        cap.contains("*************setCarStartingPoint : trackDataOval type : RedAndYellowRaceTrack"));
    EXPECT_THROW(CreatedRoadsAPI::getCarStartingPointIdxUsingPrefixAndName("trackDataOval", Type::KartTrack),
                 std::out_of_range);
    EXPECT_THROW(CreatedRoadsAPI::saveExtraComponentOnRaceTrack({}, "trackDataOval", true),
                 std::out_of_range);
    EXPECT_THROW(CreatedRoadsAPI::saveExtraComponentOnHQDRoad({}, "HQDRoadDataOval", true),
                 std::out_of_range);
    EXPECT_THROW(CreatedRoadsAPI::saveExtraComponentOnKartTrack({}, "KartOval", true), std::out_of_range);
}

// The fields are light, lamps, fences and tires in that order, but the file lists the keys of
// those switched on in alphabetical order. {true, false, true, false} therefore becomes "fences"
// and then "lightOnLamp".
TEST_F(CreatedRoadsAPITest, RaceTrackOptionsAreWrittenInKeyOrderAndReadBack) {
    using R = CreatedRoadsAPI::ExtraComponentOnRaceTrack;
    struct Case {
        R options;
        const char* bytes; // nullptr: no file
    } cases[] = {
        {{false, false, false, true}, "tires\n"},
        {{true, true, true, true}, "fences\nlamp\nlightOnLamp\ntires\n"},
        {{true, false, true, false}, "fences\nlightOnLamp\n"},
        {{false, true, false, false}, "lamp\n"},
        {{false, false, false, false}, nullptr},
    };
    for (const Case& c : cases) {
        // Starts each case from a file with all four keys, so leftover lines would show, and so
        // the case with everything off has to remove an existing file rather than merely not
        // create one.
        CreatedRoadsAPI::saveExtraComponentOnRaceTrack({true, true, true, true}, "Oval");
        CreatedRoadsAPI::saveExtraComponentOnRaceTrack(c.options, "Oval");
        if (c.bytes)
            EXPECT_EQ(readBytes(file("trackExtraProps_Oval")), c.bytes);
        else
            EXPECT_FALSE(fs::exists(file("trackExtraProps_Oval")));
        EXPECT_EQ(CreatedRoadsAPI::getExtraComponentValueOnRaceTrack("Oval"), c.options);
    }
}

TEST_F(CreatedRoadsAPITest, HQDAndKartOptionsAreWrittenInKeyOrderAndReadBack) {
    using H = CreatedRoadsAPI::ExtraComponentOnHQDRoad;
    using K = CreatedRoadsAPI::ExtraComponentOnKartTrack;
    struct HCase {
        H options;
        const char* bytes;
    } hq[] = {{{true, true, true}, "HQDLamps\nHQDProps\nHQDTrafficLights\n"},
              {{false, false, true}, "HQDTrafficLights\n"},
              {{false, false, false}, nullptr}};
    for (const HCase& c : hq) {
        // With true as the last argument "HQDRoadData_City" is cut to "City", which is why the
        // file and the reader below use the bare name. The kart saver below gets the bare name and
        // no flag.
        CreatedRoadsAPI::saveExtraComponentOnHQDRoad(c.options, "HQDRoadData_City", true);
        if (c.bytes)
            EXPECT_EQ(readBytes(file("trackExtraPropsHQDTrack_City")), c.bytes);
        else
            EXPECT_FALSE(fs::exists(file("trackExtraPropsHQDTrack_City")));
        EXPECT_EQ(CreatedRoadsAPI::getExtraComponentValueOnHQDRoad("City"), c.options);
    }
    struct KCase {
        K options; // rail, props, trees
        const char* bytes;
    } kart[] = {{{true, true, true}, "WantPropsOnKartTrack\nWantRailOnKartTrack\nWantTreesOnKartTrack\n"},
                {{true, false, false}, "WantRailOnKartTrack\n"},
                {{false, false, true}, "WantTreesOnKartTrack\n"},
                {{false, false, false}, nullptr}};
    for (const KCase& c : kart) {
        engine::LogCapture cap;
        CreatedRoadsAPI::saveExtraComponentOnKartTrack(c.options, "Ring");
        EXPECT_TRUE(cap.contains("saveExtraComponentOnKartTrack ---->>> : Ring"));
        if (c.bytes)
            EXPECT_EQ(readBytes(file("trackExtraPropsKartTrack_Ring")), c.bytes);
        else
            EXPECT_FALSE(fs::exists(file("trackExtraPropsKartTrack_Ring")));
        EXPECT_EQ(CreatedRoadsAPI::getExtraComponentValueOnKartTrack("Ring"), c.options);
    }
}

TEST_F(CreatedRoadsAPITest, OptionReadersCompareWholeKeysCaseSensitivelyAndIgnoreOtherLines) {
    // Only "fences" matches a key. "Tires" differs in case, "lamps" is longer than the key and "
    // lamp" has a leading blank, which is not trimmed.
    touch("trackExtraProps_Oval", "Tires\nlamps\n lamp\nfences\nrubbish\n");
    CreatedRoadsAPI::ExtraComponentOnRaceTrack want{false, false, true, false};
    EXPECT_EQ(CreatedRoadsAPI::getExtraComponentValueOnRaceTrack("Oval"), want);
    EXPECT_EQ(CreatedRoadsAPI::getExtraComponentValueOnRaceTrack("Missing"),
              CreatedRoadsAPI::ExtraComponentOnRaceTrack{});
}

// Each output starts at the opposite of the value expected from its file, so one that the call
// leaves untouched is noticed. The name may be given with or without the layout prefix.
TEST_F(CreatedRoadsAPITest, OutputOptionsAreClearedThenSetFromTheFileOfTheNamedTrack) {
    touch("trackExtraProps_Oval", "lamp\n");
    touch("trackExtraPropsHQDTrack_City", "HQDProps\n");
    touch("trackExtraPropsKartTrack_Ring", "WantTreesOnKartTrack\nWantRailOnKartTrack\n");
    for (const char* name : {"Oval", "trackData_Oval"}) {
        bool light = true, lamps = false, fences = true, tires = true;
        CreatedRoadsAPI::setExtraComponentOnTrackRace(light, lamps, fences, tires, name);
        EXPECT_EQ((std::vector<bool>{light, lamps, fences, tires}),
                  (std::vector<bool>{false, true, false, false}))
            << name;
    }
    bool hLamps = true, hProps = false, hLights = true;
    CreatedRoadsAPI::setExtraComponentOnHQDRoad(hLamps, hProps, hLights, "HQDRoadData_City");
    EXPECT_EQ((std::vector<bool>{hLamps, hProps, hLights}), (std::vector<bool>{false, true, false}));
    bool trees = false, props = true, rail = false;
    // The outputs come as trees, props, rail, while the options struct for the same track holds
    // rail, props, trees. Swapping them compiles without complaint, as all are bool.
    CreatedRoadsAPI::setExtraComponentOnKartTrack(trees, props, rail, "Ring");
    EXPECT_EQ((std::vector<bool>{trees, props, rail}), (std::vector<bool>{true, false, true}));
    // The flags still hold true for trees and rail from the call above, so a missing file must
    // clear them and not leave the last track's options in place.
    CreatedRoadsAPI::setExtraComponentOnKartTrack(trees, props, rail, "KartTrackData_Missing");
    EXPECT_EQ((std::vector<bool>{trees, props, rail}), (std::vector<bool>{false, false, false}));
}

TEST_F(CreatedRoadsAPITest, AFailedOptionSaveKeepsTheOptionsThePlayerHad) {
    CreatedRoadsAPI::saveExtraComponentOnRaceTrack({false, true, false, false}, "Oval");
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved;
    // The new options need 30 bytes and the limit allows 8, so the write fails part-way. The old
    // file holds just 5 bytes, "lamp\n", and has to survive.
    lower.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &lower);
    // EXPECT_THROW carries on after a failure, so the limit and the handler are put back below in
    // either case. An ASSERT would return early and leave the lowered limit on the whole process.
    EXPECT_THROW(CreatedRoadsAPI::saveExtraComponentOnRaceTrack({true, true, true, true}, "Oval"),
                 fs::filesystem_error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(readBytes(file("trackExtraProps_Oval")), "lamp\n");
}

// Race and road types lose the layout, the car file and the option file. For RailAndRoad just the
// layout goes, so its other two files are expected to remain along with the thumbnail.
TEST_F(CreatedRoadsAPITest, DeletingATrackRemovesItsFilesButNeverItsThumbnail) {
    struct Case {
        Type type;
        Lines left; // of the files made for "T" under every type's prefixes
    } cases[] = {
        {Type::RedAndYellowRaceTrack, {"trackData_T.png"}},
        {Type::SimpleCityRoad, {"cityRoadData_T.png"}},
        {Type::HQDRoad, {"HQDRoadData_T.png"}},
        {Type::KartTrack, {"KartTrackData_T.png"}},
        {Type::RailAndRoad,
         {"RailAndRoadCarPointIdx_T", "RailAndRoad_T.png", "trackExtraPropsRailAndRoad_T"}},
    };
    // Both arrays are indexed by the numeric value of the type, so their order must follow the
    // enum: race track, city road, HQD, kart, RailAndRoad.
    const char* carPrefixes[] = {"redYellowCarPointIdx_", "cityRoadCarPointIdx_", "HQDRoadCarPointIdx_",
                                 "kartTrackCarPointIdx_", "RailAndRoadCarPointIdx_"};
    const char* extraPrefixes[] = {"trackExtraProps_", "NoExtraComponentInThisTrack_",
                                   "trackExtraPropsHQDTrack_", "trackExtraPropsKartTrack_",
                                   "trackExtraPropsRailAndRoad_"};
    for (const Case& c : cases) {
        SCOPED_TRACE(CreatedRoadsAPI::trackTypeName(c.type));
        int i = static_cast<int>(c.type);
        std::string layout = CreatedRoadsAPI::layoutPrefix(c.type) + "T";
        for (const std::string& n : {layout, layout + ".png", carPrefixes[i] + std::string("T"),
                                     extraPrefixes[i] + std::string("T")})
            touch(n);
        engine::LogCapture cap;
        CreatedRoadsAPI::deleteCompleteTracksFiles(c.type, "T");
        EXPECT_TRUE(cap.contains("deleteCompleteTracksFiles --> : " + CreatedRoadsAPI::trackTypeName(c.type) +
                                 " : T"));
        EXPECT_EQ(entries(data), c.left);
        // The comparison above covers the whole folder, so what this type left must go before the
        // next one starts.
        for (const std::string& n : entries(data))
            fs::remove(file(n));
    }
    // Null names no layout, so deleting with it must leave a track of the same name alone.
    touch("RailAndRoad_T");
    CreatedRoadsAPI::deleteCompleteTracksFiles(Type::Null, "T");
    EXPECT_EQ(entries(data), (Lines{"RailAndRoad_T"}));
    // Only the layout is required: missing option and car files are no error.
    touch("trackData_U");
    EXPECT_NO_THROW(CreatedRoadsAPI::deleteCompleteTracksFiles(Type::RedAndYellowRaceTrack, "U"));
    EXPECT_FALSE(fs::exists(file("trackData_U")));
}
