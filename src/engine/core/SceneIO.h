#pragma once
// Scene and template files (JSON) and the state dump.
//
// A file is {"objects": [object...]} (a scene may add "name", "environment"); a template file is one
// object. An object:
//   {"name": "...", "tag": "...", "active": true, "layer": 0,
//    "position": [x,y,z], "rotation": [ex,ey,ez] (Euler degrees), "scale": [x,y,z],
//    "components": [{"type": "Button", "enabled": true, "fields": {...}}],
//    "model": "Models/name" (optional: the model's node tree becomes the first children, see Model.h),
//    "children": [object...]}
// or an instance of a template: {"template": "resource/path", "name"?, "active"?, "tag"?, "position"?,
//   "rotation"?, "scale"?, "children"?: extra children}.
// References: {"ref": "path"} where path is a slash path from a root of the same file (for a template,
// "." is its root and "a/b" a descendant); {"asset": "resource/path"} for templates and assets.
// Unknown keys, types and fields are errors: a damaged file must not half-load.
#include "engine/core/Fields.h"

#include <filesystem>
#include <functional>
#include <string>

namespace engine {

class GameObject;
class Scene;

class SceneIO {
  public:
    /// @brief Builds a file's objects into the scene, inactive-safe: nothing is awoken here.
    /// Throws DataError naming the file, the object path and what is wrong.
    static void loadSceneFile(const std::filesystem::path& file, Scene& into);
    /// @brief Reads a template file into a detached object tree (never awoken).
    static std::unique_ptr<GameObject> loadTemplateFile(const std::filesystem::path& file,
                                                        const std::string& resourcePath);
    /// @brief Builds objects from an in-memory document (tests).
    static void loadSceneJson(const Json& doc, const std::string& label, Scene& into);

    /// @brief The whole state: scene, time, objects with their declared fields (and each component's
    /// run-time "state" where its type declares one), the scene-wide "environment", store and files.
    static Json dump();
    /// @brief Adds to the dump's "environment" object (sky, lights, graphics settings, master volume...).
    static void addEnvironmentDump(std::function<void(Json&)> f);
    static Json dumpObject(const GameObject* go);
    /// @brief Reference text of an object for dumps: its path, or "template:<path>".
    static std::string refPath(const GameObject* go);
};

} // namespace engine
