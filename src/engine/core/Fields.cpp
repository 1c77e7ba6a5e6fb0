/*
 * Converts colours and object references between scene data and fields, and holds the helpers that
 * component references share. Reading a path reference only registers what to look up; the load
 * context fills in the target later. Cloning goes through two pointer maps, so links inside a
 * copied tree lead to the copy. Input of the wrong shape raises DataError with the offending JSON
 * in its text.
 */
#include "engine/core/Fields.h"

#include "engine/core/Object.h"

namespace engine {

// A pointer without an entry comes back unchanged, so a reference to something outside the copied
// tree keeps pointing at the original.
GameObject* CloneContext::map(GameObject* go) const {
    auto it = objects.find(go);
    return it == objects.end() ? go : it->second;
}

Component* CloneContext::map(Component* c) const {
    auto it = components.find(c);
    return it == components.end() ? c : it->second;
}

// Turns two hex digits into 0..1: "80" is 128, so 128 / 255 gives about 0.502. The caller checks
// the digits first, because stoi reports bad text with its own exception types, not DataError.
static float hexByte(const std::string& s, size_t at) {
    return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
}

void FieldTraits<Color>::fromJson(Color& c, const Json& j, LoadContext&) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) throw DataError("expected a colour \"#rrggbb\", got " + j.dump());
        if (s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            throw DataError("expected a colour \"#rrggbb\", got " + j.dump());
        c = {hexByte(s, 1), hexByte(s, 3), hexByte(s, 5), s.size() == 9 ? hexByte(s, 7) : 1.0f};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        throw DataError("expected a colour [r,g,b,a], got " + j.dump());
    // Alpha keeps this 1 when the array has only three numbers.
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) throw DataError("expected a colour [r,g,b,a], got " + j.dump());
        v[i] = j[i].get<float>();
    }
    c = {v[0], v[1], v[2], v[3]};
}

namespace detail {
GameObject* objectOf(Component* c) {
    return c ? c->gameObject() : nullptr;
}

Component* firstComponentMatching(GameObject* go, const std::function<bool(Component*)>& pred) {
    for (auto& c : go->components())
        if (pred(c.get())) return c.get();
    return nullptr;
}

std::string objectRefPath(const Json& j) {
    if (!j.is_object() || j.size() != 1 || !j.contains("ref") || !j["ref"].is_string())
        throw DataError("expected {\"ref\": \"path\"} or null, got " + j.dump());
    return j["ref"].get<std::string>();
}
} // namespace detail

Json FieldTraits<Ref<GameObject>>::toJson(const Ref<GameObject>& r, DumpContext& ctx) {
    GameObject* g = r.get();
    return g ? ctx.objectRef(g) : Json(nullptr);
}

void FieldTraits<Ref<GameObject>>::fromJson(Ref<GameObject>& r, const Json& j, LoadContext& ctx) {
    r.reset();
    if (j.is_null()) return;
    if (j.is_object() && j.size() == 1 && j.contains("asset") && j["asset"].is_string()) {
        std::string p = j["asset"].get<std::string>();
        GameObject* t = ctx.loadTemplate(p);
        if (!t) throw DataError("template '" + p + "' is missing or damaged");
        r = Ref<GameObject>(t);
        return;
    }
    std::string path = detail::objectRefPath(j);
    // The callback writes through this address later, so the Ref must not move before the deferred
    // calls run. The vector loader resizes before it reads its elements for that to hold.
    Ref<GameObject>* target = &r;
    ctx.deferObject(path, [target](GameObject* go) { *target = Ref<GameObject>(go); });
}

void FieldTraits<Ref<GameObject>>::clone(Ref<GameObject>& d, const Ref<GameObject>& s,
                                         const CloneContext& ctx) {
    GameObject* g = s.get();
    d = g ? Ref<GameObject>(ctx.map(g)) : Ref<GameObject>();
}

} // namespace engine
