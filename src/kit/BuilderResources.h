#pragma once
// The builder's own resources (list items, the tap sound, its pictures) live in
// assets/resources/BuilderUI, which is searched like the main resource folder so that they are
// found by their bare names ("tap", "CreatedAssetsItemNodata").
#include "engine/Engine.h"

#include <string>

namespace Ardent::RailKit::BuilderResources {

/// Makes sure the builder's resource folder is searched.
void ensureRoot();
/// The template at a resource path, or nullptr without a log line when there is none.
engine::GameObject* loadTemplateIfPresent(const std::string& path);
/// The template at a resource path (logs when missing).
engine::GameObject* loadTemplate(const std::string& path);

} // namespace Ardent::RailKit::BuilderResources
