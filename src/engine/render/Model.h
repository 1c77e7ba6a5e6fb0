#pragma once
// Models: a glTF 2.0 binary (".glb") read into the engine's own meshes, materials and animation clips.
//
// Resource paths "Models/<name>" find "<name>.glb" under assets/models (and under assets/resources/Models
// or a test root). A scene or template object takes a model with {"model": "Models/<name>"}: the model's
// node tree is built as that object's children (before its own children), one object per node, named as
// in the file, each with a MeshRenderer for its mesh; a node whose mesh has several parts gets one child
// "<node>_part<i>" per further part. A missing or damaged file is logged with its name and shows as a
// magenta placeholder box named "missingModel" instead.
//
// The file's right-handed space (front +z, up +y) becomes the engine's by mirroring x; faces keep
// their front side. Node animations become clips whose tracks name the nodes by their slash path from
// the model's object, so an Animation or Animator on that object plays them. A clip file or an animator
// state takes one with "from": "Models/<name>#<animation>".
#include "engine/anim/AnimationClip.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Model : public Asset {
  public:
    struct Part {
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
    };
    struct Node {
        std::string name;
        int parent = -1;
        std::vector<int> children;
        Vec3 position{0.0f};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1.0f};
        std::vector<Part> parts;
        std::string path; ///< slash path from the model's object ("Body/doorL")
    };

    std::vector<Node> nodes;
    std::vector<int> roots;
    /// @brief Clips by the file's animation names.
    std::map<std::string, std::shared_ptr<AnimationClip>> clips;

    /// @brief Builds a model from .glb bytes; throws DataError naming `label` and the fault. Pictures
    /// are decoded only with `decodePictures` (a headless run draws nothing and skips that work).
    static std::shared_ptr<Model> fromGlb(const std::vector<uint8_t>& bytes, const std::string& label,
                                          bool decodePictures);
    /// @brief The model at a resource path ("Models/loco"), or nullptr with a log line naming the file.
    static std::shared_ptr<Model> load(const std::string& path);
    /// @brief A clip by "Models/<name>#<animation>"; nullptr (and a log line) if either is missing.
    static std::shared_ptr<AnimationClip> clipByPath(const std::string& pathAndName);

    /// @brief Smallest box around every part's vertices, in the model object's space: min and max.
    std::pair<Vec3, Vec3> bounds() const;
    /// @brief World-space matrix of a node relative to the model's object.
    glm::mat4 nodeMatrix(int node) const;
};

} // namespace engine
