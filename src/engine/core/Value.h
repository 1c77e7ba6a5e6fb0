#pragma once
#include "engine/core/Ref.h"

#include <any>
#include <string>
#include <variant>

namespace engine {

class GameObject;
class Component;

/// @brief The argument of a message, timer call or UI binding: none, bool, int, float, string,
/// an object, a component, or a record of any copyable type.
struct Value {
    using Data = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>, Ref<Component>,
                              std::any>;
    Data data;

    Value() = default;
    Value(bool v) : data(v) {}
    Value(int v) : data(v) {}
    Value(float v) : data(v) {}
    Value(double v) : data(static_cast<float>(v)) {}
    Value(const char* v) : data(std::string(v)) {}
    Value(std::string v) : data(std::move(v)) {}
    Value(GameObject* v);
    Value(Ref<GameObject> v);
    Value(Component* v);
    /// @brief Wraps a record (any other copyable type).
    template <typename R> static Value record(R r) {
        Value v;
        v.data = std::any(std::move(r));
        return v;
    }

    bool isNone() const { return std::holds_alternative<std::monostate>(data); }
    /// @brief Short text for log lines and dumps.
    std::string describe() const;
};

} // namespace engine
