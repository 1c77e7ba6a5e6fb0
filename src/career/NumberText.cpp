/*
 * Formats floats as display text; plain hands whole values below ten million to noDecimals.
 */
#include "career/NumberText.h"

#include <cmath>
#include <cstdio>

namespace NumberText {

std::string plain(float v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e7f) return noDecimals(v);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}

std::string twoDigits(float v) {
    const long n = std::lround(v);
    char buf[32];
    // The sign is written apart because %02ld counts it in the width: -5 would give "-5", not
    // "-05".
    std::snprintf(buf, sizeof buf, n < 0 ? "-%02ld" : "%02ld", n < 0 ? -n : n);
    return buf;
}

std::string noDecimals(float v) {
    const long n = std::lround(v);
    return std::to_string(n);
}

} // namespace NumberText
