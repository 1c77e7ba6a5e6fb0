#pragma once
// Plain UI pieces made at run time for the service overlays (ads, toasts, the consent and exit dialogs):
// a top canvas in screen pixels, panels, labels and buttons.
#include "engine/Engine.h"

#include <functional>
#include <string>

namespace OverlayWidgets {

/// A root canvas drawn over every scene canvas; its units are screen pixels.
engine::GameObject* makeCanvas(const std::string& name, int sortingOrder);

/// A rectangle with a plain colour. Anchors are fractions of the parent, (0, 0) its top-left corner; with
/// equal anchors `size` is the rectangle's size, otherwise it is added to the stretched size.
engine::GameObject* makePanel(engine::GameObject* parent, const std::string& name, engine::Vec2 anchorMin,
                              engine::Vec2 anchorMax, engine::Vec2 position, engine::Vec2 size,
                              engine::Color color);
/// A panel over the whole parent.
engine::GameObject* makeFullPanel(engine::GameObject* parent, const std::string& name, engine::Color color);
/// Centred text filling the parent's rectangle; it lets pointer presses through.
engine::GameObject* makeLabel(engine::GameObject* parent, const std::string& name, const std::string& text,
                              int fontSize);
/// A labelled button at the given place under the parent (anchors pinned at `anchor`). On an inner anchor
/// the button is centred there; on an edge or corner its own edge or corner sits there and `position`
/// moves it inwards.
engine::GameObject* makeButton(engine::GameObject* parent, const std::string& name, const std::string& label,
                               engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                               std::function<void()> onClick);

/// The text of an overlay's label child, for updates.
void setLabel(engine::GameObject* labelOwner, const std::string& text);

} // namespace OverlayWidgets
