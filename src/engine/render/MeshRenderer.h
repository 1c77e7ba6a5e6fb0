#pragma once
// Draws a mesh (a primitive or a data mesh) at its object with a material.
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <optional>
#include <vector>

namespace engine {

class MeshRenderer : public Component {
  public:
    /// @brief "mesh": box, cylinder, sphere, plane, quad, or data (draws "meshData").
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    std::shared_ptr<Mesh> meshData;
    /// @brief Shared with every renderer that uses the same material asset.
    std::shared_ptr<Material> material;
    /// @brief This renderer's own colour, drawn instead of the material's; null: the material's colour.
    std::optional<Color> color;

    /// @brief The geometry drawn (nullptr when there is none).
    std::shared_ptr<const Mesh> currentMesh() const;
    /// @brief The colour drawn: the override, else the material's colour, else white.
    Color effectiveColor() const { return color ? *color : material ? material->color : Color{}; }
    /// @brief Overrides the colour for this renderer only (the shared material stays as it is).
    void setColor(Color c) { color = c; }
    void clearColor() { color.reset(); }

    /// @brief Enabled renderers on active objects, in the order they were enabled.
    static std::vector<MeshRenderer*> all();

    void OnEnable() override;
    void OnDisable() override;
    static void declare(TypeBuilder<MeshRenderer>& t);
};

} // namespace engine
