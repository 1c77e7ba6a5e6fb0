#pragma once
// Bindings in scene data: what a button click, a slider change, an input field edit or a pointer
// event calls. Each binding names a target object and an operation (a handler registered with
// TypeBuilder::handler on any component of that object) and an optional argument. Invoking sends
// target->sendMessage(operation, argument, true): every component of the target that has a handler of
// that name gets it, and a missing handler writes a log line.
//
//   "onClick": [
//     {"target": {"ref": "GameController"}, "operation": "gotButtonClick", "argument": {"ref":
//     "Canvas/ButtonPlay"}},
//     {"target": {"ref": "Menus"}, "operation": "changeQuality_Settings", "argument": 2},
//     {"target": {"ref": "Menus"}, "operation": "playButton"}
//   ],
//   "onValueChanged": [
//     {"target": {"ref": "GameController"}, "operation": "SliderCameraZoom", "passSelf": true},
//     {"target": {"ref": "Sound"}, "operation": "setVolume", "passValue": true}
//   ]
// "argument": absent or null (no argument), an integer (int), a number with a fraction or exponent
// (float, e.g. 0.5 or 1.0), a string, true/false (bool), or {"ref": "path"} (an object of the same
// file). "passSelf": true passes the widget's own object instead; "passValue": true passes the new
// value of the widget (Slider/Scrollbar: float, Toggle: bool, InputField: string). With both,
// passValue wins. "target", "operation" are required in practice; a binding whose target is missing
// or destroyed logs a line and calls nothing.
#include "engine/core/Object.h"

#include <string>
#include <vector>

namespace engine {

/// @brief The argument of a binding, as written in the scene file.
struct UIArgument {
    enum class Kind { None, Int, Float, String, Bool, Object };
    Kind kind = Kind::None;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool boolValue = false;
    Ref<GameObject> objectValue;

    static UIArgument none() { return {}; }
    static UIArgument of(int v);
    static UIArgument of(float v);
    static UIArgument of(std::string v);
    static UIArgument of(bool v);
    static UIArgument of(GameObject* v);
    Value toValue() const;
};

template <> struct FieldTraits<UIArgument> {
    static Json toJson(const UIArgument& a, DumpContext& ctx);
    static void fromJson(UIArgument& a, const Json& j, LoadContext& ctx);
    static void clone(UIArgument& d, const UIArgument& s, const CloneContext& ctx);
};

struct UIBinding {
    Ref<GameObject> target;
    std::string operation;
    UIArgument argument;
    bool passSelf = false;
    bool passValue = false;

    template <class V> void visit(V& v) {
        v("target", target);
        v("operation", operation);
        v("argument", argument);
        v("passSelf", passSelf);
        v("passValue", passValue);
    }

    /// @brief Calls the binding. `self` is the widget's object, `value` its new value (none if it has none).
    void invoke(GameObject* self, const Value& value = {}) const;
};

/// @brief Invokes each binding in order (over a copy, so a binding may change the list).
void invokeBindings(const std::vector<UIBinding>& bindings, GameObject* self, const Value& value = {});

} // namespace engine
