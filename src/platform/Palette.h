#pragma once
// The desktop look: one small palette, used wherever the scene leaves the look to the front end.
//
// A UI image with no sprite whose colour is left at plain white takes the colour of its role:
// panels are dark slate, buttons a lighter steel slate, slider and scroll-bar tracks slate, fills and
// check marks warm amber, handles a soft cream, input fields a deep slate with an amber edge while
// focused. Any other colour set in the scene is drawn as given. Text stays white by default.
#include "engine/core/Math.h"

namespace platform::palette {

constexpr engine::Color rgb(int r, int g, int b, float a = 1.0f) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            a};
}

inline constexpr engine::Color kPanel = rgb(0x1d, 0x27, 0x33, 0.94f);
inline constexpr engine::Color kButton = rgb(0x33, 0x4d, 0x68);
inline constexpr engine::Color kTrack = rgb(0x2c, 0x3a, 0x4a);
inline constexpr engine::Color kField = rgb(0x14, 0x1c, 0x25);
inline constexpr engine::Color kAccent = rgb(0xf2, 0xa1, 0x2c);
inline constexpr engine::Color kHandle = rgb(0xf4, 0xe9, 0xd8);
inline constexpr engine::Color kText = rgb(0xff, 0xff, 0xff);
inline constexpr engine::Color kCaret = kAccent;
/// @brief Behind a splash clip and around a letterboxed one.
inline constexpr engine::Color kLetterbox = rgb(0, 0, 0);
/// @brief What an empty screen (no camera) shows.
inline constexpr engine::Color kNoCamera = rgb(0x0b, 0x0f, 0x14);

/// @brief Corner radius of plain UI panels and widgets, in reference pixels (1920 x 1080).
inline constexpr float kCornerRadius = 10.0f;

} // namespace platform::palette
