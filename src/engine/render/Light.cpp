/*
 * Tracks the enabled lights in one shared list that the enable and disable hooks keep current; the
 * queries for every light and for the sun read from it.
 */
#include "engine/render/Light.h"

#include "engine/render/HierarchyOrder.h"

namespace engine {
namespace {
// Created on first use and never freed, so a light disabled during static destruction still finds
// a valid list.
detail::EnabledList<Light>& lights() {
    static auto* list = new detail::EnabledList<Light>();
    return *list;
}
} // namespace

SY_COMPONENT(Light);

void Light::declare(TypeBuilder<Light>& t) {
    t.field("type", &Light::type)
        .field("intensity", &Light::intensity)
        .field("color", &Light::color)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle);
}

void Light::OnEnable() {
    lights().add(this);
}
void Light::OnDisable() {
    lights().remove(this);
}
std::vector<Light*> Light::all() {
    return lights().items();
}
Light* Light::mainLight() {
    for (Light* l : lights().items())
        if (l->type == LightType::Directional) return l;
    return nullptr;
}

} // namespace engine
