/*
 * Reads track containers from JSON and hands them to the resource system. loadFile parses the
 * file, fromJson checks it and builds the object, and readThumbnail fetches the pictures lying
 * beside it. The first fault found ends the load with a DataError that names the place, so a
 * caller gets a complete container or none. A loader registered at program start ties this to the
 * container's file extension.
 */
#include "storage/RkTracksContainerScriptable.h"

#include "engine/core/Resources.h"
#include "storage/CreatedRoadsAPI.h"

#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace Ardent::RailKit {
namespace {

using engine::DataError;
using engine::Json;

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Turns a misspelt key into an error: "line" instead of "lines" is named in the message rather
// than ignored.
void onlyKeys(const Json& j, const std::set<std::string>& allowed, const std::string& where) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!allowed.count(it.key())) throw DataError(where + ": unknown key \"" + it.key() + "\"");
}

std::vector<std::uint8_t> readThumbnail(const std::filesystem::path& folder, const std::string& relative,
                                        const std::string& where) {
    std::filesystem::path rel(relative);
    if (relative.empty() || rel.is_absolute())
        throw DataError(where + ": \"thumbnail\" must be a path relative to the container's folder");
    // Compares whole path components, so "a/../b.png" is refused while "a..b.png" is an ordinary
    // file name.
    for (const auto& part : rel)
        if (part == "..") throw DataError(where + ": \"thumbnail\" may not leave the container's folder");
    // Binary mode keeps line ending bytes as they are; the PNG signature itself contains some.
    std::ifstream in(folder / rel, std::ios::binary);
    if (!in) throw DataError(where + ": thumbnail " + relative + " cannot be read (missing?)");
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The size test must come first, since the comparison reads eight bytes from the start of
    // `bytes`. Only the signature is checked, not the picture behind it.
    if (bytes.size() < 8 || !std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin()))
        throw DataError(where + ": thumbnail " + relative + " is not a PNG file");
    return bytes;
}

} // namespace

std::shared_ptr<RkTracksContainerScriptable>
RkTracksContainerScriptable::fromJson(const Json& doc, const std::filesystem::path& folder,
                                      const std::string& label) {
    if (!doc.is_object()) throw DataError(label + ": a track container must be a JSON object");
    onlyKeys(doc, {"format", "version", "activeTrackToPlay", "tracks"}, label);
    if (!doc.contains("format") || doc["format"] != kFormat)
        throw DataError(label + ": \"format\" must be \"" + std::string(kFormat) + "\"");
    if (!doc.contains("version") || doc["version"] != kVersion)
        throw DataError(label + ": \"version\" must be " + std::to_string(kVersion));
    auto c = std::make_shared<RkTracksContainerScriptable>();
    // Optional: without the key the member keeps its default.
    if (doc.contains("activeTrackToPlay")) {
        if (!doc["activeTrackToPlay"].is_number_integer())
            throw DataError(label + ": \"activeTrackToPlay\" must be an integer");
        c->activeTrackToPlay = doc["activeTrackToPlay"].get<int>();
    }
    if (!doc.contains("tracks") || !doc["tracks"].is_array())
        throw DataError(label + ": needs a \"tracks\" array");
    int index = 0;
    for (const Json& t : doc["tracks"]) {
        std::string where = label + ": track " + std::to_string(index++);
        if (!t.is_object()) throw DataError(where + ": must be an object");
        onlyKeys(t, {"trackname", "lines", "thumbnail"}, where);
        if (!t.contains("trackname") || !t["trackname"].is_string())
            throw DataError(where + ": needs a \"trackname\"");
        TracksDataContainer entry;
        entry.trackname = t["trackname"].get<std::string>();
        where += " (" + entry.trackname + ")";
        if (!t.contains("lines") || !t["lines"].is_array())
            throw DataError(where + ": needs a \"lines\" array");
        int number = 0;
        for (const Json& line : t["lines"]) {
            ++number;
            if (!line.is_string())
                throw DataError(where + ": line " + std::to_string(number) + " must be a string");
            std::string text = line.get<std::string>();
            // The players cut these lines like a saved layout; a bad one would stop the build half-way.
            try {
                // Both cuts are tried for their exceptions alone; the results are dropped. They
                // differ in where the index is sought: "base#curve(4)" has brackets in the whole
                // line but none in its first field, so the first call refuses it.
                CreatedRoadsAPI::readLayoutLine(text, false);
                CreatedRoadsAPI::readLayoutLine(text, true);
            } catch (const std::out_of_range& e) {
                throw DataError(where + ": line " + std::to_string(number) +
                                " is not a layout line: " + e.what());
            }
            entry.TracksData.push_back(std::move(text));
        }
        // A missing key and an explicit null mean the same: the entry gets no picture bytes.
        if (t.contains("thumbnail") && !t["thumbnail"].is_null()) {
            if (!t["thumbnail"].is_string())
                throw DataError(where + ": \"thumbnail\" must be a path or null");
            entry.bytes = readThumbnail(folder, t["thumbnail"].get<std::string>(), where);
        }
        c->tracksDataList.push_back(std::move(entry));
    }
    return c;
}

// Thumbnail paths are resolved against the folder of the container file, not the working
// directory, so both can be moved together.
std::shared_ptr<RkTracksContainerScriptable>
RkTracksContainerScriptable::loadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw DataError(file.string() + ": cannot be read (missing?)");
    Json doc;
    try {
        doc = Json::parse(in);
    } catch (const std::exception& e) {
        throw DataError(file.string() + ": not valid JSON: " + e.what());
    }
    auto c = fromJson(doc, file.parent_path(), file.string());
    std::string stem = file.filename().string();
    // Cuts as many characters as the extension has, without comparing them: 20 characters less an
    // extension of 6 leave the first 14. The min keeps the unsigned subtraction from wrapping when
    // the name is shorter than the extension.
    c->name = stem.substr(0, stem.size() - std::min(stem.size(), std::string(kExtension).size()));
    return c;
}

namespace {
// The variable exists only so that its initialiser runs the registration during static
// initialisation; nothing reads the value.
[[maybe_unused]] const bool kRegistered = [] {
    engine::Resources::registerLoader(
        typeid(RkTracksContainerScriptable), {RkTracksContainerScriptable::kExtension},
        [](const std::filesystem::path& file, const std::string&) {
            return std::static_pointer_cast<engine::Asset>(RkTracksContainerScriptable::loadFile(file));
        });
    return true;
}();
} // namespace

} // namespace Ardent::RailKit
