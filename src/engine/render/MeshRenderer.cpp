/*
 * Exposes the renderer's fields and a snapshot of its state to the component system, and picks the
 * geometry to draw. Enabling and disabling keep a shared list of raw pointers in step, and all()
 * reads from it.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/HierarchyOrder.h"

namespace engine {
namespace {
// The list is never deleted, so a component disabled while the program exits still finds it.
detail::EnabledList<MeshRenderer>& renderers() {
    static auto* list = new detail::EnabledList<MeshRenderer>();
    return *list;
}
} // namespace

SY_COMPONENT(MeshRenderer);

void MeshRenderer::declare(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh)
        .field("meshData", &MeshRenderer::meshData)
        .field("material", &MeshRenderer::material)
        .field("color", &MeshRenderer::color);
    t.state([](const MeshRenderer& r) {
        auto rgba = [](Color c) { return Json::array({c.r, c.g, c.b, c.a}); };
        Json material = nullptr;
        if (const Material* m = r.material.get())
            material = Json{{"name", assetName(m)},
                            {"shader", EnumNames<MaterialShader>::names[static_cast<size_t>(m->shader)]},
                            {"color", rgba(m->color)},
                            {"texture", assetName(m->texture.get())}};
        // drawnColor is reported apart from the material's colour because an override can make
        // them differ.
        return Json{{"material", std::move(material)}, {"drawnColor", rgba(r.effectiveColor())}};
    });
}

std::shared_ptr<const Mesh> MeshRenderer::currentMesh() const {
    // None with meshData set still draws the data, but any primitive, including the default box,
    // wins over it.
    if (mesh == PrimitiveMesh::Data || (mesh == PrimitiveMesh::None && meshData)) return meshData;
    return Mesh::primitive(mesh);
}

void MeshRenderer::OnEnable() {
    renderers().add(this);
}
void MeshRenderer::OnDisable() {
    renderers().remove(this);
}
std::vector<MeshRenderer*> MeshRenderer::all() {
    return renderers().items();
}

} // namespace engine
