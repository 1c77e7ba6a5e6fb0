#pragma once
// Which names a player may give a new layout. Layout files are named "RailAndRoad_" + the name, and the
// layout's picture is that file name + ".png"; the listing cuts names at "_" and leaves out names with
// ".png", so names that would be cut, hidden or taken for a picture are refused before anything is written.
// Stored layouts whose names break these rules (older saves, files copied in) still list and load.
#include <string>
#include <string_view>

namespace Ardent::RailKit::TrackNameRules {

enum class Problem {
    None,
    Empty,
    Underscore,   // the name would be cut at its "_" when shown and loaded again
    PictureName,  // ".png" in any case: the layout would be hidden or taken for a picture
    NotUtf8,      // bytes that are no text
    NotAFileName, // a path separator, dots only, control characters, the store's scratch names
    TooLong,      // file name and picture name must fit the file system's limit
};

/// Longest name in bytes: "RailAndRoad_" + name + ".png" fits in the 255 bytes of a file name.
inline constexpr size_t kMaxNameBytes = 200;

/// Whether `name` may be used for a new layout whose file name is `prefix` + `name`.
Problem check(std::string_view name, std::string_view prefix);

/// What the message line says about a refused name, e.g. "Can Not Save, A Track Name Can Not Hold \"_\"!".
std::string message(Problem p);

} // namespace Ardent::RailKit::TrackNameRules
