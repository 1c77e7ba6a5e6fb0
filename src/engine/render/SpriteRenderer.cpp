/*
 * Declares the sprite component's fields for scene files and keeps the list of enabled renderers.
 * OnEnable adds the component to the list and OnDisable takes it out again, which is what all()
 * relies on.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/HierarchyOrder.h"

namespace engine {
namespace {
detail::EnabledList<SpriteRenderer>& renderers() {
    // Allocated and not deleted, so a renderer disabled during static destruction still finds the
    // list.
    static auto* list = new detail::EnabledList<SpriteRenderer>();
    return *list;
}
} // namespace

SY_COMPONENT(SpriteRenderer);

void SpriteRenderer::declare(TypeBuilder<SpriteRenderer>& t) {
    t.field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .field("sortingOrder", &SpriteRenderer::sortingOrder);
    // Without a sprite both keys are still written, with "sprite" as null.
    t.state([](const SpriteRenderer& r) {
        const Sprite* sp = r.sprite.get();
        return Json{{"sprite", sp ? Json(sp->name) : Json(nullptr)},
                    {"texture", assetName(sp ? sp->texture.get() : nullptr)}};
    });
}

void SpriteRenderer::OnEnable() {
    renderers().add(this);
}
void SpriteRenderer::OnDisable() {
    renderers().remove(this);
}
std::vector<SpriteRenderer*> SpriteRenderer::all() {
    return renderers().items();
}

} // namespace engine
