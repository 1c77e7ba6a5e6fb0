#pragma once
// Declared fields: how a component's field is read from scene data, written to a dump and copied by
// Instantiate. One FieldTraits specialisation per kind of value.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

using Json = nlohmann::ordered_json;

class GameObject;
class Component;

/// @brief Base of loadable data (textures, sprites, clips, materials...). Shared, immutable by convention.
class Asset {
  public:
    virtual ~Asset() = default;
    /// @brief Resource path it was loaded from ("" for assets made at run time).
    std::string resourcePath;
    /// @brief Display name (the file stem, or what the creator gave).
    std::string name;
};

/// @brief Thrown for bad scene data; the loader adds the file and object path.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// @brief Context of loading one file: references are fixed up once every object exists.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    /// @brief Calls set with the object at path once the whole file is built; a missing path is an error.
    virtual void deferObject(const std::string& path, std::function<void(GameObject*)> set) = 0;
    /// @brief Loads a template (prefab) by resource path.
    virtual GameObject* loadTemplate(const std::string& path) = 0;
    /// @brief Loads an asset by resource path and type.
    virtual std::shared_ptr<Asset> loadAsset(const std::string& path, const std::type_info& type) = 0;
};

/// @brief Context of a dump: how references are written.
class DumpContext {
  public:
    virtual ~DumpContext() = default;
    virtual Json objectRef(const GameObject* go) = 0;
};

/// @brief Context of a clone: references inside the copied tree point at the copy.
struct CloneContext {
    std::unordered_map<const GameObject*, GameObject*> objects;
    std::unordered_map<const Component*, Component*> components;
    GameObject* map(GameObject* go) const;
    Component* map(Component* c) const;
};

template <typename T, typename = void> struct FieldTraits;

// Records (plain structs in fields) declare: template <class V> void visit(V& v) { v("name", name); ... }
template <typename T, typename = void> struct IsRecord : std::false_type {};

namespace detail {
struct ProbeVisitor {
    template <typename F> void operator()(const char*, F&) {}
};
} // namespace detail

template <typename T>
struct IsRecord<T, std::void_t<decltype(std::declval<T&>().visit(std::declval<detail::ProbeVisitor&>()))>>
    : std::true_type {};

template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static Json toJson(const T& v, DumpContext&) { return v; }
    static void fromJson(T& v, const Json& j, LoadContext&) {
        if (!j.is_number()) throw DataError("expected a number, got " + j.dump());
        if constexpr (std::is_integral_v<T>) {
            if (!j.is_number_integer()) throw DataError("expected an integer, got " + j.dump());
        }
        v = j.get<T>();
    }
    static void clone(T& dst, const T& src, const CloneContext&) { dst = src; }
};

template <> struct FieldTraits<bool> {
    static Json toJson(const bool& v, DumpContext&) { return v; }
    static void fromJson(bool& v, const Json& j, LoadContext&) {
        if (!j.is_boolean()) throw DataError("expected true or false, got " + j.dump());
        v = j.get<bool>();
    }
    static void clone(bool& dst, const bool& src, const CloneContext&) { dst = src; }
};

template <typename T> struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static Json toJson(const T& v, DumpContext&) { return static_cast<long long>(v); }
    static void fromJson(T& v, const Json& j, LoadContext&) {
        if (!j.is_number_integer()) throw DataError("expected an enum value (integer), got " + j.dump());
        v = static_cast<T>(j.get<long long>());
    }
    static void clone(T& dst, const T& src, const CloneContext&) { dst = src; }
};

template <> struct FieldTraits<std::string> {
    static Json toJson(const std::string& v, DumpContext&) { return v; }
    static void fromJson(std::string& v, const Json& j, LoadContext&) {
        if (!j.is_string()) throw DataError("expected a string, got " + j.dump());
        v = j.get<std::string>();
    }
    static void clone(std::string& dst, const std::string& src, const CloneContext&) { dst = src; }
};

namespace detail {
template <int N> void readFloats(float* out, const Json& j) {
    if (!j.is_array() || j.size() != N)
        throw DataError("expected an array of " + std::to_string(N) + " numbers, got " + j.dump());
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) throw DataError("expected numbers, got " + j.dump());
        out[i] = j[i].get<float>();
    }
}
} // namespace detail

template <> struct FieldTraits<Vec2> {
    static Json toJson(const Vec2& v, DumpContext&) { return Json::array({v.x, v.y}); }
    static void fromJson(Vec2& v, const Json& j, LoadContext&) { detail::readFloats<2>(&v.x, j); }
    static void clone(Vec2& d, const Vec2& s, const CloneContext&) { d = s; }
};
template <> struct FieldTraits<Vec3> {
    static Json toJson(const Vec3& v, DumpContext&) { return Json::array({v.x, v.y, v.z}); }
    static void fromJson(Vec3& v, const Json& j, LoadContext&) { detail::readFloats<3>(&v.x, j); }
    static void clone(Vec3& d, const Vec3& s, const CloneContext&) { d = s; }
};
template <> struct FieldTraits<Vec4> {
    static Json toJson(const Vec4& v, DumpContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
    static void fromJson(Vec4& v, const Json& j, LoadContext&) { detail::readFloats<4>(&v.x, j); }
    static void clone(Vec4& d, const Vec4& s, const CloneContext&) { d = s; }
};
/// Rotations are written as Euler angles in degrees.
template <> struct FieldTraits<Quat> {
    static Json toJson(const Quat& q, DumpContext&) {
        Vec3 e = math::toEuler(q);
        return Json::array({e.x, e.y, e.z});
    }
    static void fromJson(Quat& q, const Json& j, LoadContext&) {
        Vec3 e;
        detail::readFloats<3>(&e.x, j);
        q = math::fromEuler(e);
    }
    static void clone(Quat& d, const Quat& s, const CloneContext&) { d = s; }
};
/// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <> struct FieldTraits<Color> {
    static Json toJson(const Color& c, DumpContext&) { return Json::array({c.r, c.g, c.b, c.a}); }
    static void fromJson(Color& c, const Json& j, LoadContext&);
    static void clone(Color& d, const Color& s, const CloneContext&) { d = s; }
};

/// Object references: {"ref": "path"} inside the same file, {"asset": "resource/path"} for a template, or
/// null.
template <> struct FieldTraits<Ref<GameObject>> {
    static Json toJson(const Ref<GameObject>& r, DumpContext& ctx);
    static void fromJson(Ref<GameObject>& r, const Json& j, LoadContext& ctx);
    static void clone(Ref<GameObject>& d, const Ref<GameObject>& s, const CloneContext& ctx);
};

namespace detail {
GameObject* objectOf(Component* c);
Component* firstComponentMatching(GameObject* go, const std::function<bool(Component*)>& pred);
std::string objectRefPath(const Json& j);
} // namespace detail

/// Component references: {"ref": "path"} names the object; the first component of the field's type is taken.
template <typename T> struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static Json toJson(const Ref<T>& r, DumpContext& ctx) {
        T* c = r.get();
        return c ? ctx.objectRef(detail::objectOf(c)) : Json(nullptr);
    }
    static void fromJson(Ref<T>& r, const Json& j, LoadContext& ctx) {
        r.reset();
        if (j.is_null()) return;
        std::string path = detail::objectRefPath(j);
        Ref<T>* target = &r;
        ctx.deferObject(path, [target, path](GameObject* go) {
            Component* c = detail::firstComponentMatching(
                go, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; });
            if (!c) throw DataError("object '" + path + "' has no component of the referenced type");
            *target = Ref<T>(dynamic_cast<T*>(c));
        });
    }
    static void clone(Ref<T>& d, const Ref<T>& s, const CloneContext& ctx) {
        T* c = s.get();
        d = c ? Ref<T>(dynamic_cast<T*>(ctx.map(c))) : Ref<T>();
    }
};

/// @brief An asset as a dump's state shows it: its resource path, else its name; null for none.
inline Json assetName(const Asset* a) {
    if (!a) return nullptr;
    return a->resourcePath.empty() ? a->name : a->resourcePath;
}

/// Assets: {"asset": "resource/path"} or null.
template <typename T> struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static Json toJson(const std::shared_ptr<T>& a, DumpContext&) {
        if (!a) return nullptr;
        if (a->resourcePath.empty()) return Json{{"runtime", a->name}};
        return Json{{"asset", a->resourcePath}};
    }
    static void fromJson(std::shared_ptr<T>& a, const Json& j, LoadContext& ctx) {
        a.reset();
        if (j.is_null()) return;
        if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string() || j.size() != 1)
            throw DataError("expected {\"asset\": \"path\"} or null, got " + j.dump());
        auto loaded = ctx.loadAsset(j["asset"].get<std::string>(), typeid(T));
        a = std::dynamic_pointer_cast<T>(loaded);
        if (!a)
            throw DataError("asset '" + j["asset"].get<std::string>() + "' is missing or of another kind");
    }
    static void clone(std::shared_ptr<T>& d, const std::shared_ptr<T>& s, const CloneContext&) { d = s; }
};

template <typename T> struct FieldTraits<std::vector<T>> {
    static Json toJson(const std::vector<T>& v, DumpContext& ctx) {
        Json out = Json::array();
        for (const T& e : v)
            out.push_back(FieldTraits<T>::toJson(e, ctx));
        return out;
    }
    static void fromJson(std::vector<T>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) throw DataError("expected an array, got " + j.dump());
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            FieldTraits<T>::fromJson(v[i], j[i], ctx);
    }
    static void clone(std::vector<T>& d, const std::vector<T>& s, const CloneContext& ctx) {
        d.clear();
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i)
            FieldTraits<T>::clone(d[i], s[i], ctx);
    }
};

template <typename T> struct FieldTraits<T, std::enable_if_t<IsRecord<T>::value>> {
    struct Dumper {
        DumpContext& ctx;
        Json out = Json::object();
        template <typename F> void operator()(const char* name, F& f) {
            out[name] = FieldTraits<F>::toJson(f, ctx);
        }
    };
    struct Loader {
        const Json& j;
        LoadContext& ctx;
        size_t used = 0;
        template <typename F> void operator()(const char* name, F& f) {
            if (!j.contains(name)) return;
            ++used;
            FieldTraits<F>::fromJson(f, j[name], ctx);
        }
    };
    struct Cloner {
        const T& src;
        T& dst;
        const CloneContext& ctx;
        template <typename F> void operator()(const char* name, F& f) {
            (void)name;
            // Same member of the source: offset from the record's start.
            auto offset = reinterpret_cast<const char*>(&f) - reinterpret_cast<const char*>(&dst);
            const F& s = *reinterpret_cast<const F*>(reinterpret_cast<const char*>(&src) + offset);
            FieldTraits<F>::clone(f, s, ctx);
        }
    };
    static Json toJson(const T& v, DumpContext& ctx) {
        Dumper d{ctx};
        const_cast<T&>(v).visit(d);
        return d.out;
    }
    static void fromJson(T& v, const Json& j, LoadContext& ctx) {
        if (!j.is_object()) throw DataError("expected an object, got " + j.dump());
        Loader l{j, ctx};
        v.visit(l);
        if (l.used != j.size()) throw DataError("unknown field in record " + j.dump());
    }
    static void clone(T& d, const T& s, const CloneContext& ctx) {
        Cloner c{s, d, ctx};
        d.visit(c);
    }
};

} // namespace engine
