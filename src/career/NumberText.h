#pragma once
// How the career's displays write numbers.
#include <string>

namespace NumberText {

/// @brief A number as the displays write it by default: whole numbers without decimals ("120"), others
/// with up to seven significant digits and no trailing zeros ("119.5").
std::string plain(float v);
/// @brief Whole number, rounded half away from zero, at least two digits ("05", "-05", "120").
std::string twoDigits(float v);
/// @brief Whole number, rounded half away from zero ("F0").
std::string noDecimals(float v);

} // namespace NumberText
