#pragma once
// Template members of GameObject.
#include "engine/core/TypeRegistry.h"

#include <type_traits>

namespace engine {

namespace detail {
template <typename T> bool isA(const Component* c) {
    return dynamic_cast<const T*>(c) != nullptr;
}
/// The component as a T, once it is known to be one.
template <typename T> T* castTo(Component* c) {
    if constexpr (requires { static_cast<T*>(c); })
        return static_cast<T*>(c);
    else
        return dynamic_cast<T*>(c); // an interface beside Component
}
} // namespace detail

template <typename T> bool GameObject::componentIs(size_t i) const {
    return componentTypes_[i]->is(detail::lookupId<std::remove_cv_t<T>>(), components_[i].get(),
                                  &detail::isA<T>);
}

template <typename F> void GameObject::visit(F&& f, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy_) return;
    f(this);
    for (GameObject* c : transform_.children_)
        c->visit(f, includeInactive);
}

template <typename T> T* GameObject::addComponent() {
    return static_cast<T*>(addComponent(registerComponent<T>()));
}

template <typename T> T* GameObject::getComponent() const {
    for (size_t i = 0; i < components_.size(); ++i)
        if (componentIs<T>(i)) return detail::castTo<T>(components_[i].get());
    return nullptr;
}

template <typename T> std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (size_t i = 0; i < components_.size(); ++i)
        if (componentIs<T>(i)) out.push_back(detail::castTo<T>(components_[i].get()));
    return out;
}

template <typename T, typename F> bool GameObject::eachInChildren(F& f, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    for (size_t i = 0; i < components_.size(); ++i)
        if (componentIs<T>(i))
            if (!f(detail::castTo<T>(components_[i].get()))) return false;
    for (const GameObject* k : transform_.children_)
        if (!k->eachInChildren<T>(f, includeInactive)) return false;
    return true;
}

template <typename T> T* GameObject::getComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    auto first = [&found](T* t) {
        found = t;
        return false;
    };
    eachInChildren<T>(first, includeInactive);
    return found;
}

template <typename T> std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto add = [&out](T* t) {
        out.push_back(t);
        return true;
    };
    eachInChildren<T>(add, includeInactive);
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
        for (T* t : g->getComponents<T>())
            out.push_back(t);
    });
    return out;
}

} // namespace engine
