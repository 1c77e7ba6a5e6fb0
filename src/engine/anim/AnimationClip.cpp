/*
 * Reads animation clips and animator controllers from JSON and applies a clip's tracks to an
 * object tree at a given time. Loaders registered during static initialisation send files through
 * loadJsonFile to the two fromJson functions, which share parseClipInto because a controller state
 * holds a clip of its own. Parsing is strict: an unknown key, a wrong type or a name that leads
 * nowhere throws a DataError that says where it was found. Playback is lenient: a track whose
 * target object or colour component is absent has no effect.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/render/Model.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

namespace engine {

namespace {

// Colour values are read with the scene loader's own colour rules; they never hold references.
class NoRefsContext : public LoadContext {
  public:
    // Throwing turns a reference inside a key value into a load error, to which keyValue adds its
    // label.
    void deferObject(const std::string&, std::function<void(GameObject*)>) override {
        throw DataError("references are not allowed here");
    }
    GameObject* loadTemplate(const std::string&) override {
        throw DataError("references are not allowed here");
    }
    std::shared_ptr<Asset> loadAsset(const std::string&, const std::type_info&) override {
        throw DataError("references are not allowed here");
    }
};

// Marked noreturn, so the parsers can go straight on after a failed check without returning a
// dummy value.
[[noreturn]] void fail(const std::string& label, const std::string& what) {
    throw DataError(label + ": " + what);
}

void onlyKeys(const Json& j, const std::string& label, std::initializer_list<const char*> allowed) {
    // The parsers call this before they look up keys, so their contains and index calls work on an
    // object and not on an array or a number.
    if (!j.is_object()) fail(label, "expected an object, got " + j.dump());
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; });
        if (!ok) fail(label, "unknown key \"" + it.key() + "\"");
    }
}

float number(const Json& j, const std::string& label, const char* what) {
    if (!j.is_number()) fail(label, std::string(what) + " must be a number, got " + j.dump());
    // The finite check comes after narrowing to float, because a number such as 1e39 fits a double
    // but not a float.
    float v = j.get<float>();
    if (!std::isfinite(v)) fail(label, std::string(what) + " must be finite");
    return v;
}

std::string text(const Json& j, const std::string& label, const char* what) {
    if (!j.is_string()) fail(label, std::string(what) + " must be a string, got " + j.dump());
    return j.get<std::string>();
}

bool flag(const Json& j, const std::string& label, const char* what) {
    if (!j.is_boolean()) fail(label, std::string(what) + " must be true or false, got " + j.dump());
    return j.get<bool>();
}

TrackProperty propertyOf(const std::string& s, const std::string& label) {
    static const std::map<std::string, TrackProperty> names = {
        {"localPosition", TrackProperty::LocalPosition},
        {"localEulerAngles", TrackProperty::LocalEulerAngles},
        {"localRotation", TrackProperty::LocalRotation},
        {"localScale", TrackProperty::LocalScale},
        {"color", TrackProperty::Color},
        {"active", TrackProperty::Active}};
    auto it = names.find(s);
    if (it == names.end())
        fail(label, "unknown property \"" + s +
                        "\" (localPosition, localEulerAngles, localRotation, localScale, color, active)");
    return it->second;
}

// Packs a key of any property into four floats, so a track needs only one value type. Active is 1
// or 0 in x, a colour is r, g, b, a, a rotation is a unit quaternion as x, y, z, w, and the
// remaining properties use x, y, z with w at 0.
Vec4 keyValue(TrackProperty p, const Json& v, const std::string& label) {
    try {
        NoRefsContext ctx;
        switch (p) {
        case TrackProperty::Active:
            return Vec4(flag(v, label, "an active key") ? 1.0f : 0.0f, 0, 0, 0);
        case TrackProperty::Color: {
            Color c;
            FieldTraits<Color>::fromJson(c, v, ctx);
            return Vec4(c.r, c.g, c.b, c.a);
        }
        case TrackProperty::LocalRotation: {
            if (!v.is_array() || v.size() != 4)
                fail(label, "a rotation key is [x, y, z, w], got " + v.dump());
            Vec4 q(number(v[0], label, "x"), number(v[1], label, "y"), number(v[2], label, "z"),
                   number(v[3], label, "w"));
            float len = glm::length(q);
            // The division below needs a length clearly above zero. With it, [0, 0, 0, 2] is
            // stored as [0, 0, 0, 1].
            if (len < 1e-6f) fail(label, "a rotation key cannot be all zero");
            return q / len;
        }
        default: {
            Vec3 x;
            FieldTraits<Vec3>::fromJson(x, v, ctx);
            return Vec4(x, 0.0f);
        }
        }
    } catch (const DataError& e) {
        // Errors raised through fail() in this function already begin with the label and pass
        // unchanged; those from the field readers do not, and get it here.
        if (std::string(e.what()).starts_with(label)) throw;
        fail(label, e.what());
    }
}

// A parsed track has at least one key, as many values as times, and times that do not fall.
// AnimationTrack::sample depends on the last two, and the length calculation in parseClipInto on
// the first.
AnimationTrack parseTrack(const Json& j, const std::string& label) {
    onlyKeys(j, label, {"path", "property", "component", "keys"});
    AnimationTrack t;
    if (j.contains("path")) t.path = text(j["path"], label, "\"path\"");
    if (!j.contains("property")) fail(label, "a track needs a \"property\"");
    t.property = propertyOf(text(j["property"], label, "\"property\""), label);
    if (j.contains("component")) {
        // Other properties act on the transform or the object itself, so a component name would
        // have no meaning there.
        if (t.property != TrackProperty::Color) fail(label, "\"component\" belongs to colour tracks only");
        t.component = text(j["component"], label, "\"component\"");
    }
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
        fail(label, "a track needs \"keys\": [[time, value], ...]");
    for (const Json& k : j["keys"]) {
        if (!k.is_array() || k.size() != 2) fail(label, "a key is [time, value], got " + k.dump());
        float time = number(k[0], label, "a key time");
        if (time < 0) fail(label, "key times cannot be negative");
        // Equal times are accepted and make a jump: with keys at 0, 1, 1 and 2, sampling at 1
        // gives the second of the two middle values.
        if (!t.times.empty() && time < t.times.back()) fail(label, "keys must be in rising time");
        t.times.push_back(time);
        t.values.push_back(keyValue(t.property, k[1], label));
    }
    return t;
}

AnimationEvent parseEvent(const Json& j, const std::string& label) {
    onlyKeys(j, label, {"time", "function", "int", "float", "string"});
    AnimationEvent e;
    if (!j.contains("time") || !j.contains("function"))
        fail(label, "an event needs \"time\" and \"function\"");
    e.time = number(j["time"], label, "an event time");
    if (e.time < 0) fail(label, "event times cannot be negative");
    e.function = text(j["function"], label, "\"function\"");
    if (e.function.empty()) fail(label, "an event needs a function name");
    // Counts the argument keys present. An event holds a single argument that the branches below
    // overwrite in turn, so two of them are refused instead of one being dropped silently.
    int args = 0;
    if (j.contains("int")) {
        if (!j["int"].is_number_integer()) fail(label, "\"int\" must be an integer");
        e.argument = Value(j["int"].get<int>());
        ++args;
    }
    if (j.contains("float")) {
        e.argument = Value(number(j["float"], label, "\"float\""));
        ++args;
    }
    if (j.contains("string")) {
        e.argument = Value(text(j["string"], label, "\"string\""));
        ++args;
    }
    if (args > 1) fail(label, "an event takes one argument at most");
    return e;
}

// Fills a clip from a JSON object whose keys the caller has already checked. Material from a model
// animation goes in first and the object's own tracks and events are appended. As apply() works
// through the tracks in order, an own track wins over a model track that sets the same property of
// the same object.
void parseClipInto(AnimationClip& c, const Json& j, const std::string& label) {
    bool hasLength = j.contains("length");
    if (j.contains("from")) {
        std::string from = text(j["from"], label, "\"from\"");
        auto model = Model::clipByPath(from);
        if (!model) fail(label, "\"from\": no model animation '" + from + "'");
        // These are copies, so putting "at" in front of the paths below leaves the model's own
        // animation unchanged.
        c.tracks = model->tracks;
        c.events = model->events;
        if (!hasLength) c.length = model->length;
        if (j.contains("at")) {
            std::string at = text(j["at"], label, "\"at\"");
            if (at.empty() || at.front() == '/' || at.back() == '/')
                fail(label, "\"at\" is a slash path to the model's object, got '" + at + "'");
            // With "at" set to "Rig", the path "Arm/Hand" becomes "Rig/Arm/Hand", and an empty
            // path, meaning the animated object itself, becomes "Rig". The check above keeps
            // doubled or trailing slashes out of the joined path.
            for (AnimationTrack& t : c.tracks)
                t.path = t.path.empty() ? at : at + "/" + t.path;
        }
    } else if (j.contains("at")) {
        fail(label, "\"at\" belongs with \"from\"");
    }
    if (hasLength) {
        c.length = number(j["length"], label, "\"length\"");
        if (c.length < 0) fail(label, "\"length\" cannot be negative");
    }
    if (j.contains("loop")) c.loop = flag(j["loop"], label, "\"loop\"");
    if (j.contains("tracks")) {
        if (!j["tracks"].is_array()) fail(label, "\"tracks\" must be an array");
        for (size_t i = 0; i < j["tracks"].size(); ++i)
            c.tracks.push_back(parseTrack(j["tracks"][i], label + " track " + std::to_string(i)));
    }
    if (j.contains("events")) {
        if (!j["events"].is_array()) fail(label, "\"events\" must be an array");
        for (size_t i = 0; i < j["events"].size(); ++i)
            c.events.push_back(parseEvent(j["events"][i], label + " event " + std::to_string(i)));
        // A stable sort keeps events of equal time in order: the model's before the object's own,
        // and those as written.
        std::stable_sort(c.events.begin(), c.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    if (!hasLength) {
        // Without a length the clip lasts until its last key or event (or its model animation's end).
        for (const AnimationTrack& t : c.tracks)
            c.length = std::max(c.length, t.times.back());
        // A model animation of 2 seconds with an added event at 2.5 and no later key gives a
        // length of 2.5, so the event lies within the clip.
        for (const AnimationEvent& e : c.events)
            c.length = std::max(c.length, e.time);
    }
}

std::map<std::string, ColorSetter, std::less<>>& colorSetters() {
    // Built on first use, so other units can register setters from their static initialisers in
    // whatever order these run. It is not deleted, so it also stays usable during shutdown.
    static auto* m = new std::map<std::string, ColorSetter, std::less<>>;
    return *m;
}

// Gives a colour to the named component or, without a name, to the first component that can take
// one. A registered setter goes before a reflected "color" field; if neither exists, nothing
// changes.
void setColor(GameObject* target, const std::string& componentName, const Vec4& v) {
    Color c{v.x, v.y, v.z, v.w};
    auto& setters = colorSetters();
    auto takes = [&](Component* comp) {
        // A component qualifies in either of the two ways used below to write the colour, so an
        // automatic pick does not end without effect.
        return setters.count(comp->type().name) || comp->type().field("color") != nullptr;
    };
    Component* comp = nullptr;
    if (!componentName.empty()) {
        comp = target->getComponentByTypeName(componentName);
    } else {
        for (const auto& owned : target->components())
            if (takes(owned.get())) {
                comp = owned.get();
                break;
            }
    }
    if (!comp) return;
    if (auto it = setters.find(comp->type().name); it != setters.end()) {
        it->second(comp, c);
        return;
    }
    if (const FieldInfo* f = comp->type().field("color")) {
        NoRefsContext ctx;
        // Writing through the field's JSON reader lets this work for a component whose C++ type is
        // not known here.
        f->fromJson(comp, Json::array({c.r, c.g, c.b, c.a}), ctx);
    }
}

std::shared_ptr<Asset> loadJsonFile(const std::filesystem::path& file, const std::string& resourcePath,
                                    bool controller) {
    std::ifstream in(file);
    if (!in) throw DataError(file.string() + ": cannot be read");
    Json j;
    try {
        j = Json::parse(in);
    } catch (const std::exception& e) {
        throw DataError(file.string() + ": not valid JSON: " + e.what());
    }
    // The label goes in front of later parse errors; the resource path is preferred, and the file
    // name serves when there is none.
    const std::string label = resourcePath.empty() ? file.string() : resourcePath;
    if (controller) return AnimatorController::fromJson(j, label);
    return AnimationClip::fromJson(j, label);
}

// Initialising this constant runs the lambda, and that is what registers the two loaders. The
// value itself is not read.
[[maybe_unused]] const bool loadersRegistered = [] {
    Resources::registerLoader(
        typeid(AnimationClip), {".clip.json"},
        [](const std::filesystem::path& f, const std::string& p) { return loadJsonFile(f, p, false); });
    Resources::registerLoader(
        typeid(AnimatorController), {".anim.json"},
        [](const std::filesystem::path& f, const std::string& p) { return loadJsonFile(f, p, true); });
    return true;
}();

} // namespace

void registerColorSetter(const std::string& componentTypeName, ColorSetter setter) {
    // Registering the same type name again replaces the earlier setter.
    colorSetters()[componentTypeName] = std::move(setter);
}

// The same name gives the same number in any run, so hashes can stand in for names. The
// multiplication relies on unsigned wrap-around at 32 bits. The result may be negative: an empty
// name gives -2128831035, so a negative hash must not be taken as "not found".
int animatorHash(std::string_view name) {
    uint32_t h = 2166136261u; // FNV-1a
    for (char ch : name) {
        h ^= static_cast<uint8_t>(ch);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Gives the track's value at a time by finding the first key later than it. Times before the first
// key get the first value, times from the last key on get the last value, and a track without keys
// gives zeros.
Vec4 AnimationTrack::sample(float time) const {
    if (times.empty()) return Vec4(0.0f);
    auto it = std::upper_bound(times.begin(), times.end(), time);
    size_t after = static_cast<size_t>(it - times.begin());
    if (after == 0) return values.front();
    if (after == times.size()) return values.back();
    size_t before = after - 1;
    // These hold the earlier key until the next is reached: with an active track that is off at 0
    // and on at 2, time 1.9 still gives off.
    if (property == TrackProperty::Active || stepped) return values[before];
    float span = times[after] - times[before];
    // Both neighbours exist here and the later one lies strictly after the time, so f runs from 0
    // towards 1. With keys at 1 and 3 holding 10 and 20, time 1.5 gives f = 0.25 and a value of
    // 12.5.
    float f = span > 0 ? (time - times[before]) / span : 1.0f;
    if (property == TrackProperty::LocalRotation) {
        const Vec4 &a = values[before], &b = values[after];
        // Values are stored x, y, z, w, but the Quat constructor takes w first. Slerp follows the
        // arc between the rotations; blending the four numbers one by one would not keep unit
        // length.
        Quat q = math::slerp(Quat(a.w, a.x, a.y, a.z), Quat(b.w, b.x, b.y, b.z), f);
        return Vec4(q.x, q.y, q.z, q.w);
    }
    return values[before] + (values[after] - values[before]) * f;
}

namespace {
// Leading "../" steps go up from the animated object, so a player beside a model can move it.
GameObject* trackTarget(GameObject* root, std::string_view path) {
    GameObject* at = root;
    // "../Gun/Barrel" climbs to the parent and then looks for "Gun/Barrel" below it, while ".."
    // alone names the parent itself.
    while (path == ".." || path.starts_with("../")) {
        Transform* up = at->transform().parent();
        // Climbing past the top of the hierarchy yields null, and apply() then skips the track.
        if (!up) return nullptr;
        at = up->gameObject();
        // Drops three characters for "../" and two for a closing "..", which has no slash to
        // remove.
        path.remove_prefix(path.size() > 2 ? 3 : 2);
    }
    return path.empty() ? at : at->transform().find(path);
}
} // namespace

void AnimationClip::apply(GameObject* root, float time, AnimationTargets* targets) const {
    // The caller's cache keeps one resolved object per track, in track order, to spare the path
    // searches on later calls. It is rebuilt when the clip, the root, the hierarchy or object
    // names change, as each of these can alter what a path finds. Misses are kept as null entries
    // so that the indices still match the tracks. Without a cache the paths are searched on each
    // call.
    if (targets && (targets->clip != this || targets->root != root ||
                    targets->hierarchy != Transform::hierarchyVersion() ||
                    targets->names != GameObject::namesVersion())) {
        targets->clip = this;
        targets->root = root;
        targets->hierarchy = Transform::hierarchyVersion();
        targets->names = GameObject::namesVersion();
        targets->objects.clear();
        for (const AnimationTrack& t : tracks)
            targets->objects.push_back(trackTarget(root, t.path));
    }
    for (size_t i = 0; i < tracks.size(); ++i) {
        const AnimationTrack& t = tracks[i];
        GameObject* target = targets ? targets->objects[i] : trackTarget(root, t.path);
        if (!target) continue; // a clip made for a richer object: what is missing is left out
        Vec4 v = t.sample(time);
        Transform& tr = target->transform();
        switch (t.property) {
        case TrackProperty::LocalPosition:
            tr.setLocalPosition(Vec3(v));
            break;
        case TrackProperty::LocalEulerAngles:
            // Remembers the last conversion in the track itself, so a held angle costs a
            // comparison and not a new conversion. Objects that share the clip share this memory
            // too; comparing the angles keeps one from getting another's rotation.
            if (!t.hasLastTurn || Vec3(v) != t.lastEuler) {
                t.lastEuler = Vec3(v);
                t.lastTurn = math::fromEuler(t.lastEuler);
                t.hasLastTurn = true;
            }
            tr.setLocalRotation(t.lastTurn);
            break;
        case TrackProperty::LocalRotation:
            // Normalised once more because interpolation can leave the length slightly off 1.
            tr.setLocalRotation(glm::normalize(Quat(v.w, v.x, v.y, v.z)));
            break;
        case TrackProperty::LocalScale:
            tr.setLocalScale(Vec3(v));
            break;
        case TrackProperty::Color:
            setColor(target, t.component, v);
            break;
        case TrackProperty::Active:
            // Parsed keys are exactly 0 or 1 and sample() does not blend them, so the threshold
            // only has to tell these two apart.
            target->setActive(v.x > 0.5f);
            break;
        }
    }
}

std::shared_ptr<AnimationClip> AnimationClip::fromJson(const Json& j, const std::string& label) {
    // The keys are checked here and not in parseClipInto, because a controller state goes through
    // the same parser but also carries a "name".
    onlyKeys(j, label, {"length", "loop", "tracks", "events", "from", "at"});
    auto c = std::make_shared<AnimationClip>();
    parseClipInto(*c, j, label);
    return c;
}

// Gives -1 when there is no such state. fromJson uses this both to refuse duplicate names and to
// detect transitions to unknown ones.
int AnimatorController::stateIndex(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}
int AnimatorController::stateIndexByHash(int hash) const {
    // Should two names ever share a hash, the state declared first is found.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].hash == hash) return static_cast<int>(i);
    return -1;
}
int AnimatorController::parameterIndex(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}
int AnimatorController::parameterIndexByHash(int hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash) return static_cast<int>(i);
    return -1;
}

// Builds a controller in a fixed order: parameters and states first, then the default state and
// the transitions, which are stored as indices into those two lists. Indices stay right because
// entries are only appended.
std::shared_ptr<AnimatorController> AnimatorController::fromJson(const Json& j, const std::string& label) {
    onlyKeys(j, label, {"parameters", "defaultState", "states", "transitions"});
    auto c = std::make_shared<AnimatorController>();

    if (j.contains("parameters")) {
        if (!j["parameters"].is_array()) fail(label, "\"parameters\" must be an array");
        for (const Json& p : j["parameters"]) {
            onlyKeys(p, label, {"name", "type", "default"});
            Parameter par;
            if (!p.contains("name") || !p.contains("type"))
                fail(label, "a parameter needs \"name\" and \"type\"");
            par.name = text(p["name"], label, "a parameter name");
            std::string type = text(p["type"], label, "a parameter type");
            if (type == "trigger")
                par.kind = ParamKind::Trigger;
            else if (type == "bool")
                par.kind = ParamKind::Bool;
            else
                fail(label, "parameter \"" + par.name + "\": type must be \"trigger\" or \"bool\"");
            if (p.contains("default")) {
                if (par.kind != ParamKind::Bool)
                    fail(label, "parameter \"" + par.name + "\": only bools have a default");
                par.defaultValue = flag(p["default"], label, "a parameter default");
            }
            // Searched before the new parameter is added, so it cannot match itself.
            if (c->parameterIndex(par.name) >= 0)
                fail(label, "parameter \"" + par.name + "\" is declared twice");
            par.hash = animatorHash(par.name);
            c->parameters.push_back(std::move(par));
        }
    }

    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
        fail(label, "a controller needs \"states\" with at least one state");
    for (const Json& s : j["states"]) {
        onlyKeys(s, label, {"name", "length", "loop", "tracks", "events", "from", "at"});
        if (!s.contains("name")) fail(label, "a state needs a \"name\"");
        State st;
        st.name = text(s["name"], label, "a state name");
        // "any" is reserved because a transition uses it as "from" to mean no particular state; a
        // state of that name could not be told apart from it.
        if (st.name.empty() || st.name == "any") fail(label, "\"" + st.name + "\" cannot name a state");
        if (c->stateIndex(st.name) >= 0) fail(label, "state \"" + st.name + "\" is declared twice");
        st.hash = animatorHash(st.name);
        st.clip = std::make_shared<AnimationClip>();
        st.clip->name = st.name;
        // The state object doubles as the clip's JSON, and the longer label makes an error name
        // the state, and the track or event inside it.
        parseClipInto(*st.clip, s, label + " state " + st.name);
        c->states.push_back(std::move(st));
    }

    // Without this key the controller keeps the member's initial value.
    if (j.contains("defaultState")) {
        std::string d = text(j["defaultState"], label, "\"defaultState\"");
        c->defaultState = c->stateIndex(d);
        if (c->defaultState < 0) fail(label, "default state \"" + d + "\" is not a state");
    }

    if (j.contains("transitions")) {
        if (!j["transitions"].is_array()) fail(label, "\"transitions\" must be an array");
        for (const Json& t : j["transitions"]) {
            onlyKeys(t, label, {"from", "to", "trigger", "bool", "value", "exitTime", "toSelf"});
            if (!t.contains("from") || !t.contains("to"))
                fail(label, "a transition needs \"from\" and \"to\"");
            Transition tr;
            std::string from = text(t["from"], label, "\"from\"");
            std::string to = text(t["to"], label, "\"to\"");
            // -1 means "any" in a stored transition, but stateIndex also returns -1 for an unknown
            // name. The next line therefore looks at the name as well as the index.
            tr.from = from == "any" ? -1 : c->stateIndex(from);
            if (from != "any" && tr.from < 0) fail(label, "transition from unknown state \"" + from + "\"");
            tr.to = c->stateIndex(to);
            if (tr.to < 0) fail(label, "transition to unknown state \"" + to + "\"");
            const std::string what = "transition " + from + " -> " + to;
            if (t.contains("trigger")) {
                std::string n = text(t["trigger"], label, "\"trigger\"");
                tr.trigger = c->parameterIndex(n);
                // The sign is tested first, since casting -1 to size_t would index far outside the
                // parameter list.
                if (tr.trigger < 0 ||
                    c->parameters[static_cast<size_t>(tr.trigger)].kind != ParamKind::Trigger)
                    fail(label, what + ": \"" + n + "\" is not a trigger parameter");
            }
            // Trigger, bool and exit time are read independently, so one transition may carry
            // several conditions.
            if (t.contains("bool")) {
                std::string n = text(t["bool"], label, "\"bool\"");
                tr.boolParam = c->parameterIndex(n);
                if (tr.boolParam < 0 ||
                    c->parameters[static_cast<size_t>(tr.boolParam)].kind != ParamKind::Bool)
                    fail(label, what + ": \"" + n + "\" is not a bool parameter");
                if (t.contains("value")) tr.boolValue = flag(t["value"], label, "\"value\"");
            } else if (t.contains("value")) {
                // A "value" on its own would have nothing to compare with, so it is refused rather
                // than ignored.
                fail(label, what + ": \"value\" needs a \"bool\"");
            }
            if (t.contains("exitTime")) {
                tr.exitTime = number(t["exitTime"], label, "\"exitTime\"");
                if (tr.exitTime < 0) fail(label, what + ": \"exitTime\" cannot be negative");
            }
            if (t.contains("toSelf")) tr.toSelf = flag(t["toSelf"], label, "\"toSelf\"");
            // A negative number marks a condition as not given, which is why a negative exit time
            // is refused above. An exit time of 0 does count as a condition.
            if (tr.trigger < 0 && tr.boolParam < 0 && tr.exitTime < 0)
                fail(label, what + " has no condition (trigger, bool or exitTime)");
            c->transitions.push_back(tr);
        }
    }
    return c;
}

} // namespace engine
