#include "engine/ui/CameraViewportFit.h"
#include "engine/ui/TextFit.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A font where every character is half as wide as the size and a line 1.2 sizes high.
TextMeasure halfWidthFont() {
    TextMeasure m;
    m.width = [](const std::string& s, int px) {
        return static_cast<float>(s.size()) * static_cast<float>(px) * 0.5f;
    };
    m.lineHeight = [](int px) { return static_cast<float>(px) * 1.2f; };
    return m;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
        out += (i ? "|" : "") + lines[i];
    return out;
}

TEST(UIFit, LabelsStayOnOneLineWrapBetweenWordsOrShrinkToFitTheirBox) {
    struct Case {
        const char* text;
        int size, least;
        float w, h;
        int wantSize;
        const char* wantLines;
    } cases[] = {
        {"Road curve N-E", 20, 10, 200, 30, 20, "Road curve N-E"},        // 140 wide: fits as it is
        {"Road curve N-E", 20, 10, 110, 60, 20, "Road curve|N-E"},        // two lines fit down
        {"Road curve N-E", 20, 10, 110, 30, 15, "Road curve N-E"},        // one line high: shrinks
        {"Reload", 28, 14, 80, 60, 26, "Reload"},                         // one word: shrinks, never cut
        {"a  b", 20, 10, 100, 30, 20, "a  b"},                            // blanks kept when it fits
        {"first\nsecond line", 20, 10, 200, 60, 20, "first|second line"}, // own breaks kept
        {"Station panel", 30, 15, 40, 20, 15, "Station|panel"},           // too small: least size, broken
    };
    for (const Case& c : cases) {
        FittedText f = fitText(c.text, c.size, c.least, c.w, c.h, halfWidthFont());
        EXPECT_EQ(f.pixelSize, c.wantSize) << c.text << " in " << c.w << "x" << c.h;
        EXPECT_EQ(joined(f.lines), c.wantLines) << c.text << " in " << c.w << "x" << c.h;
    }
}

TEST(UIFit, AViewportTakesItsAreaOrTheLargestPartOfItWithTheAspect) {
    struct Case {
        Rect area;
        float aspect;
        Vec4 want; // x, y from the bottom-left, width, height: fractions of 1000 x 500
    } cases[] = {
        {{0, 0, 1000, 500}, 0, {0, 0, 1, 1}},
        {{100, 50, 400, 200}, 0, {0.1f, 0.5f, 0.4f, 0.4f}},
        {{100, 50, 400, 200}, 1, {0.2f, 0.5f, 0.2f, 0.4f}}, // narrowed, centred across
        {{100, 50, 400, 200}, 4, {0.1f, 0.6f, 0.4f, 0.2f}}, // lowered, centred down
        {{800, 0, 400, 500}, 0, {0.8f, 0, 0.2f, 1}},        // cut at the screen's edge
        {{1200, 0, 100, 100}, 0, {0, 0, 0, 0}},             // off the screen: nothing
    };
    for (const Case& c : cases) {
        Vec4 v = viewportOf(c.area, 1000, 500, c.aspect);
        EXPECT_NEAR(v.x, c.want.x, 1e-5f) << c.area.x << "," << c.area.y << " aspect " << c.aspect;
        EXPECT_NEAR(v.y, c.want.y, 1e-5f) << c.area.x << "," << c.area.y << " aspect " << c.aspect;
        EXPECT_NEAR(v.z, c.want.z, 1e-5f) << c.area.x << "," << c.area.y << " aspect " << c.aspect;
        EXPECT_NEAR(v.w, c.want.w, 1e-5f) << c.area.x << "," << c.area.y << " aspect " << c.aspect;
    }
}

} // namespace
