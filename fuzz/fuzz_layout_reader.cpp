// Feeds random bytes to the saved-layout reader and to the data-folder name check.
//
// The input is used three ways: as the text of a layout file read back into part records, as a file name
// that the store must either refuse or keep inside the data folder, and as a text cut by
// getValueBetweenChar. Any crash, sanitizer report, exception other than the documented range and file
// errors, or a file appearing outside the data folder stops the run.
#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/TextEscape.h"
#include "storage/CommonStaticData.h"
#include "storage/CreatedRoadsAPI.h"
#include "storage/TrackNameRules.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

using Ardent::RailKit::CommonStaticData;
using Ardent::RailKit::CreatedRoadsAPI;
namespace fs = std::filesystem;

namespace {

fs::path g_outer, g_data;

[[noreturn]] void broken(const char* what, const std::string& input) {
    std::fprintf(stderr, "fuzz_layout_reader: %s (input of %zu bytes)\n", what, input.size());
    std::abort();
}

size_t countEntries(const fs::path& dir) {
    size_t n = 0;
    for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it)
        ++n;
    return n;
}

void readAsLayout(const std::string& text) {
    {
        std::ofstream out(g_data / "KartTrackData_fuzz", std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    try {
        auto parts =
            CreatedRoadsAPI::getCompleteListOfTrackParts("fuzz", CreatedRoadsAPI::TrackTypeAPI::KartTrack);
        if (!parts) broken("an existing layout read as none", text);
        for (const auto& p : *parts)
            if (p.partName.find('#') != std::string::npos) broken("a part name holds '#'", text);
    } catch (const std::out_of_range&) {
        // A line outside the format: the documented failure.
    }
    for (const std::string& line : CommonStaticData::splitLines(text)) {
        if (line.find_first_of("\r\n") != std::string::npos) broken("a line holds a line end", text);
        try {
            auto l = CreatedRoadsAPI::readLayoutLine(line, false);
            if (line.find('#') == std::string::npos) broken("a line without '#' was read", text);
            if (line.find("(" + l.cellIndex + ")") == std::string::npos)
                broken("the index is not in ( )", text);
        } catch (const std::out_of_range&) {
        }
    }
}

void useAsName(const std::string& name) {
    bool accepted = CommonStaticData::isAcceptedFileName(name);
    if (accepted && (name.find('/') != std::string::npos || name.find_first_not_of('.') == std::string::npos))
        broken("a path-like name was accepted", name);
    size_t before = countEntries(g_outer);
    try {
        CommonStaticData::saveStringList({"base(0)#x"}, name);
        if (accepted != CommonStaticData::_fileExists(name)) broken("a save and its check disagree", name);
        if (accepted) {
            if (CommonStaticData::getStringList(name) != std::vector<std::string>{"base(0)#x"})
                broken("a saved file read back differently", name);
        }
        CommonStaticData::deleteFile(name);
    } catch (const fs::filesystem_error&) {
        // Names too long for the file system fail like any write error.
    }
    if (countEntries(g_outer) != before) broken("something was written outside the data folder", name);
    if (countEntries(g_data) != 0) broken("a file stayed in the data folder", name);
}

} // namespace

// A name the builder takes for a new layout is text, is never cut at "_" when listed, is never taken for a
// picture, and names a plain file of the data folder.
void checkTrackName(const std::string& name) {
    namespace Rules = Ardent::RailKit::TrackNameRules;
    if (Rules::check(name, CreatedRoadsAPI::namePrefixRailAndRoad) != Rules::Problem::None) return;
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!engine::isValidUtf8(name)) broken("a name that is no text was taken", name);
    if (name.find('_') != std::string::npos) broken("a name with '_' was taken", name);
    if (lower.find(".png") != std::string::npos) broken("a name with '.png' was taken", name);
    if (!CommonStaticData::isAcceptedFileName(CreatedRoadsAPI::namePrefixRailAndRoad + name))
        broken("a name the store refuses was taken", name);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A memory-backed folder when there is one: every save is flushed to the disk.
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "sy-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    g_outer = pattern;
    g_data = g_outer / "data";
    engine::DataFolder::set(g_data);
    engine::setLogQuiet(true);
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_outer, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    readAsLayout(input);
    fs::remove(g_data / "KartTrackData_fuzz");
    useAsName(input);
    checkTrackName(input);
    if (size >= 2) {
        try {
            std::string cut = CommonStaticData::getValueBetweenChar(input[0], input[1], input.substr(2));
            if (cut.size() > size) broken("a cut longer than its text", input);
        } catch (const std::out_of_range&) {
        }
    }
    return 0;
}
