#pragma once
// A UI text line or paragraph. Drawn by the platform with its font, fitted to its rectangle (see
// TextFit.h): on one line if it fits, else broken between words, shrunk as far as needed.
#include "engine/ui/Graphic.h"

#include <string>

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
SY_NAMED_ENUM(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
              "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
SY_NAMED_ENUM(FontStyle, "Normal", "Bold", "Italic", "BoldAndItalic");

class Text : public Graphic {
  public:
    std::string text;
    /// @brief Height of a line in canvas units.
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
    /// @brief Font resource name; empty: the game's default font.
    std::string font;
    /// @brief Shrinks to fit the rectangle when the text does not fit at fontSize (off: only wraps).
    bool resizeTextForBestFit = true;
    /// @brief Smallest size it shrinks to, canvas units; 0: half of fontSize.
    int resizeTextMinSize = 0;

    static void declare(TypeBuilder<Text>& t);
};

} // namespace engine
