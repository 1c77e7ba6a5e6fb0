/*
 * Finds the files behind resource paths such as "folder/name", loads them and keeps the results in
 * one process-wide state. loadTemplate and loadAsset work alike: cache first, then resolve for the
 * file, then the reader, and the result is stored only on success, so a failed path is tried again
 * on the next call. A kind of asset needs its loader registered before loadAsset is asked for it.
 */
#include "engine/core/Resources.h"

#include "engine/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneIO.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace engine {
namespace {
struct LoaderEntry {
    std::vector<std::string> extensions;
    Resources::Loader loader;
};
struct State {
    std::unordered_map<std::type_index, LoaderEntry> loaders;
    std::vector<std::filesystem::path> extraRoots;
    // Owns each template tree. loadTemplate hands out raw pointers into it, which dangle once
    // clearCache empties the map.
    std::map<std::string, std::unique_ptr<GameObject>> templates;
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<Asset>> assets;
    // Paths whose files are being read right now. Meeting one again in a nested load means that
    // the template includes itself.
    std::set<std::string> loadingTemplates;
};
State& state() {
    static State s;
    return s;
}
std::vector<std::filesystem::path> roots() {
    std::vector<std::filesystem::path> r = state().extraRoots;
    r.push_back(assetPath("resources"));
    return r;
}
// Compares whole path parts, so "a/../b" is refused while "a..b" passes.
bool safeResourcePath(const std::string& p) {
    if (p.empty() || p.front() == '/') return false;
    for (auto& part : std::filesystem::path(p))
        if (part == "..") return false;
    return true;
}
} // namespace

void Resources::registerLoader(std::type_index kind, std::vector<std::string> extensions, Loader loader) {
    state().loaders[kind] = LoaderEntry{std::move(extensions), std::move(loader)};
}

void Resources::addRoot(const std::filesystem::path& dir) {
    auto& r = state().extraRoots;
    // A new folder goes to the front, so the one added last is searched first. A folder already
    // listed keeps its place.
    if (std::find(r.begin(), r.end(), dir) == r.end()) r.insert(r.begin(), dir);
}
void Resources::clearExtraRoots() {
    state().extraRoots.clear();
}

void Resources::clearCache() {
    state().templates.clear();
    state().assets.clear();
}

std::filesystem::path Resources::resolve(const std::string& path,
                                         const std::vector<std::string>& extensions) {
    if (!safeResourcePath(path)) return {};
    // Roots are the outer loop, so an earlier root wins even with a later extension: with {".png",
    // ".jpg"}, x.jpg in an extra root beats x.png in assets/resources.
    for (const auto& root : roots())
        for (const std::string& ext : extensions) {
            std::filesystem::path f = root / (path + ext);
            std::error_code ec;
            if (std::filesystem::is_regular_file(f, ec)) return f;
        }
    // The model set lives beside the resources, in assets/models.
    static const std::string kModels = "Models/";
    // Reached only when no root has the file. "Models/car" with ".obj" becomes car.obj in that
    // folder.
    if (path.rfind(kModels, 0) == 0)
        for (const std::string& ext : extensions) {
            std::filesystem::path f = assetPath("models") / (path.substr(kModels.size()) + ext);
            std::error_code ec;
            if (std::filesystem::is_regular_file(f, ec)) return f;
        }
    return {};
}

GameObject* Resources::loadTemplate(const std::string& path) {
    State& s = state();
    if (auto it = s.templates.find(path); it != s.templates.end()) return it->second.get();
    std::filesystem::path file = resolve(path, {".json"});
    if (file.empty()) {
        logf("Resources: template '", path, "' not found");
        return nullptr;
    }
    if (s.loadingTemplates.count(path)) {
        logf("Resources: template '", path, "' contains itself");
        return nullptr;
    }
    s.loadingTemplates.insert(path);
    std::unique_ptr<GameObject> root;
    // Exceptions end here so that the path leaves loadingTemplates on failure too; otherwise each
    // later load would report a template containing itself.
    try {
        root = SceneIO::loadTemplateFile(file, path);
    } catch (const std::exception& e) {
        log(e.what());
    }
    s.loadingTemplates.erase(path);
    if (!root) return nullptr;
    GameObject* raw = root.get();
    s.templates[path] = std::move(root);
    return raw;
}

std::string templatePathOf(const GameObject* root) {
    for (auto& [k, v] : state().templates)
        if (v.get() == root) return k;
    return {};
}

std::shared_ptr<Asset> Resources::loadAsset(const std::string& path, std::type_index kind) {
    State& s = state();
    auto key = std::make_pair(path, kind);
    if (auto it = s.assets.find(key); it != s.assets.end()) return it->second;
    auto lit = s.loaders.find(kind);
    if (lit == s.loaders.end()) {
        logf("Resources: no loader for the kind of asset '", path, "'");
        return nullptr;
    }
    std::filesystem::path file = resolve(path, lit->second.extensions);
    if (file.empty()) return nullptr;
    std::shared_ptr<Asset> a;
    try {
        a = lit->second.loader(file, path);
    } catch (const std::exception& e) {
        logf("Resources: asset '", path, "' could not be read: ", e.what());
        return nullptr;
    }
    if (!a) return nullptr;
    a->resourcePath = path;
    if (a->name.empty()) a->name = std::filesystem::path(path).filename().string();
    s.assets[key] = a;
    return a;
}

std::vector<std::string> Resources::list(const std::string& folder) {
    std::set<std::string> out;
    // The added "/x" turns an empty folder name into an absolute path, which is refused.
    if (!safeResourcePath(folder + "/x")) return {};
    for (const auto& root : roots()) {
        std::error_code ec;
        std::filesystem::path dir = root / folder;
        if (!std::filesystem::is_directory(dir, ec)) continue;
        for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
            if (!e.is_regular_file()) continue;
            // The set merges names found in several roots or with several extensions: a.png and
            // a.json give one entry.
            out.insert(folder + "/" + e.path().stem().string());
        }
    }
    return {out.begin(), out.end()};
}

} // namespace engine
