#pragma once
// How a label fits its box: the largest font size, from its own down to its smallest, at which the
// text stands on one line, or else broken between words into lines that all fit across and whose
// height fits down. A box too small even at the smallest size gets the smallest size broken between
// words (a word wider than the box stays whole and overhangs: a cut word reads worse).
// The measures come from the font the platform draws with; sizes are in pixels.
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct FittedText {
    int pixelSize = 0;
    /// @brief The lines in order (the text's own line breaks are kept).
    std::vector<std::string> lines;
};

struct TextMeasure {
    /// @brief Width in pixels of one line of text at a pixel size.
    std::function<float(const std::string& line, int pixelSize)> width;
    /// @brief Height in pixels of one line at a pixel size.
    std::function<float(int pixelSize)> lineHeight;
};

/// @param boxWidth, boxHeight pixels
/// @param pixelSize the text's own size; minPixelSize the smallest it may shrink to (at least 1)
FittedText fitText(const std::string& text, int pixelSize, int minPixelSize, float boxWidth, float boxHeight,
                   const TextMeasure& measure);

/// @brief Greedy break between words so that each line is at most maxWidth wide where the words allow.
std::vector<std::string> breakLines(const std::string& text, int pixelSize, float maxWidth,
                                    const TextMeasure& measure);

} // namespace engine
