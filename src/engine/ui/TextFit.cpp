/*
 * Wraps text to a box and searches for the pixel size at which it fits. fitText tries sizes
 * downward and has breakLines wrap the text anew at each one; breakLines splits at newlines first,
 * then packs each paragraph's words greedily. Nothing is kept between calls, and widths and
 * heights come from the caller's TextMeasure.
 */
#include "engine/ui/TextFit.h"

#include <algorithm>

namespace engine {

namespace {
// Blank lines survive: "a\n" gives "a" and "", and an empty text gives one empty paragraph.
std::vector<std::string> splitParagraphs(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        size_t j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}
} // namespace

std::vector<std::string> breakLines(const std::string& text, int px, float maxWidth, const TextMeasure& m) {
    std::vector<std::string> out;
    for (const std::string& para : splitParagraphs(text)) {
        // The half pixel of slack is the same one fitText allows, so a line accepted here also
        // passes its width test.
        if (m.width(para, px) <= maxWidth + 0.5f) { // as written, blanks and all
            out.push_back(para);
            continue;
        }
        std::vector<std::string> ws = words(para);
        // A paragraph of nothing but blanks, too wide as written, still yields one empty line, so
        // it keeps its height.
        if (ws.empty()) {
            out.emplace_back();
            continue;
        }
        std::string line;
        for (const std::string& w : ws) {
            std::string candidate = line.empty() ? w : line + " " + w;
            // The first word is taken whatever its width, so no empty line is pushed and an
            // overlong word stands alone.
            if (line.empty() || m.width(candidate, px) <= maxWidth + 0.5f) {
                line = std::move(candidate);
            } else {
                out.push_back(line);
                line = w;
            }
        }
        out.push_back(line);
    }
    return out;
}

FittedText fitText(const std::string& text, int pixelSize, int minPixelSize, float boxWidth, float boxHeight,
                   const TextMeasure& m) {
    FittedText f;
    pixelSize = std::max(1, pixelSize);
    // std::clamp needs its low bound no higher than its high one, hence pixelSize is raised to 1
    // first.
    minPixelSize = std::clamp(minPixelSize, 1, pixelSize);
    auto fits = [&](int px, std::vector<std::string>& lines) {
        lines = breakLines(text, px, boxWidth, m);
        // breakLines may return a word wider than the box; such a size is refused here.
        for (const std::string& l : lines)
            if (m.width(l, px) > boxWidth + 0.5f) return false;
        return m.lineHeight(px) * static_cast<float>(lines.size()) <= boxHeight + 0.5f;
    };
    // Sizes are tried from the largest down; each step is a few per cent, so a label keeps as much of
    // its size as the box allows.
    for (int px = pixelSize; px >= minPixelSize;) {
        if (fits(px, f.lines)) {
            f.pixelSize = px;
            return f;
        }
        int next = std::min(px - 1, static_cast<int>(static_cast<float>(px) * 0.95f));
        // A step past the minimum lands on it: from 50 the step gives 47, but with a minimum of 48
        // it gives 48. From the minimum itself the step goes below and ends the loop.
        if (px > minPixelSize && next < minPixelSize) next = minPixelSize;
        px = next;
    }
    f.pixelSize = minPixelSize;
    f.lines = breakLines(text, minPixelSize, boxWidth, m);
    return f;
}

} // namespace engine
