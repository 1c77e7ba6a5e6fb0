#pragma once
// Text from outside the game (file names, typed names, layout lines, store keys) can hold any bytes. Log
// lines and the state dump must stay one readable line of valid UTF-8 whatever that text holds.
#include <string>
#include <string_view>

namespace engine {

/// @brief True if the text is well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF,
/// no cut-off sequence.
bool isValidUtf8(std::string_view text);

/// @brief The text with every byte that is not part of a well-formed UTF-8 sequence written as "\xNN";
/// valid text comes back unchanged.
std::string escapeInvalidUtf8(std::string_view text);

/// @brief Like escapeInvalidUtf8, and control characters too (C0, DEL and the C1 range U+0080..U+009F)
/// are written as "\xNN" per byte, so the text cannot break a line or steer a terminal.
std::string escapeForLog(std::string_view text);

} // namespace engine
