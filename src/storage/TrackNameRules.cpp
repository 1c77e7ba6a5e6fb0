/*
 * Tests a proposed layout name against the rules one after another and reports the first one
 * broken; a second function turns that result into the line the player reads. Nothing is written
 * here, so the check has to come before the save.
 */
#include "storage/TrackNameRules.h"

#include "engine/TextEscape.h"
#include "storage/CommonStaticData.h"

#include <algorithm>
#include <cctype>

namespace Ardent::RailKit::TrackNameRules {

namespace {
bool containsPng(std::string_view name) {
    std::string lower(name);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes of non-ASCII text can be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(".png") != std::string::npos;
}
} // namespace

Problem check(std::string_view name, std::string_view prefix) {
    if (name.empty()) return Problem::Empty;
    if (!engine::isValidUtf8(name)) return Problem::NotUtf8;
    if (name.find('_') != std::string_view::npos) return Problem::Underscore;
    if (containsPng(name)) return Problem::PictureName;
    // Bytes count, not characters: 100 two-byte letters make 200 and pass, 101 make 202 and are
    // refused.
    if (name.size() > kMaxNameBytes) return Problem::TooLong;
    const std::string file = std::string(prefix) + std::string(name);
    if (!CommonStaticData::isAcceptedFileName(file) || !CommonStaticData::isAcceptedFileName(file + ".png"))
        return Problem::NotAFileName;
    return Problem::None;
}

std::string message(Problem p) {
    switch (p) {
    case Problem::None:
        return "";
    case Problem::Empty:
        return "Can Not Save, Type A Track Name First!";
    case Problem::Underscore:
        return "Can Not Save, A Track Name Can Not Hold \"_\"!";
    case Problem::PictureName:
        return "Can Not Save, A Track Name Can Not Hold \".png\"!";
    case Problem::NotUtf8:
        return "Can Not Save, The Track Name Holds Characters That Are Not Text!";
    case Problem::TooLong:
        return "Can Not Save, The Track Name Is Too Long!";
    case Problem::NotAFileName:
        break;
    }
    // Reached by NotAFileName, and by a value outside the enum.
    return "Can Not Save, Use Another Track Name!";
}

} // namespace Ardent::RailKit::TrackNameRules
