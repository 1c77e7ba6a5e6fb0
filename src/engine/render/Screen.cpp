/*
 * Keeps the screen size and the quality choices in file-level variables and derives the renderer's
 * limits from them. Setters clamp or ignore values out of range, so the plain getters return what
 * is stored. The figures for each level are worked out anew on every call, so a new level takes
 * effect at the next query.
 */
#include "engine/render/Screen.h"

#include <algorithm>

namespace engine {
namespace {
int g_width = Screen::kHeadlessWidth;
int g_height = Screen::kHeadlessHeight;
int g_quality = 2;
int g_antiAliasing = 0;
int g_vSync = 1;
} // namespace

int Screen::width() {
    return g_width;
}
int Screen::height() {
    return g_height;
}

void Screen::setSize(int width, int height) {
    // One bad side rejects both: 0 x 600 leaves the old width and height.
    if (width < 1 || height < 1) return;
    g_width = width;
    g_height = height;
}

int QualitySettings::level() {
    return g_quality;
}
// Negative levels become 0 and there is no upper limit: 9 is kept as 9 and counts as high. The
// unnamed flag has no effect.
void QualitySettings::setQualityLevel(int level, bool) {
    g_quality = std::max(0, level);
}
int QualitySettings::antiAliasing() {
    return g_antiAliasing;
}
void QualitySettings::setAntiAliasing(int samples) {
    // Multisampling takes 0, 2, 4 or 8 samples; anything else falls to the nearest lower one.
    g_antiAliasing = samples >= 8 ? 8 : samples >= 4 ? 4 : samples >= 2 ? 2 : 0;
}
int QualitySettings::vSyncCount() {
    return g_vSync;
}
void QualitySettings::setVSyncCount(int n) {
    g_vSync = std::clamp(n, 0, 4);
}
int QualitySettings::pointLightLimit() {
    // Repeats the low boundary of tier(); change both together.
    return g_quality <= 1 ? 1 : 4;
}
namespace {
enum Tier { kLow, kMedium, kHigh };
Tier tier() {
    return g_quality <= 1 ? kLow : g_quality <= 4 ? kMedium : kHigh;
}
} // namespace
float QualitySettings::drawDistanceScale() {
    return tier() == kLow ? 0.5f : tier() == kMedium ? 0.8f : 1.0f;
}
int QualitySettings::shadowCascades() {
    return tier() == kLow ? 0 : 2;
}
int QualitySettings::shadowMapSize() {
    return tier() == kLow ? 0 : tier() == kMedium ? 1024 : 2048;
}
float QualitySettings::shadowDistance() {
    return tier() == kLow ? 0.0f : tier() == kMedium ? 60.0f : 150.0f;
}
float QualitySettings::shadowSplit() {
    return tier() == kHigh ? 0.15f : 0.3f;
}
bool QualitySettings::softShadows() {
    return tier() == kHigh;
}
int QualitySettings::levelMultisample() {
    return tier() == kHigh ? 4 : 0;
}
int QualitySettings::multisample() {
    // At level 5, a request for 2 samples still gives 4, and a request for 8 gives 8.
    return std::max(g_antiAliasing, levelMultisample());
}
float QualitySettings::detailPixels() {
    return tier() == kLow ? 60.0f : tier() == kMedium ? 32.0f : 16.0f;
}

} // namespace engine
