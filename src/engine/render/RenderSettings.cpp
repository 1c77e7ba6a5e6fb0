/*
 * Holds the scene-wide sky material and ambient colour in one shared state and swaps them as
 * scenes come and go. An engine system, registered during static initialisation, resets that state
 * when a scene unloads, applies the scene's environment JSON when one loads, and steps the
 * particle systems in late update. Applying begins from the defaults, parses into local variables
 * and stores them at the end, so a failed parse leaves the defaults in place. A dump callback
 * reports the same state together with the main light and the quality settings.
 */
#include "engine/render/RenderSettings.h"

#include "engine/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneIO.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screen.h"

#include <set>

namespace engine {
namespace {

const Color kDefaultAmbient{0.21f, 0.23f, 0.26f, 1};

struct State {
    std::shared_ptr<Material> skybox;
    Color ambient = kDefaultAmbient;
};
// A function-local static, so the state exists on first use even if another static initialiser
// gets here first.
State& state() {
    static State s;
    return s;
}

// applyEnvironment renames and recolours the result, so this has to give a new material on each
// call, not a shared one.
std::shared_ptr<Material> defaultSky() {
    return Material::create("Default-Skybox", Color{}, MaterialShader::Skybox);
}

// Context for parsing the environment's colours. References to objects or templates throw, which
// makes applyEnvironment fall back to the defaults; assets go through Resources.
class NoRefs : public LoadContext {
  public:
    void deferObject(const std::string&, std::function<void(GameObject*)>) override {
        throw DataError("the environment cannot refer to objects");
    }
    GameObject* loadTemplate(const std::string&) override {
        throw DataError("the environment cannot refer to templates");
    }
    std::shared_ptr<Asset> loadAsset(const std::string& path, const std::type_info& type) override {
        return Resources::loadAsset(path, type);
    }
};

// Reads the sky and ambient light of a scene and advances particles: the rendering model's part of the frame.
class RenderSystem : public EngineSystem {
  public:
    void onLateUpdate(float dt) override {
        // Iterates over a local copy, so a system that is enabled or disabled during simulate()
        // does not upset the loop.
        auto list = ParticleSystem::all();
        for (ParticleSystem* p : list)
            if (p->isActiveAndEnabled()) Engine::get().guard(p, "simulate", [&] { p->simulate(dt); });
    }
    void onSceneUnloaded() override { RenderSettings::reset(); }
    void onSceneLoaded(Scene& s) override { RenderSettings::applyEnvironment(s.environment); }
};

// The constant exists for its initialiser, which registers the system before main() does its work.
[[maybe_unused]] const bool kSystem = [] {
    static auto* system = new RenderSystem();
    Engine::get().addSystem(system);
    return true;
}();

Json rgba(Color c) {
    return Json::array({c.r, c.g, c.b, c.a});
}

// What the player sees of the scene as a whole, for the state dump.
[[maybe_unused]] const bool kEnvironmentDump = [] {
    SceneIO::addEnvironmentDump([](Json& env) {
        // skybox() fills in the default when no sky is set, so the lines below use the pointer
        // without a null check.
        std::shared_ptr<Material> sky = RenderSettings::skybox();
        env["sky"] = Json{{"material", assetName(sky.get())},
                          {"top", rgba(sky->skyTop)},
                          {"bottom", rgba(sky->skyBottom)},
                          {"texture", assetName(sky->texture.get())}};
        env["ambient"] = rgba(RenderSettings::ambientLight());
        // Stays JSON null when the scene has no main light, so the "mainLight" key is written
        // either way.
        Json main = nullptr;
        if (const Light* l = Light::mainLight())
            main = Json{{"path", SceneIO::refPath(l->gameObject())},
                        {"intensity", l->intensity},
                        {"color", rgba(l->color)}};
        env["mainLight"] = std::move(main);
        env["qualityLevel"] = QualitySettings::level();
        env["antiAliasing"] = QualitySettings::antiAliasing();
        env["vSyncCount"] = QualitySettings::vSyncCount();
    });
    return true;
}();

} // namespace

std::shared_ptr<Material> RenderSettings::skybox() {
    // Setting a null sky therefore means the default one. It is stored once built, so later calls
    // return the same material and changes made to it persist.
    if (!state().skybox) state().skybox = defaultSky();
    return state().skybox;
}
void RenderSettings::setSkybox(std::shared_ptr<Material> m) {
    state().skybox = std::move(m);
}
Color RenderSettings::ambientLight() {
    return state().ambient;
}
void RenderSettings::setAmbientLight(Color c) {
    state().ambient = c;
}

void RenderSettings::reset() {
    state().skybox = defaultSky();
    state().ambient = kDefaultAmbient;
}

bool RenderSettings::applyEnvironment(const Json& env) {
    reset();
    // Null or {} means that no environment was given and counts as success. Other values that are
    // not objects, such as [] or 5, reach the throw below and return false.
    if (env.is_null() || (env.is_object() && env.empty())) return true;
    NoRefs ctx;
    try {
        if (!env.is_object()) throw DataError("must be an object");
        std::shared_ptr<Material> sky;
        Color ambient = kDefaultAmbient;
        if (env.contains("sky")) {
            const Json& s = env["sky"];
            if (!s.is_object()) throw DataError("\"sky\" must be an object");
            if (s.contains("material")) {
                // The size test keeps the two forms apart: {"material": "a", "top": "#fff"} has
                // two keys and is rejected.
                if (s.size() != 1 || !s["material"].is_string())
                    throw DataError("\"sky\" takes either \"material\" or \"top\" and \"bottom\"");
                std::string path = s["material"].get<std::string>();
                sky = Resources::load<Material>(path);
                if (!sky) throw DataError("sky material '" + path + "' not found");
            } else {
                // A misspelt key such as "botom" rejects the whole environment, so the mistake
                // shows up in the log.
                static const std::set<std::string> keys = {"top", "bottom"};
                for (auto it = s.begin(); it != s.end(); ++it)
                    if (!keys.count(it.key())) throw DataError("unknown key \"" + it.key() + "\" in \"sky\"");
                // Starting from the default sky lets a missing "top" or "bottom" keep its default
                // colour.
                sky = defaultSky();
                sky->name = "Scene-Skybox";
                if (s.contains("top")) FieldTraits<Color>::fromJson(sky->skyTop, s["top"], ctx);
                if (s.contains("bottom")) FieldTraits<Color>::fromJson(sky->skyBottom, s["bottom"], ctx);
            }
        }
        if (env.contains("ambient")) FieldTraits<Color>::fromJson(ambient, env["ambient"], ctx);
        // Nothing is stored until all values have parsed. A null sky here means there was no "sky"
        // key, and the default set by reset() stays.
        if (sky) state().skybox = sky;
        state().ambient = ambient;
        return true;
    } catch (const std::exception& e) {
        logf("Scene environment: ", e.what(), "; the default sky and light are used");
        reset();
        return false;
    }
}

} // namespace engine
