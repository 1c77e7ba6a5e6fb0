/*
 * Builds GameObject trees from JSON, copies existing trees, and writes the running state out as
 * JSON. A load builds its objects detached and queues references between them, then sets those
 * references once the whole tree exists; a scene receives its roots only after that, so a bad file
 * adds no objects to it. Template instances and instantiate share one clone in two passes: first
 * the tree with a map from originals to copies, then the fields, using that map. Of these paths,
 * only instantiate activates what it made.
 */
#include "engine/core/SceneIO.h"

#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/TextEscape.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/store/KeyValueStore.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace engine {

std::string templatePathOf(const GameObject* root); // Resources.cpp

// Grants the loader what GameObject keeps private.
struct SceneIOAccess {
    static std::unique_ptr<GameObject> make(const std::string& name) {
        return std::unique_ptr<GameObject>(new GameObject(name));
    }
    // Sets owner and type before attaching, so the component already knows both when the object
    // receives it. The object owns the component; the returned pointer is only borrowed.
    static Component* addDetached(GameObject* go, const ComponentType& type) {
        std::unique_ptr<Component> c = type.create();
        c->owner_ = go;
        c->type_ = &type;
        Component* raw = c.get();
        go->attachComponent(std::move(c));
        return raw;
    }
    // This setter and the next write the bare flag and do nothing else, so flags can be set on a
    // half-built tree.
    static void setEnabledFlag(Component* c, bool e) { c->enabled_ = e; }
    static void setActiveFlag(GameObject* go, bool a) { go->activeSelf_ = a; }
    static void adopt(GameObject* parent, std::unique_ptr<GameObject> child) {
        parent->addChildOwned(std::move(child));
    }
    static void activate(GameObject* go, bool parentActive) { go->refreshActive(parentActive); }
};

namespace {

// Any key not listed here stops the load, so a new object key has to be added both here and in
// Builder::build.
const std::set<std::string> kObjectKeys = {"name",     "tag",      "active", "layer",
                                           "position", "rotation", "scale",  "components",
                                           "children", "template", "model"};
const std::set<std::string> kComponentKeys = {"type", "enabled", "fields"};

// Holds what is known about one file while it is read. Fields that refer to objects are queued
// instead of set, because their target may stand further down in the file; finish sets them all at
// the end.
class FileContext : public LoadContext {
  public:
    std::string label;
    std::vector<GameObject*> fileRoots; // for paths from a root of the file
    GameObject* templateRoot = nullptr; // set for template files: "." and relative paths
    std::string where;                  // object and field being read, for messages

    struct Deferred {
        std::string path;
        std::function<void(GameObject*)> set;
        // A copy taken when the reference was queued, since the context's own text has moved on to
        // other fields by the time finish runs.
        std::string where;
    };
    std::vector<Deferred> deferred;

    void deferObject(const std::string& path, std::function<void(GameObject*)> set) override {
        deferred.push_back({path, std::move(set), where});
    }
    GameObject* loadTemplate(const std::string& path) override { return Resources::loadTemplate(path); }
    // A missing asset becomes an error that stops the whole file, unlike a missing model, which
    // Builder::addModel replaces with a box.
    std::shared_ptr<Asset> loadAsset(const std::string& path, const std::type_info& type) override {
        auto a = Resources::loadAsset(path, type);
        if (!a) throw DataError("asset '" + path + "' not found");
        return a;
    }

    GameObject* resolve(const std::string& path) const {
        if (templateRoot) {
            if (path.empty() || path == ".") return templateRoot;
            // Descendants are tried before the root's own name is taken as a prefix. In a template
            // whose root is "Train", the path "Train/Wheel" is first looked up below the root as
            // it stands; if that fails, "Train/" is cut off and "Wheel" is looked up.
            if (GameObject* g = templateRoot->transform().find(path)) return g;
            std::string rn = templateRoot->name() + "/";
            if (path == templateRoot->name()) return templateRoot;
            if (path.rfind(rn, 0) == 0) return templateRoot->transform().find(path.substr(rn.size()));
            return nullptr;
        }
        size_t slash = path.find('/');
        std::string rootName = path.substr(0, slash);
        for (GameObject* r : fileRoots) {
            // Roots may share a name. "A/b" moves on to the next root called "A" when the first
            // has no "b", while plain "A" gives the first one.
            if (r->name() != rootName) continue;
            if (slash == std::string::npos) return r;
            if (GameObject* g = r->transform().find(path.substr(slash + 1))) return g;
        }
        return nullptr;
    }

    // Call this after the tree is complete and fileRoots or templateRoot is set, because resolve
    // searches through those. The first reference that cannot be found or set throws, with the
    // file and field named.
    void finish() {
        for (auto& d : deferred) {
            GameObject* g = resolve(d.path);
            if (!g)
                throw DataError(label + ": " + d.where + ": reference to missing object '" + d.path + "'");
            try {
                d.set(g);
            } catch (const DataError& e) {
                throw DataError(label + ": " + d.where + ": " + e.what());
            }
        }
        deferred.clear();
    }
};

// Whole numbers and decimals are both accepted, so [1, 2.5, 0] is fine, while [1, 2] or ["1", 2,
// 3] throws with the offending JSON in the message.
Vec3 readVec3(const Json& j, const char* what) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
        throw DataError(std::string(what) + " must be [x, y, z], got " + j.dump());
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

std::unique_ptr<GameObject> cloneTree(const GameObject* src, CloneContext& ctx,
                                      std::vector<std::pair<Component*, const Component*>>& pairs);
std::unique_ptr<GameObject> cloneWithFields(const GameObject* src);

// Turns JSON objects into detached trees. The helpers throw short messages and build adds the file
// and object path to them. The context is held by reference and must outlive the builder.
struct Builder {
    FileContext& ctx;

    void applyComponents(GameObject* go, const Json& list, const std::string& objPath) {
        if (!list.is_array()) throw DataError("\"components\" must be an array");
        for (const Json& cj : list) {
            if (!cj.is_object()) throw DataError("a component must be an object");
            for (auto it = cj.begin(); it != cj.end(); ++it)
                if (!kComponentKeys.count(it.key()))
                    throw DataError("unknown key \"" + it.key() + "\" in a component");
            if (!cj.contains("type") || !cj["type"].is_string())
                throw DataError("a component needs a \"type\"");
            std::string typeName = cj["type"].get<std::string>();
            const ComponentType* type = TypeRegistry::get().byName(typeName);
            if (!type) throw DataError("unknown component type \"" + typeName + "\"");
            // This adds a new component even on a template instance: if the template brought a
            // "Button" and the list names another, the object gets both.
            Component* c = SceneIOAccess::addDetached(go, *type);
            if (cj.contains("enabled")) {
                if (!cj["enabled"].is_boolean()) throw DataError("\"enabled\" must be true or false");
                SceneIOAccess::setEnabledFlag(c, cj["enabled"].get<bool>());
            }
            if (cj.contains("fields")) {
                const Json& fj = cj["fields"];
                if (!fj.is_object()) throw DataError("\"fields\" must be an object");
                for (auto it = fj.begin(); it != fj.end(); ++it) {
                    const FieldInfo* f = type->field(it.key());
                    if (!f) throw DataError("unknown field \"" + it.key() + "\" of " + typeName);
                    // Must be set before fromJson, because deferObject copies it into the queued
                    // reference. It reads like "Yard/Gate Button.target".
                    ctx.where = objPath + " " + typeName + "." + it.key();
                    try {
                        f->fromJson(c, it.value(), ctx);
                    } catch (const DataError& e) {
                        throw DataError(typeName + "." + it.key() + ": " + e.what());
                    }
                }
            }
        }
    }

    static MeshRenderer* addRenderer(GameObject* go) {
        // Looked up once and then reused, so the type must be registered before the first model is
        // built. The cast below relies on that name creating a MeshRenderer.
        static const ComponentType* type = TypeRegistry::get().byName("MeshRenderer");
        return static_cast<MeshRenderer*>(SceneIOAccess::addDetached(go, *type));
    }

    // A model that cannot be read must not take the rest of the file with it: it is logged and shows
    // as a box of a colour no finished model uses.
    static void addModel(GameObject* go, const std::string& path, const std::string& objPath) {
        std::shared_ptr<Model> model = Model::load(path);
        if (!model) {
            logf("Scene: object '", objPath, "' shows a placeholder for model '", path, "'");
            // The box becomes a child, so the transform and components of the object itself stay
            // as the file set them.
            auto box = SceneIOAccess::make("missingModel");
            MeshRenderer* r = addRenderer(box.get());
            r->mesh = PrimitiveMesh::Box;
            r->color = Color{1, 0, 1, 1};
            box->transform().setLocalPosition(Vec3(0, 1, 0));
            box->transform().setLocalScale(Vec3(2, 2, 2));
            SceneIOAccess::adopt(go, std::move(box));
            return;
        }
        for (int root : model->roots)
            SceneIOAccess::adopt(go, modelNode(*model, root));
    }

    // Copies a node and, by recursion, its children. Each renderer takes one mesh and one
    // material, so part 0 goes on the node's own object and further parts get child objects: a
    // node "wheel" with three parts yields "wheel", "wheel_part1" and "wheel_part2". These part
    // objects are adopted before the node's real children.
    static std::unique_ptr<GameObject> modelNode(const Model& model, int index) {
        const Model::Node& n = model.nodes[static_cast<size_t>(index)];
        auto go = SceneIOAccess::make(n.name);
        go->transform().setLocalPosition(n.position);
        go->transform().setLocalRotation(n.rotation);
        go->transform().setLocalScale(n.scale);
        for (size_t p = 0; p < n.parts.size(); ++p) {
            GameObject* holder = go.get();
            std::unique_ptr<GameObject> extra;
            if (p > 0) {
                extra = SceneIOAccess::make(n.name + "_part" + std::to_string(p));
                holder = extra.get();
            }
            MeshRenderer* r = addRenderer(holder);
            r->mesh = PrimitiveMesh::Data;
            r->meshData = n.parts[p].mesh;
            r->material = n.parts[p].material;
            // Moving the pointer does not move the object, so holder and r were valid throughout.
            // For part 0, extra is null and there is nothing to attach.
            if (extra) SceneIOAccess::adopt(go.get(), std::move(extra));
        }
        for (int c : n.children)
            SceneIOAccess::adopt(go.get(), modelNode(model, c));
        return go;
    }

    // Builds one object (and its subtree), detached; the caller attaches it.
    std::unique_ptr<GameObject> build(const Json& j, const std::string& parentPath) {
        if (!j.is_object()) throw DataError(parentPath + ": an object must be a JSON object");
        // Read without throwing, so that objPath is ready for the messages of every check below.
        // An object without a template still has to pass the stricter name check further down.
        std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
        std::string objPath = parentPath.empty() ? name : parentPath + "/" + name;
        try {
            for (auto it = j.begin(); it != j.end(); ++it)
                if (!kObjectKeys.count(it.key())) throw DataError("unknown key \"" + it.key() + "\"");
            std::unique_ptr<GameObject> go;
            if (j.contains("template")) {
                if (!j["template"].is_string()) throw DataError("\"template\" must be a resource path");
                std::string tp = j["template"].get<std::string>();
                GameObject* t = Resources::loadTemplate(tp);
                if (!t) throw DataError("template '" + tp + "' is missing or damaged");
                // The loaded template is cached and shared, so each instance gets its own copy,
                // and the changes below never reach the template.
                go = cloneWithFields(t);
                if (name.empty()) objPath = parentPath.empty() ? go->name() : parentPath + "/" + go->name();
            } else {
                if (!j.contains("name") || !j["name"].is_string())
                    throw DataError("an object needs a \"name\"");
                go = SceneIOAccess::make(name);
            }
            // From here on, keys that are present override what the template brought and absent
            // ones leave it alone: an instance without "layer" of a template on layer 3 stays on
            // layer 3.
            if (!name.empty()) go->setName(name);
            if (j.contains("tag")) {
                if (!j["tag"].is_string()) throw DataError("\"tag\" must be a string");
                go->setTag(j["tag"].get<std::string>());
            }
            if (j.contains("active")) {
                if (!j["active"].is_boolean()) throw DataError("\"active\" must be true or false");
                SceneIOAccess::setActiveFlag(go.get(), j["active"].get<bool>());
            }
            if (j.contains("layer")) {
                if (!j["layer"].is_number_integer()) throw DataError("\"layer\" must be an integer");
                go->layer = j["layer"].get<int>();
            }
            if (j.contains("position")) go->transform().setLocalPosition(readVec3(j["position"], "position"));
            if (j.contains("rotation"))
                go->transform().setLocalRotation(math::fromEuler(readVec3(j["rotation"], "rotation")));
            if (j.contains("scale")) go->transform().setLocalScale(readVec3(j["scale"], "scale"));
            if (j.contains("components")) applyComponents(go.get(), j["components"], objPath);
            // Handled before "children", so the model's nodes come ahead of the children listed in
            // the file.
            if (j.contains("model")) {
                if (!j["model"].is_string()) throw DataError("\"model\" must be a resource path");
                addModel(go.get(), j["model"].get<std::string>(), objPath);
            }
            if (j.contains("children")) {
                if (!j["children"].is_array()) throw DataError("\"children\" must be an array");
                for (const Json& cj : j["children"])
                    SceneIOAccess::adopt(go.get(), build(cj, objPath));
            }
            return go;
        } catch (const DataError& e) {
            std::string msg = e.what();
            // Errors pass through each enclosing build on their way out. One raised in "Yard/Gate"
            // gets its file and path there; the build of "Yard" sees the label at the start and
            // passes it on unchanged, so the message names the innermost object.
            if (msg.rfind(ctx.label, 0) == 0) throw; // already placed
            throw DataError(ctx.label + ": object '" + objPath + "': " + msg);
        }
    }
};

// Failures to open and to parse both become a DataError that starts with the file name, so callers
// have one kind of error to handle.
Json parseFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw DataError(file.string() + ": cannot be read (missing?)");
    try {
        return Json::parse(in);
    } catch (const std::exception& e) {
        throw DataError(file.string() + ": not valid JSON: " + e.what());
    }
}

// First pass of a clone: copies objects, flags, local transforms and components, but no fields. It
// notes the copy of each original in ctx and lists the component pairs, parents before children.
std::unique_ptr<GameObject> cloneTree(const GameObject* src, CloneContext& ctx,
                                      std::vector<std::pair<Component*, const Component*>>& pairs) {
    std::unique_ptr<GameObject> go = SceneIOAccess::make(src->name());
    go->setTag(src->tag());
    go->layer = src->layer;
    SceneIOAccess::setActiveFlag(go.get(), src->activeSelf());
    go->transform().setLocalPosition(src->transform().localPosition());
    go->transform().setLocalRotation(src->transform().localRotation());
    go->transform().setLocalScale(src->transform().localScale());
    ctx.objects[src] = go.get();
    for (const auto& c : src->components()) {
        Component* copy = SceneIOAccess::addDetached(go.get(), c->type());
        SceneIOAccess::setEnabledFlag(copy, c->enabled());
        ctx.components[c.get()] = copy;
        pairs.emplace_back(copy, c.get());
    }
    for (GameObject* child : src->transform().children())
        SceneIOAccess::adopt(go.get(), cloneTree(child, ctx, pairs));
    return go;
}

// Fields are copied only after the whole tree exists. A root component may refer to a child, and
// that child's copy is made after the root's, so copying fields on the way would find no entry for
// it in ctx.
std::unique_ptr<GameObject> cloneWithFields(const GameObject* src) {
    CloneContext ctx;
    std::vector<std::pair<Component*, const Component*>> pairs;
    auto go = cloneTree(src, ctx, pairs);
    for (auto& [dst, s] : pairs)
        for (const FieldInfo& f : s->type().fields)
            f.clone(dst, s, ctx);
    return go;
}

class PathDump : public DumpContext {
  public:
    Json objectRef(const GameObject* go) override { return SceneIO::refPath(go); }
};

} // namespace

void SceneIO::loadSceneJson(const Json& doc, const std::string& label, Scene& into) {
    FileContext ctx;
    ctx.label = label;
    if (!doc.is_object()) throw DataError(label + ": a scene file must be a JSON object");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects" && it.key() != "name" && it.key() != "environment")
            throw DataError(label + ": unknown key \"" + it.key() + "\"");
    if (!doc.contains("objects") || !doc["objects"].is_array())
        throw DataError(label + ": needs an \"objects\" array");
    if (doc.contains("environment")) {
        if (!doc["environment"].is_object()) throw DataError(label + ": \"environment\" must be an object");
        // Replaces the scene's environment as a whole rather than merging keys. A document without
        // the key leaves it as it was.
        into.environment = doc["environment"];
    }
    Builder b{ctx};
    // Keeps ownership until every reference is set. If anything throws before that, these trees
    // are freed and the scene receives none of them.
    std::vector<std::unique_ptr<GameObject>> built;
    for (const Json& oj : doc["objects"])
        built.push_back(b.build(oj, ""));
    // Filled after all roots are built, so an object may refer to another root, even one later in
    // the file. The raw pointers serve finish, which must run before the roots are moved out.
    for (auto& g : built)
        ctx.fileRoots.push_back(g.get());
    ctx.finish();
    for (auto& g : built)
        into.addRoot(std::move(g));
}

void SceneIO::loadSceneFile(const std::filesystem::path& file, Scene& into) {
    loadSceneJson(parseFile(file), file.string(), into);
}

// A template nested in this one is loaded through Resources with a context of its own, so its
// inner references are already set when Builder::build clones it.
std::unique_ptr<GameObject> SceneIO::loadTemplateFile(const std::filesystem::path& file, const std::string&) {
    Json doc = parseFile(file);
    FileContext ctx;
    ctx.label = file.string();
    Builder b{ctx};
    auto root = b.build(doc, "");
    // Switches resolve to the rules for templates, and so has to come before finish.
    ctx.templateRoot = root.get();
    ctx.finish();
    return root;
}

std::string SceneIO::refPath(const GameObject* go) {
    if (!go) return {};
    const GameObject* r = go;
    while (r->parent())
        r = r->parent();
    // No scene means a detached tree, normally a cached template. For the root "Train" of the
    // template "Prefabs/Train", its child "Wheel" has the path "Train/Wheel"; cutting the root's
    // name leaves "/Wheel", and the result is "template:Prefabs/Train/Wheel". A detached root that
    // is not in the cache is given by its name instead.
    if (r->scene() == nullptr) {
        std::string t = templatePathOf(r);
        std::string rel = go == r ? "" : go->path().substr(r->name().size());
        return "template:" + (t.empty() ? r->name() : t) + rel;
    }
    return go->path();
}

Json SceneIO::dumpObject(const GameObject* go) {
    PathDump ctx;
    Json o = Json::object();
    o["path"] = go->path();
    o["name"] = go->name();
    o["tag"] = go->tag();
    o["active"] = go->activeSelf();
    o["activeInHierarchy"] = go->activeInHierarchy();
    // This is the world position, whereas "position" in a scene file is local to the parent, so
    // the two differ for nested objects.
    Vec3 p = go->transform().position();
    o["position"] = Json::array({p.x, p.y, p.z});
    Json comps = Json::array();
    for (const auto& c : go->components()) {
        Json cj = Json::object();
        cj["type"] = c->type().name;
        cj["enabled"] = c->enabled();
        Json fields = Json::object();
        for (const FieldInfo& f : c->type().fields)
            fields[f.name] = f.toJson(c.get(), ctx);
        cj["fields"] = std::move(fields);
        if (c->type().state) cj["state"] = c->type().state(c.get());
        comps.push_back(std::move(cj));
    }
    o["components"] = std::move(comps);
    return o;
}

namespace {
std::vector<std::function<void(Json&)>>& environmentDumps() {
    // Created on first use and never destroyed, so callbacks can be added during static
    // initialisation, whatever the order of the source files.
    static auto* v = new std::vector<std::function<void(Json&)>>;
    return *v;
}
// JSON text is UTF-8: a file name copied in from elsewhere, a typed name or a store value that is not would
// make the whole dump fail, so such bytes are written as "\xNN" text.
void makeEncodable(Json& j) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        // The escaped text is complete before the assignment replaces the string that s refers to.
        if (!isValidUtf8(s)) j = escapeInvalidUtf8(s);
    } else if (j.is_array()) {
        for (Json& e : j)
            makeEncodable(e);
    } else if (j.is_object()) {
        // Bad keys are collected first and renamed after the loop, because erasing and inserting
        // while iterating would upset the iterator. Their values have been handled by then and are
        // moved over as they are.
        std::vector<std::string> badKeys;
        for (auto it = j.begin(); it != j.end(); ++it) {
            makeEncodable(it.value());
            if (!isValidUtf8(it.key())) badKeys.push_back(it.key());
        }
        for (const std::string& k : badKeys) {
            Json v = std::move(j[k]);
            j.erase(k);
            j[escapeInvalidUtf8(k)] = std::move(v);
        }
    }
}
} // namespace

void SceneIO::addEnvironmentDump(std::function<void(Json&)> f) {
    // Callbacks run in the order they were added and share one object, so a later one that writes
    // the same key wins.
    environmentDumps().push_back(std::move(f));
}

Json SceneIO::dump() {
    Engine& e = Engine::get();
    Json d = Json::object();
    d["scene"] = e.activeScene().name();
    d["buildIndex"] = e.activeScene().buildIndex();
    d["time"] = e.time();
    d["frame"] = e.frameCount();
    d["timeScale"] = e.timeScale();
    Json objs = Json::array();
    // The list is flat: children are not nested in their parents, and the hierarchy shows only in
    // each object's "path".
    e.forEachRoot([&](GameObject* r) { r->visit([&](GameObject* g) { objs.push_back(dumpObject(g)); }); });
    d["objects"] = std::move(objs);
    Json env = Json::object();
    for (auto& f : environmentDumps())
        f(env);
    d["environment"] = std::move(env);
    Json store = Json::object();
    for (auto& kv : KeyValueStore::instance().entries()) {
        const std::string& key = kv.first;
        // The visit hands over the value with its actual type, so a number stays a number in the
        // JSON instead of turning into text.
        std::visit([&](auto&& x) { store[key] = x; }, kv.second);
    }
    d["store"] = std::move(store);
    Json files = Json::array();
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception. Subfolders, and entries whose kind cannot be read, are left out.
    for (auto& f : std::filesystem::directory_iterator(DataFolder::path(), ec))
        if (std::error_code fe; f.is_regular_file(fe)) names.push_back(f.path().filename().string());
    // Directory order is unspecified, so sorting keeps dumps of the same state comparable.
    std::sort(names.begin(), names.end());
    for (auto& n : names)
        files.push_back(n);
    d["files"] = std::move(files);
    // Runs last so that it covers every section gathered above, including what the callbacks
    // wrote.
    makeEncodable(d);
    return d;
}

GameObject* instantiate(const GameObject* original, GameObject* parent, bool worldPositionStays) {
    if (!original) return nullptr;
    Vec3 wp = original->transform().position();
    Quat wr = original->transform().rotation();
    std::unique_ptr<GameObject> go = cloneWithFields(original);
    go->setName(go->name() + "(Clone)");
    GameObject* raw = go.get();
    if (parent) {
        SceneIOAccess::adopt(parent, std::move(go));
        // Done after adoption, since a world pose can only be turned into a local one once the
        // parent is known. Take an original at world x 5 without a parent and a plain new parent
        // at x 10: the copy stays at 5 when this is true and lands at 15 otherwise. Scale is not
        // adjusted; the local scale is kept.
        if (worldPositionStays) {
            raw->transform().setPosition(wp);
            raw->transform().setRotation(wr);
        }
    } else {
        // Without a parent, local and world are the same, so the copy of a nested object appears
        // where the original stands.
        raw->transform().setLocalPosition(wp);
        raw->transform().setLocalRotation(wr);
        Engine::get().activeScene().addRoot(std::move(go));
    }
    // Comes last, so whatever activation sets off already sees the final name, parent and pose. A
    // copy without a parent is treated as if its parent were active.
    SceneIOAccess::activate(raw, parent ? parent->activeInHierarchy() : true);
    return raw;
}

GameObject* instantiate(const GameObject* original, Vec3 position, Quat rotation, GameObject* parent) {
    if (!original) return nullptr;
    std::unique_ptr<GameObject> go = cloneWithFields(original);
    go->setName(go->name() + "(Clone)");
    GameObject* raw = go.get();
    if (parent)
        SceneIOAccess::adopt(parent, std::move(go));
    else
        Engine::get().activeScene().addRoot(std::move(go));
    // Both values are in world space, so they are set after the copy has its parent. The local
    // scale still comes from the original.
    raw->transform().setPosition(position);
    raw->transform().setRotation(rotation);
    SceneIOAccess::activate(raw, parent ? parent->activeInHierarchy() : true);
    return raw;
}

} // namespace engine
