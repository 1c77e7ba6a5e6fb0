/*
 * Builds materials either directly from values or from JSON. For files, a loader registered with
 * Resources during static initialisation opens and parses the file, passes the JSON to fromJson
 * and then names the result after the file. Bad input at any stage ends in a DataError, so no
 * half-read material is returned.
 */
#include "engine/render/Material.h"

#include "engine/core/Resources.h"

#include <fstream>
#include <set>

namespace engine {
namespace {

// Materials are read outside any scene file: colours need no references, so this context refuses them.
class NoRefs : public LoadContext {
  public:
    void deferObject(const std::string&, std::function<void(GameObject*)>) override {
        throw DataError("a material cannot refer to objects");
    }
    GameObject* loadTemplate(const std::string&) override {
        throw DataError("a material cannot refer to templates");
    }
    // Unlike objects and templates, assets can be resolved without a scene, so these requests go
    // on to Resources.
    std::shared_ptr<Asset> loadAsset(const std::string& path, const std::type_info& type) override {
        return Resources::loadAsset(path, type);
    }
};

} // namespace

std::shared_ptr<Material> Material::create(std::string name, Color color, MaterialShader shader) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    m->shader = shader;
    return m;
}

std::shared_ptr<Material> Material::fromJson(const Json& j) {
    // A new key must be listed here as well as read below, or files that use it are refused.
    static const std::set<std::string> keys = {"shader",    "color",    "texture", "skyTop",
                                               "skyBottom", "emissive", "ambient"};
    if (!j.is_object()) throw DataError("a material must be a JSON object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!keys.count(it.key())) throw DataError("unknown key \"" + it.key() + "\" in a material");
    // Starts from the member defaults, so a key that is absent leaves its default in place.
    auto m = std::make_shared<Material>();
    NoRefs ctx;
    if (j.contains("shader")) FieldTraits<MaterialShader>::fromJson(m->shader, j["shader"], ctx);
    if (j.contains("color")) FieldTraits<Color>::fromJson(m->color, j["color"], ctx);
    if (j.contains("emissive")) FieldTraits<Color>::fromJson(m->emissive, j["emissive"], ctx);
    if (j.contains("ambient")) {
        // Read into a plain Color first because skyAmbient is optional; without the key it stays
        // empty, which means the scene's ambient light applies.
        Color a;
        FieldTraits<Color>::fromJson(a, j["ambient"], ctx);
        m->skyAmbient = a;
    }
    if (j.contains("skyTop")) FieldTraits<Color>::fromJson(m->skyTop, j["skyTop"], ctx);
    if (j.contains("skyBottom")) FieldTraits<Color>::fromJson(m->skyBottom, j["skyBottom"], ctx);
    if (j.contains("texture")) {
        if (!j["texture"].is_string()) throw DataError("\"texture\" must be a resource path");
        std::string path = j["texture"].get<std::string>();
        m->texture = Resources::load<Texture2D>(path);
        // A missing texture fails the whole material instead of leaving it silently untextured.
        if (!m->texture) throw DataError("texture '" + path + "' not found");
    }
    return m;
}

namespace {
// The variable exists only so that its initialiser runs the registration; nothing reads it, hence
// maybe_unused.
[[maybe_unused]] const bool kLoader = [] {
    Resources::registerLoader(typeid(Material), {".mat.json", ".material.json"},
                              [](const std::filesystem::path& file, const std::string&) {
                                  std::ifstream in(file);
                                  if (!in) throw DataError("cannot open " + file.string());
                                  Json j;
                                  try {
                                      j = Json::parse(in);
                                  } catch (const std::exception& e) {
                                      // Rethrown as DataError so that a syntax error reaches
                                      // callers as the same type as the other failures here.
                                      throw DataError(std::string("not valid JSON: ") + e.what());
                                  }
                                  auto m = Material::fromJson(j);
                                  std::string stem = file.filename().string();
                                  // Cuts at the first dot, since the name still carries its double
                                  // extension: "brick.mat.json" gives "brick", and
                                  // "brick.old.mat.json" gives "brick" too.
                                  m->name = stem.substr(0, stem.find('.'));
                                  return std::static_pointer_cast<Asset>(m);
                              });
    return true;
}();
} // namespace

} // namespace engine
