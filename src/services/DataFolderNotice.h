#pragma once
// When the data folder cannot hold files (a dangling link, a plain file in its place, no right to write),
// nothing the player saves will last. The player is told so at start, with the folder's place, on a notice
// over every scene until they close it.
#include <string>

namespace DataFolderNotice {

inline constexpr const char* kNoticeName = "DataFolderNotice";
inline constexpr const char* kButtonClose = "ButtonCloseDataFolderNotice";

/// The notice's text for the folder in use, "" when the folder is usable.
std::string text();

/// Closes the notice for the rest of the run.
void dismiss();

/// Shows the notice again on the next scene (tests).
void reset();

} // namespace DataFolderNotice
