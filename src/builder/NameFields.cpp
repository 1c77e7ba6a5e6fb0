/*
 * Small text helpers that cut names and layout lines into fields and numbers, reporting a missing
 * index or a bad number as an empty optional.
 */
#include "builder/NameFields.h"

#include <charconv>

namespace Ardent::RailKit::NameFields {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            // The rest after the last separator is a field even when empty: "a##" split at '#'
            // gives "a", "" and "".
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
    return name.substr(open + 1, close - open - 1);
}

std::optional<int> parseInt(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars does not accept a leading plus, so it is stepped over.
    if (*b == '+') ++b;
    int v = 0;
    auto r = std::from_chars(b, e, v);
    // Trailing characters and overflow both fail: "12a" stops before the end and yields no value.
    if (r.ec != std::errc() || r.ptr != e) return std::nullopt;
    return v;
}

} // namespace Ardent::RailKit::NameFields
