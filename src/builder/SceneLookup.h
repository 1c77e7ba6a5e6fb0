#pragma once
// Finding the builder scene's objects by name, dialogs that wait hidden included.
#include "engine/Engine.h"
#include "engine/ui/UI.h"

#include <string>

namespace Ardent::RailKit::SceneLookup {

/// @brief The first object of that name in the scene, inactive ones included (dialogs wait hidden).
inline engine::GameObject* findIncludingInactive(const std::string& name) {
    engine::GameObject* found = nullptr;
    engine::Engine::get().forEachRoot([&](engine::GameObject* root) {
        if (found) return;
        root->visit([&](engine::GameObject* g) {
            if (!found && g->name() == name) found = g;
        });
    });
    return found;
}

/// @brief The text of an object, or nullptr.
inline engine::Text* textOf(engine::GameObject* go) {
    return go ? go->getComponent<engine::Text>() : nullptr;
}

/// @brief The first object of that name below root (at any depth).
inline engine::GameObject* descendant(engine::GameObject* root, const std::string& name) {
    engine::GameObject* found = nullptr;
    root->visit([&](engine::GameObject* g) {
        if (!found && g != root && g->name() == name) found = g;
    });
    return found;
}

} // namespace Ardent::RailKit::SceneLookup
