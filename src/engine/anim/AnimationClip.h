#pragma once
// Animation data: clips (keyframe tracks and events over a length of time) and animator controllers
// (a state machine of clips with parameters and transitions). Both are JSON assets.
//
// Clip file, "<name>.clip.json" (Resources::load<AnimationClip>("Anims/blink")); the same object is a
// state of a controller (with a "name"):
//   {"length": 2.0, "loop": false,
//    "tracks": [
//      {"path": "",    "property": "localPosition",    "keys": [[0, [0,0,0]], [2, [0,4,0]]]},
//      {"path": "arm", "property": "localEulerAngles", "keys": [[0, [0,0,0]], [1, [0,0,90]]]},
//      {"path": "arm", "property": "localRotation",    "keys": [[0, [0,0,0,1]], [1, [0,0.7071,0,0.7071]]]},
//      {"path": "arm", "property": "localScale",       "keys": [[0, [1,1,1]], [2, [2,2,2]]]},
//      {"path": "",    "property": "color", "component": "Image", "keys": [[0, "#ffffff"], [1, [1,0,0,1]]]},
//      {"path": "lamp", "property": "active",          "keys": [[0, false], [0.5, true]]}],
//    "events": [{"time": 2.0, "function": "doorEnabler"},
//               {"time": 1.0, "function": "setLight", "int": 2}]}
// - "path" is a slash path from the animated object to the animated one ("" or absent: the object itself);
//   inactive objects count, so an "active" track can switch a child back on. Leading "../" steps go up
//   to a parent first.
// - Keys are [time in seconds, value], in rising time. Vectors and colours blend linearly between keys
//   (Euler angles per component, as written; rotations [x,y,z,w] the short way round); "active" steps: the
//   latest key at or before the time wins. Before the first key the first value holds, after the last the
//   last.
// - Colour tracks set a colour on a component of the animated object: the one named by "component", or
//   else the first that can take one. A component takes a colour through a setter registered for its type
//   name (registerColorSetter), or else through its declared field "color" (a Color field). Render and UI
//   components need do nothing more than declare "color".
// - Events call the handler "function" on every component of the animator's own object (SendMessage, a
//   missing receiver is logged) when playback passes "time"; the argument is "int", "float", "string" or
//   none. An event at 0 fires on entering; in a looping clip events fire on every round.
// - "from": "Models/<name>#<animation>" takes the tracks (and, without "length", the length) of a model's
//   animation; the clip's own "tracks" and "events" are added to them. With "at": "<path>" (from the
//   animated object to the object that carries the model, e.g. "Model" or "../Turret") the model's
//   tracks start there instead of at the animated object.
// Unknown keys and wrong value kinds are errors: a damaged file does not half-load.
//
// Controller file, "<name>.anim.json" (the Animator's "controller"):
//   {"parameters": [{"name": "goDown", "type": "trigger"},
//                   {"name": "isWalking", "type": "bool", "default": false}],
//    "defaultState": "Up",
//    "states": [{"name": "Up", "length": 1, "tracks": [...]},
//               {"name": "Down", "length": 1, "events": [...]},
//               {"name": "Walk", "length": 0.8, "loop": true}],
//    "transitions": [{"from": "Up", "to": "Down", "trigger": "goDown"},
//                    {"from": "any", "to": "Up", "trigger": "goUp"},
//                    {"from": "Up", "to": "Walk", "bool": "isWalking", "value": true},
//                    {"from": "Down", "to": "Up", "exitTime": 1.0}]}
// - "defaultState" is optional (the first state). A state is a clip with a "name".
// - A transition leaves "from" (a state, or "any" for every state) for "to" when all its conditions hold:
//   "trigger" is set (the transition consumes it), the bool "bool" equals "value" (default true), and the
//   state's normalized time has reached "exitTime" (1 = its end). At least one condition is required.
//   Transitions from "any" are tried first, then those of the current state, each in file order; the
//   first that holds wins. An "any" transition skips its own target state unless it says "toSelf": true;
//   a state may list a transition to itself, which replays it.
// - Transitions are instant (no blending).
#include "engine/core/Fields.h"
#include "engine/core/Object.h" // Value needs GameObject complete

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class GameObject;

enum class TrackProperty { LocalPosition, LocalEulerAngles, LocalRotation, LocalScale, Color, Active };

/// @brief One animated property of one object, as keyframes.
struct AnimationTrack {
    std::string path; ///< from the animated object; "" = itself
    TrackProperty property = TrackProperty::LocalPosition;
    std::string component; ///< colour tracks: component type name ("" = first that takes a colour)
    std::vector<float> times;
    std::vector<Vec4> values; ///< xyz for vectors, xyzw for a rotation, rgba for colours, x = 0/1 for active
    bool stepped = false;     ///< each key holds until the next (always so for active)

    /// @brief The value at a time (blended or stepped as the property wants).
    Vec4 sample(float time) const;

    /// The turn of the angles last applied: a clip resting on its last key turns nothing anew each frame.
    mutable Vec3 lastEuler{0.0f};
    mutable Quat lastTurn{1, 0, 0, 0};
    mutable bool hasLastTurn = false;
};

/// @brief A call by name at a time within a clip.
struct AnimationEvent {
    float time = 0;
    std::string function;
    Value argument;
};

class AnimationClip;

/// @brief The objects a clip's tracks animate under one root, found by path once and kept while no object
/// is renamed and nothing under any parent comes, goes or moves.
struct AnimationTargets {
    const AnimationClip* clip = nullptr;
    const GameObject* root = nullptr;
    uint64_t hierarchy = 0, names = 0;
    std::vector<GameObject*> objects; // per track; null where the path finds nothing
};

/// @brief A clip: tracks and events over `length` seconds.
class AnimationClip : public Asset {
  public:
    float length = 0;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events; ///< in rising time

    /// @brief Puts every track's value at `time` (seconds, within 0..length) on the objects under root.
    /// `targets`, when given, keeps the objects found from frame to frame.
    void apply(GameObject* root, float time, AnimationTargets* targets = nullptr) const;

    /// @brief Reads a clip object (see the top of this file); throws DataError naming label and the fault.
    static std::shared_ptr<AnimationClip> fromJson(const Json& j, const std::string& label);
};

/// @brief Lets a component type take animated colours by its type name (e.g. "Image"); overrides its
/// declared "color" field.
using ColorSetter = std::function<void(Component*, const Color&)>;
void registerColorSetter(const std::string& componentTypeName, ColorSetter setter);

/// @brief The state machine asset an Animator runs.
class AnimatorController : public Asset {
  public:
    enum class ParamKind { Trigger, Bool };
    struct Parameter {
        std::string name;
        int hash = 0;
        ParamKind kind = ParamKind::Trigger;
        bool defaultValue = false;
    };
    struct State {
        std::string name;
        int hash = 0;
        std::shared_ptr<AnimationClip> clip;
    };
    struct Transition {
        int from = -1; ///< state index, -1 = any state
        int to = 0;
        int trigger = -1; ///< parameter index or -1
        int boolParam = -1;
        bool boolValue = true;
        float exitTime = -1; ///< normalized; < 0 = none
        bool toSelf = false;
    };

    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::vector<Transition> transitions;
    int defaultState = 0;

    /// @brief Index of a state or parameter by name or by hash; -1 if none.
    int stateIndex(std::string_view name) const;
    int stateIndexByHash(int hash) const;
    int parameterIndex(std::string_view name) const;
    int parameterIndexByHash(int hash) const;

    static std::shared_ptr<AnimatorController> fromJson(const Json& j, const std::string& label);
};

/// @brief The hash animators take in place of a parameter or state name (stable across runs).
int animatorHash(std::string_view name);

} // namespace engine
