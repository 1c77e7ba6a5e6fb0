#include "kit/BuilderResources.h"

namespace Ardent::RailKit::BuilderResources {

void ensureRoot() {
    // Tests may clear the extra roots between cases, so this is checked on every use; adding a
    // root that is already there changes nothing.
    engine::Resources::addRoot(engine::assetPath("resources/BuilderUI"));
}

engine::GameObject* loadTemplateIfPresent(const std::string& path) {
    ensureRoot();
    if (engine::Resources::resolve(path, {".json"}).empty()) return nullptr;
    return engine::Resources::loadTemplate(path);
}

engine::GameObject* loadTemplate(const std::string& path) {
    ensureRoot();
    return engine::Resources::loadTemplate(path);
}

} // namespace Ardent::RailKit::BuilderResources
