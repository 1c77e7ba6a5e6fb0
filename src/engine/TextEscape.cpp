#include "engine/TextEscape.h"

namespace engine {
namespace {

// Length of the well-formed UTF-8 sequence at text[i], or 0 if the byte there starts none.
size_t sequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) return 1;
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0) lo = 0xA0; // overlong below U+0800
        if (b0 == 0xED) hi = 0x9F; // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) lo = 0x90; // overlong below U+10000
        if (b0 == 0xF4) hi = 0x8F; // above U+10FFFF
    } else {
        return 0; // continuation byte, C0/C1 overlong lead, or F5..FF
    }
    if (i + n > text.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

void appendHex(std::string& out, unsigned char c) {
    static const char* hex = "0123456789abcdef";
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
}

std::string escape(std::string_view text, bool controls) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = sequenceLength(text, i);
        bool asHex = n == 0;
        if (controls && n == 1 && (c < 0x20 || c == 0x7f)) asHex = true;
        // U+0080..U+009F: C2 80..C2 9F; some terminals take C2 9B for an escape sequence.
        if (controls && n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) asHex = true;
        if (asHex) {
            const size_t len = n == 0 ? 1 : n;
            for (size_t k = 0; k < len; ++k)
                appendHex(out, static_cast<unsigned char>(text[i + k]));
            i += len;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = sequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string escapeInvalidUtf8(std::string_view text) {
    return escape(text, false);
}

std::string escapeForLog(std::string_view text) {
    return escape(text, true);
}

} // namespace engine
