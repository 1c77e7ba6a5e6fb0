/*
 * Keeps the table of component types and turns loosely typed message arguments into what a handler
 * expects. registerComponent() in the header builds a ComponentType and passes it to
 * TypeRegistry::add(), after which scene data finds it by name and code by C++ type. A message
 * then goes through ComponentType::handler(), whose wrapper calls ArgConv::get() on the Value
 * before calling the method; a false result means the handler did not run.
 */
#include "engine/core/TypeRegistry.h"

#include "engine/core/Object.h"

#include <cmath>
#include <cxxabi.h>
#include <sstream>

namespace engine {

Value::Value(Component* v) : data(Ref<Component>(v)) {}
Value::Value(GameObject* v) : data(Ref<GameObject>(v)) {}
Value::Value(Ref<GameObject> v) : data(std::move(v)) {}

std::string Value::describe() const {
    struct V {
        std::string operator()(std::monostate) const { return "(none)"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const {
            std::ostringstream o;
            // Stream output keeps six significant digits and drops trailing zeros: 0.5 gives
            // "0.5", where std::to_string would give "0.500000".
            o << f;
            return o.str();
        }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const Ref<GameObject>& r) const {
            return r ? "object '" + r->path() + "'" : "null object";
        }
        std::string operator()(const Ref<Component>& r) const {
            return r ? r->type().name + " on '" + r->gameObject()->path() + "'" : "null component";
        }
        std::string operator()(const std::any& a) const {
            return std::string("record ") + demangle(a.type().name());
        }
    };
    return std::visit(V{}, data);
}

const FieldInfo* ComponentType::field(std::string_view n) const {
    // The first match wins, so a field declared ahead of inherit() hides a base field of the same
    // name. Handlers work the other way round: a later registration replaces the earlier one.
    for (const FieldInfo& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const Handler* ComponentType::handler(std::string_view n) const {
    auto it = handlers.find(n);
    return it == handlers.end() ? nullptr : &it->second;
}

namespace detail {
int nextLookupId() {
    // One counter serves every lookupId<T>(), so ids follow the order of first lookups and can
    // differ between runs; don't store them.
    static int next = 0;
    return next++;
}
} // namespace detail

bool ComponentType::learn(size_t id, const Component* c, bool (*test)(const Component*)) const {
    const bool yes = test(c);
    // Gaps are filled with kUnknown: learning id 5 on an empty table makes six entries, and is()
    // still runs the test for ids 0 to 4.
    if (id >= isA_.size()) isA_.resize(id + 1, kUnknown);
    isA_[id] = yes ? kYes : kNo;
    return yes;
}

TypeRegistry& TypeRegistry::get() {
    // A function-local static is built on first use, so SY_COMPONENT initialisers in any source
    // file can register before main().
    static TypeRegistry r;
    return r;
}

const ComponentType* TypeRegistry::byName(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* TypeRegistry::byType(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

ComponentType& TypeRegistry::add(std::unique_ptr<ComponentType> t) {
    ComponentType* raw = t.get();
    byType_[raw->type] = raw;
    auto [it, inserted] = byName_.emplace(raw->name, std::move(t));
    if (!inserted) {
        // Two types with one short name: keep both reachable by type, the first by name.
        static std::vector<std::unique_ptr<ComponentType>> shadowed;
        shadowed.push_back(std::move(t));
    }
    return *raw;
}

std::vector<const ComponentType*> TypeRegistry::all() const {
    std::vector<const ComponentType*> out;
    // Comes out in name order, and leaves out a type whose short name was already taken.
    for (auto& [k, v] : byName_)
        out.push_back(v.get());
    return out;
}

std::string demangle(const char* name) {
    int status = 0;
    // The demangler allocates its result with malloc, hence the free below; on failure the raw
    // name is returned.
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : name;
    std::free(d);
    return out;
}

namespace detail {
bool ArgConv<int>::get(const Value& v, int& out) {
    if (auto* i = std::get_if<int>(&v.data)) return out = *i, true;
    // Truncates toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    if (auto* f = std::get_if<float>(&v.data)) return out = static_cast<int>(*f), true;
    if (auto* b = std::get_if<bool>(&v.data)) return out = *b ? 1 : 0, true;
    // A message without an argument still reaches a one-argument handler, with zero; enum handlers
    // convert through here too.
    if (v.isNone()) return out = 0, true;
    return false;
}
bool ArgConv<float>::get(const Value& v, float& out) {
    if (auto* f = std::get_if<float>(&v.data)) return out = *f, true;
    if (auto* i = std::get_if<int>(&v.data)) return out = static_cast<float>(*i), true;
    if (v.isNone()) return out = 0, true;
    return false;
}
bool ArgConv<bool>::get(const Value& v, bool& out) {
    if (auto* b = std::get_if<bool>(&v.data)) return out = *b, true;
    if (auto* i = std::get_if<int>(&v.data)) return out = *i != 0, true;
    if (v.isNone()) return out = false, true;
    return false;
}
bool ArgConv<std::string>::get(const Value& v, std::string& out) {
    if (auto* s = std::get_if<std::string>(&v.data)) return out = *s, true;
    if (v.isNone()) return out.clear(), true;
    return false;
}
bool ArgConv<GameObject*>::get(const Value& v, GameObject*& out) {
    if (auto* r = std::get_if<Ref<GameObject>>(&v.data)) return out = r->get(), true;
    if (auto* c = std::get_if<Ref<Component>>(&v.data))
        return out = c->get() ? c->get()->gameObject() : nullptr, true;
    if (v.isNone()) return out = nullptr, true;
    return false;
}
} // namespace detail

} // namespace engine
