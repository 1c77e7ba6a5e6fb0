#pragma once
// Small value types shared by the rendering model and the UI: pixel rectangles and enums that scene
// files may write by name.
#include "engine/core/Fields.h"

#include <array>
#include <cctype>
#include <optional>
#include <string>

namespace engine {

/// @brief Axis-aligned rectangle. For screen rectangles: pixels, origin at the top-left corner, y down.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 size() const { return {width, height}; }
    /// @brief True if the point lies inside (edges at x and y included, the far edges excluded).
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    /// @brief The overlap of two rectangles (empty, at a's corner, when they do not meet).
    static Rect intersect(const Rect& a, const Rect& b);
    bool operator==(const Rect&) const = default;
};

/// @brief Names of an enum's values, in value order (0, 1, 2...). Specialise with SY_NAMED_ENUM.
template <typename E> struct EnumNames;

/// @brief Field traits of an enum that scene files may give by name ("Nothing") or by number (3).
/// Dumps write the name.
template <typename E> struct NamedEnumTraits {
    static Json toJson(const E& v, DumpContext&) {
        const auto& names = EnumNames<E>::names;
        auto i = static_cast<size_t>(v);
        if (i < names.size()) return names[i];
        return static_cast<long long>(v);
    }
    static void fromJson(E& v, const Json& j, LoadContext&) {
        const auto& names = EnumNames<E>::names;
        if (j.is_number_integer()) {
            long long i = j.get<long long>();
            if (i < 0 || i >= static_cast<long long>(names.size()))
                throw DataError("enum value out of range: " + j.dump());
            v = static_cast<E>(i);
            return;
        }
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            for (size_t i = 0; i < names.size(); ++i)
                if (equalsNoCase(s, names[i])) {
                    v = static_cast<E>(i);
                    return;
                }
        }
        std::string all;
        for (const char* n : names)
            all += std::string(all.empty() ? "" : ", ") + n;
        throw DataError("expected one of " + all + ", got " + j.dump());
    }
    static void clone(E& d, const E& s, const CloneContext&) { d = s; }
    static bool equalsNoCase(const std::string& a, const char* b) {
        size_t i = 0;
        for (; i < a.size() && b[i]; ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) !=
                std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return i == a.size() && !b[i];
    }
};

/// An optional colour: null (none) or a colour in any form a Color field takes.
template <> struct FieldTraits<std::optional<Color>> {
    static Json toJson(const std::optional<Color>& c, DumpContext& ctx) {
        return c ? FieldTraits<Color>::toJson(*c, ctx) : Json(nullptr);
    }
    static void fromJson(std::optional<Color>& c, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            c.reset();
            return;
        }
        Color v;
        FieldTraits<Color>::fromJson(v, j, ctx);
        c = v;
    }
    static void clone(std::optional<Color>& d, const std::optional<Color>& s, const CloneContext&) { d = s; }
};

/// Declares the value names of an enum (in value order) and lets its fields read them:
///   SY_NAMED_ENUM(CameraClearFlags, "Skybox", "SolidColor", "Depth", "Nothing");
/// Use at namespace engine scope, right after the enum.
#define SY_NAMED_ENUM(E, ...)                                                                                \
    template <> struct EnumNames<E> {                                                                        \
        static constexpr auto names = std::to_array<const char*>({__VA_ARGS__});                             \
    };                                                                                                       \
    template <> struct FieldTraits<E> : NamedEnumTraits<E> {}

} // namespace engine
