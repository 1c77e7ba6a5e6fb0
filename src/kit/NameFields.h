#pragma once
// Indices travel inside object names (base(17), railBlock_17, trainLocomotor_5, trainLocomotor_5#17)
// and are cut back out of them here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ardent::RailKit::NameFields {

/// @brief The fields of a text split at a separator; "a_" gives "a" and "".
std::vector<std::string> split(const std::string& text, char separator);
/// @brief Field i of the text split at the separator, or "" when there are fewer fields.
std::string field(const std::string& text, char separator, size_t i);
/// @brief The text between the first '(' and the following ')', or none when the name has no such pair.
std::optional<std::string> cellIndexText(const std::string& name);
/// @brief A whole decimal number (optionally signed), or none.
std::optional<int> parseInt(const std::string& text);
/// @brief The text between the first `first` and the first `second`; a character that is missing counts as
/// standing at index 0. Throws std::out_of_range when `second` stands before `first`.
std::string valueBetween(char first, char second, const std::string& text);
/// @brief The text with control characters written as \xNN, so that it stays on one log line.
std::string printable(std::string_view text);
/// @brief True if the text contains the part.
inline bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

} // namespace Ardent::RailKit::NameFields
