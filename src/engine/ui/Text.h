#pragma once
// A UI text line or paragraph. Drawn by the platform with its font; wraps inside the rectangle.
#include "engine/ui/Graphic.h"

#include <string>

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
SY_NAMED_ENUM(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
              "LowerLeft", "LowerCenter", "LowerRight");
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

    static void declare(TypeBuilder<Text>& t);
};

} // namespace engine
