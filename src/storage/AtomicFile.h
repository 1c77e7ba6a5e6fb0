#pragma once
// Replacing a file so that a crash, a kill or a full disk in the middle of a save never leaves a torn or
// empty file behind and never loses the previous content.
#include <filesystem>
#include <optional>
#include <string_view>

namespace Ardent::RailKit {

/// Suffix of the scratch files a save writes before one takes the place of the real file. Names ending in
/// it belong to the store itself: they are never listed and never accepted as a file name.
inline constexpr std::string_view kScratchSuffix = ".~tmp";

/// Writes `bytes` as the whole new content of `target`: first into a scratch file of its own next to it
/// (a new name each time, created exclusively and never through a symbolic link), flushed to the disk, then
/// renamed over the old file in one step. A symbolic link at `target` is replaced, never followed. Throws
/// std::filesystem::filesystem_error when any step fails; the old file is then untouched and the scratch
/// file removed.
void replaceFileAtomically(const std::filesystem::path& target, std::string_view bytes);

/// Moves `file` to a new scratch name beside it (no room on the disk needed) and returns that name; none when
/// there is no regular file at `file`. Throws std::filesystem::filesystem_error when the move fails.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file);

/// Moves a file set aside by moveAside back to `file`, unless something has taken that name since; then the
/// aside copy is removed. Never throws.
void putBack(const std::filesystem::path& aside, const std::filesystem::path& file);

/// Removes the scratch files in `folder` that no save is writing any more: those of processes that have
/// ended, and any older than a minute. Returns how many were removed.
int sweepScratchFiles(const std::filesystem::path& folder);

} // namespace Ardent::RailKit
