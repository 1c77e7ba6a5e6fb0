/*
 * Cuts names and other short texts into fields, indices and numbers, and makes text printable for
 * the log. The functions keep no state; most report absent or malformed input through an empty
 * result, while valueBetween throws.
 */
#include "kit/NameFields.h"

#include <charconv>
#include <stdexcept>

namespace Ardent::RailKit::NameFields {

// There is always one field more than there are separators, so an empty text gives a single empty
// field.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::string field(const std::string& text, char separator, size_t i) {
    auto parts = split(text, separator);
    return i < parts.size() ? parts[i] : std::string();
}

std::optional<std::string> cellIndexText(const std::string& name) {
    size_t open = name.find('(');
    if (open == std::string::npos) return std::nullopt;
    size_t close = name.find(')', open + 1);
    if (close == std::string::npos) return std::nullopt;
    // Empty brackets give an empty string, not nullopt.
    return name.substr(open + 1, close - open - 1);
}

std::optional<int> parseInt(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars accepts a minus sign but no plus, so a leading plus is skipped here.
    if (*b == '+') ++b;
    int v = 0;
    auto r = std::from_chars(b, e, v);
    // Trailing characters, as in "12a", and values outside the range of int are refused.
    if (r.ec != std::errc() || r.ptr != e) return std::nullopt;
    return v;
}

std::string valueBetween(char first, char second, const std::string& text) {
    size_t a = text.find(first);
    size_t b = text.find(second);
    long long from = a == std::string::npos ? 0 : static_cast<long long>(a);
    long long to = b == std::string::npos ? 0 : static_cast<long long>(b);
    // Signed, so that a reversed pair shows as negative. "base(17)" has its brackets at 4 and 7,
    // giving length 2 from index 5.
    long long length = to - from - 1;
    if (length < 0)
        throw std::out_of_range(std::string("getValueBetweenChar: '") + first + "' and '" + second +
                                "' enclose no value in \"" + printable(text) + "\"");
    return text.substr(static_cast<size_t>(from + 1), static_cast<size_t>(length));
}

std::string printable(std::string_view text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Unsigned, so bytes above 0x7f pass unchanged instead of counting as negative; a newline
    // becomes \x0a.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace Ardent::RailKit::NameFields
