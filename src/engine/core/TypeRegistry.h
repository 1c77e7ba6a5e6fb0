#pragma once
// Component types: their factory, declared fields (what scene data, Instantiate and dumps see) and
// named handlers (what messages, timers, animation events and UI bindings call).
#include "engine/core/Fields.h"
#include "engine/core/Value.h"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Routine;

struct FieldInfo {
    std::string name;
    std::function<Json(const Component*, DumpContext&)> toJson;
    std::function<void(Component*, const Json&, LoadContext&)> fromJson;
    std::function<void(Component*, const Component*, const CloneContext&)> clone;
};

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

/// @brief Handler of a named message; returns false when the argument cannot be converted.
using Handler = std::function<bool(Component*, const Value&)>;

namespace detail {
int nextLookupId();
/// @brief A small number for each type components are looked up by (registered or not: bases and
/// interfaces too), handed out on the first lookup.
template <typename T> int lookupId() {
    static const int id = nextLookupId();
    return id;
}
} // namespace detail

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::unordered_map<std::string, Handler, StringHash, std::equal_to<>> handlers;
    bool hasUpdate = false, hasLateUpdate = false, hasFixedUpdate = false;
    /// @brief What the component is doing now, beyond its declared fields (the dump's "state"); may be empty.
    std::function<Json(const Component*)> state;

    const FieldInfo* field(std::string_view n) const;
    const Handler* handler(std::string_view n) const;

    /// @brief Whether components of this type are a T (the type with lookup id `id`). Learnt once per
    /// pair from `c`, a component of this type, with `test`: every component of one type gives the
    /// same answer, so lookups after the first cost a table read.
    bool is(int id, const Component* c, bool (*test)(const Component*)) const {
        const size_t i = static_cast<size_t>(id);
        if (i < isA_.size() && isA_[i] != kUnknown) return isA_[i] == kYes;
        return learn(i, c, test);
    }

  private:
    static constexpr uint8_t kUnknown = 0, kYes = 1, kNo = 2;
    bool learn(size_t id, const Component* c, bool (*test)(const Component*)) const;
    mutable std::vector<uint8_t> isA_;
};

class TypeRegistry {
  public:
    static TypeRegistry& get();
    const ComponentType* byName(std::string_view name) const;
    const ComponentType* byType(std::type_index t) const;
    ComponentType& add(std::unique_ptr<ComponentType> t);
    std::vector<const ComponentType*> all() const;

  private:
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
    std::unordered_map<std::type_index, ComponentType*> byType_;
};

namespace detail {
// Argument conversion for handlers: a float handler takes an int, an int handler takes a float.
template <typename P> struct ArgConv;
template <> struct ArgConv<int> { static bool get(const Value& v, int& out); };
template <> struct ArgConv<float> { static bool get(const Value& v, float& out); };
template <> struct ArgConv<bool> { static bool get(const Value& v, bool& out); };
template <> struct ArgConv<std::string> { static bool get(const Value& v, std::string& out); };
template <> struct ArgConv<GameObject*> { static bool get(const Value& v, GameObject*& out); };
template <typename P> struct ArgConv {
    static bool get(const Value& v, P& out) {
        if constexpr (std::is_pointer_v<P> && std::is_base_of_v<Component, std::remove_pointer_t<P>>) {
            if (auto* r = std::get_if<Ref<Component>>(&v.data)) {
                out = dynamic_cast<P>(r->get());
                return out != nullptr || !r->get();
            }
            return false;
        } else if constexpr (std::is_enum_v<P>) {
            int i;
            if (!ArgConv<int>::get(v, i)) return false;
            out = static_cast<P>(i);
            return true;
        } else {
            if (auto* a = std::get_if<std::any>(&v.data)) {
                if (auto* p = std::any_cast<P>(a)) {
                    out = *p;
                    return true;
                }
            }
            return false;
        }
    }
};

void startRoutineFromHandler(Component* c, Routine r);

template <typename T, typename R> bool finish(Component* c, R&& result) {
    if constexpr (std::is_same_v<std::decay_t<R>, Routine>)
        startRoutineFromHandler(c, std::forward<R>(result));
    (void)c;
    return true;
}
} // namespace detail

/// @brief Given to a component type's static declare(): fields and handlers by name.
template <typename T> class TypeBuilder {
  public:
    explicit TypeBuilder(ComponentType& t) : t_(t) {}

    template <typename F> TypeBuilder& field(const char* name, F T::*member) {
        FieldInfo info;
        info.name = name;
        info.toJson = [member](const Component* c, DumpContext& ctx) {
            return FieldTraits<F>::toJson(static_cast<const T*>(c)->*member, ctx);
        };
        info.fromJson = [member](Component* c, const Json& j, LoadContext& ctx) {
            FieldTraits<F>::fromJson(static_cast<T*>(c)->*member, j, ctx);
        };
        info.clone = [member](Component* dst, const Component* src, const CloneContext& ctx) {
            FieldTraits<F>::clone(static_cast<T*>(dst)->*member, static_cast<const T*>(src)->*member, ctx);
        };
        t_.fields.push_back(std::move(info));
        return *this;
    }

    /// @brief Registers a handler taking no argument or one (int, float, bool, string, object,
    /// component pointer, enum or record). A handler returning a Routine starts it.
    template <typename C, typename R> TypeBuilder& handler(const char* name, R (C::*fn)()) {
        t_.handlers[name] = [fn](Component* c, const Value&) -> bool {
            T* self = static_cast<T*>(c);
            if constexpr (std::is_void_v<R>) {
                (self->*fn)();
                return true;
            } else {
                return detail::finish<T>(c, (self->*fn)());
            }
        };
        return *this;
    }
    template <typename C, typename R, typename A> TypeBuilder& handler(const char* name, R (C::*fn)(A)) {
        t_.handlers[name] = [fn](Component* c, const Value& v) -> bool {
            T* self = static_cast<T*>(c);
            using P = std::decay_t<A>;
            P arg{};
            if (!detail::ArgConv<P>::get(v, arg)) return false;
            if constexpr (std::is_void_v<R>) {
                (self->*fn)(arg);
                return true;
            } else {
                return detail::finish<T>(c, (self->*fn)(arg));
            }
        };
        return *this;
    }

    /// @brief Declares the run-time state a dump shows beside the fields (playing, current state, velocity).
    template <typename F> TypeBuilder& state(F fn) {
        t_.state = [fn](const Component* c) { return fn(*static_cast<const T*>(c)); };
        return *this;
    }

    /// @brief Takes over the fields and handlers of a registered base type.
    template <typename B> TypeBuilder& inherit();

    ComponentType& type() { return t_; }

  private:
    ComponentType& t_;
};

template <typename T>
concept HasDeclare = requires(TypeBuilder<T>& b) {
    T::declare(b);
};

std::string demangle(const char* name);

/// @brief Registers T (once) under its name; calls T::declare if it has one.
template <typename T> const ComponentType& registerComponent(const char* name = nullptr);

template <typename T> template <typename B> TypeBuilder<T>& TypeBuilder<T>::inherit() {
    const ComponentType& base = registerComponent<B>();
    for (const FieldInfo& f : base.fields)
        t_.fields.push_back(f);
    for (const auto& [k, h] : base.handlers)
        t_.handlers[k] = h;
    if (!t_.state) t_.state = base.state;
    return *this;
}

template <typename T> const ComponentType& registerComponent(const char* name) {
    auto& reg = TypeRegistry::get();
    if (const ComponentType* t = reg.byType(typeid(T))) return *t;
    auto t = std::make_unique<ComponentType>();
    std::string n = name ? name : demangle(typeid(T).name());
    if (auto pos = n.rfind("::"); pos != std::string::npos) n = n.substr(pos + 2);
    t->name = n;
    t->type = typeid(T);
    t->create = [] { return std::unique_ptr<Component>(new T()); };
    t->hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    t->hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    t->hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    ComponentType& ref = reg.add(std::move(t));
    if constexpr (HasDeclare<T>) {
        TypeBuilder<T> b(ref);
        T::declare(b);
    }
    return ref;
}

#define SY_CAT_(a, b) a##b
#define SY_CAT(a, b) SY_CAT_(a, b)
/// Registers a component type at start-up, under its unqualified name.
#define SY_COMPONENT(T)                                                                                      \
    [[maybe_unused]] static const ::engine::ComponentType& SY_CAT(sy_component_, __LINE__) =                 \
        ::engine::registerComponent<T>(#T)

} // namespace engine
