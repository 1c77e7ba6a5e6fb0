#pragma once
// Template members of GameObject.
#include "engine/core/TypeRegistry.h"

namespace engine {

template <typename F> void GameObject::visit(F&& f, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy_) return;
    f(this);
    for (GameObject* c : transform_.children_) c->visit(f, includeInactive);
}

template <typename T> T* GameObject::addComponent() {
    return static_cast<T*>(addComponent(registerComponent<T>()));
}

template <typename T> T* GameObject::getComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <typename T> std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <typename T> T* GameObject::getComponentInChildren(bool includeInactive) const {
    std::vector<Component*> all;
    forEachComponent(all, true, includeInactive);
    for (Component* c : all)
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

template <typename T> std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<Component*> all;
    forEachComponent(all, true, includeInactive);
    std::vector<T*> out;
    for (Component* c : all)
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

template <typename T> T* GameObject::getComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent())
        if (T* t = g->getComponent<T>()) return t;
    return nullptr;
}

namespace detail {
void forEachActiveObject(const std::function<void(GameObject*)>& f);
}

template <typename T> T* GameObject::findObjectOfType() {
    T* found = nullptr;
    detail::forEachActiveObject([&](GameObject* g) {
        if (!found) found = g->getComponent<T>();
    });
    return found;
}

template <typename T> std::vector<T*> GameObject::findObjectsOfType() {
    std::vector<T*> out;
    detail::forEachActiveObject([&](GameObject* g) {
        for (T* t : g->getComponents<T>()) out.push_back(t);
    });
    return out;
}

} // namespace engine
