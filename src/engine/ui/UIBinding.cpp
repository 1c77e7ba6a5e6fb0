/*
 * Carries a widget's bindings from scene data to the message they send. An argument is read from
 * JSON into a UIArgument, whose kind tells which one of its value fields counts, and toValue turns
 * it into a Value at the moment of the call. invokeBindings runs a widget's list, and invoke picks
 * the argument and sends it to the target.
 */
#include "engine/ui/UIBinding.h"

#include "engine/Log.h"
#include "engine/core/SceneIO.h"

#include <cstdint>

namespace engine {

UIArgument UIArgument::of(int v) {
    UIArgument a;
    a.kind = Kind::Int;
    a.intValue = v;
    return a;
}
UIArgument UIArgument::of(float v) {
    UIArgument a;
    a.kind = Kind::Float;
    a.floatValue = v;
    return a;
}
// Pass a real std::string: a string literal would choose the bool overload, because pointer to
// bool is a standard conversion and std::string needs a user-defined one.
UIArgument UIArgument::of(std::string v) {
    UIArgument a;
    a.kind = Kind::String;
    a.stringValue = std::move(v);
    return a;
}
UIArgument UIArgument::of(bool v) {
    UIArgument a;
    a.kind = Kind::Bool;
    a.boolValue = v;
    return a;
}
UIArgument UIArgument::of(GameObject* v) {
    UIArgument a;
    a.kind = Kind::Object;
    a.objectValue = v;
    return a;
}

Value UIArgument::toValue() const {
    switch (kind) {
    case Kind::Int:
        return Value(intValue);
    case Kind::Float:
        return Value(floatValue);
    case Kind::String:
        return Value(stringValue);
    case Kind::Bool:
        return Value(boolValue);
    case Kind::Object:
        return Value(objectValue.get());
    case Kind::None:
        break;
    }
    return {};
}

Json FieldTraits<UIArgument>::toJson(const UIArgument& a, DumpContext& ctx) {
    switch (a.kind) {
    case UIArgument::Kind::Int:
        return a.intValue;
    case UIArgument::Kind::Float:
        return a.floatValue;
    case UIArgument::Kind::String:
        return a.stringValue;
    case UIArgument::Kind::Bool:
        return a.boolValue;
    case UIArgument::Kind::Object: {
        GameObject* g = a.objectValue.get();
        // An object that is gone is written as null, which reads back as no argument at all.
        return g ? Json{{"ref", ctx.objectRef(g)}} : Json(nullptr);
    }
    case UIArgument::Kind::None:
        break;
    }
    return nullptr;
}

void FieldTraits<UIArgument>::fromJson(UIArgument& a, const Json& j, LoadContext& ctx) {
    // Reset first, so that null leaves kind None and nothing of an earlier argument remains.
    a = UIArgument{};
    if (j.is_null()) return;
    // The integer test must come before is_number, which holds for integers too: 2 becomes an Int,
    // 2.0 a Float.
    if (j.is_boolean()) {
        a = UIArgument::of(j.get<bool>());
    } else if (j.is_number_integer()) {
        // Read wide so the range can be checked before narrowing: 3000000000 throws and is not cut
        // to some other int.
        long long v = j.get<long long>();
        if (v < INT32_MIN || v > INT32_MAX) throw DataError("argument does not fit an int: " + j.dump());
        a = UIArgument::of(static_cast<int>(v));
    } else if (j.is_number()) {
        a = UIArgument::of(j.get<float>());
    } else if (j.is_string()) {
        a = UIArgument::of(j.get<std::string>());
    } else if (j.is_object()) {
        // The reference's own reader fills objectValue in place, so the kind is set by hand and
        // not through of().
        a.kind = UIArgument::Kind::Object;
        FieldTraits<Ref<GameObject>>::fromJson(a.objectValue, j, ctx);
    } else {
        throw DataError(
            "a binding argument is null, a number, a string, true/false or {\"ref\": path}, got " + j.dump());
    }
}

void FieldTraits<UIArgument>::clone(UIArgument& d, const UIArgument& s, const CloneContext& ctx) {
    Ref<GameObject> obj;
    FieldTraits<Ref<GameObject>>::clone(obj, s.objectValue, ctx);
    // This assignment also copies the source's object reference, so the one cloned through ctx has
    // to be put back after it.
    d = s;
    d.objectValue = obj;
}

void UIBinding::invoke(GameObject* self, const Value& value) const {
    GameObject* t = target.get();
    // A binding that cannot be carried out is logged and skipped, so the ones after it in the list
    // still run.
    if (!t) {
        logf("UI binding ", operation.empty() ? "(no operation)" : operation, " of '",
             self ? SceneIO::refPath(self) : std::string("?"),
             "': the target object is missing or destroyed");
        return;
    }
    if (operation.empty()) {
        logf("UI binding of '", self ? SceneIO::refPath(self) : std::string("?"), "' names no operation");
        return;
    }
    Value arg = argument.toValue();
    // passValue counts only when the widget supplied a value; without one the choice falls to
    // passSelf, then to the written argument.
    if (passValue && !value.isNone())
        arg = value;
    else if (passSelf)
        arg = Value(self);
    t->sendMessage(operation, arg, true);
}

void invokeBindings(const std::vector<UIBinding>& bindings, GameObject* self, const Value& value) {
    // A handler that edits the list affects the next call; this pass finishes the bindings it
    // began with.
    std::vector<UIBinding> copy = bindings;
    for (const UIBinding& b : copy)
        b.invoke(self, value);
}

} // namespace engine
