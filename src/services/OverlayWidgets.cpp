/*
 * Builds the UI objects that the service overlays are assembled from. A caller starts with a
 * canvas, then nests panels, labels and buttons by passing a returned object as the next parent.
 * One helper sets the rectangle of everything below the canvas, and nothing is remembered here
 * between calls.
 */
#include "services/OverlayWidgets.h"

#include "engine/ui/UI.h"

namespace OverlayWidgets {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {
engine::RectTransform* place(GameObject* go, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
    auto* rt = go->getComponent<engine::RectTransform>();
    if (!rt) rt = go->addComponent<engine::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    // With equal anchors the pivot is the anchor point itself: a panel anchored at {0.5, 0} with
    // position {0, 40} has its top edge 40 below the parent's top. A stretched rectangle is placed
    // by its centre.
    rt->pivot = anchorMin == anchorMax ? anchorMin : Vec2(0.5f, 0.5f);
    rt->sizeDelta = size;
    rt->setAnchoredPosition(position);
    return rt;
}
} // namespace

GameObject* makeCanvas(const std::string& name, int sortingOrder) {
    GameObject* go = GameObject::create(name);
    auto* canvas = go->addComponent<engine::Canvas>();
    canvas->renderMode = engine::CanvasRenderMode::ScreenSpaceOverlay;
    // Laid out for the 1920 x 1080 reference like the game's own screens, so overlays keep their look in any
    // window.
    canvas->uiScaleMode = engine::CanvasScaleMode::ScaleWithScreenSize;
    // Higher orders draw on top: the data folder notice at 30000 covers the consent dialog at
    // 20000.
    canvas->sortingOrder = sortingOrder;
    return go;
}

GameObject* makePanel(GameObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                      Vec2 position, Vec2 size, Color color) {
    GameObject* go = GameObject::create(name, parent);
    place(go, anchorMin, anchorMax, position, size);
    go->addComponent<engine::Image>()->color = color;
    return go;
}

GameObject* makeFullPanel(GameObject* parent, const std::string& name, Color color) {
    return makePanel(parent, name, {0, 0}, {1, 1}, {0, 0}, {0, 0}, color);
}

GameObject* makeLabel(GameObject* parent, const std::string& name, const std::string& text, int fontSize) {
    GameObject* go = GameObject::create(name, parent);
    place(go, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* t = go->addComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->color = Color{1, 1, 1, 1};
    t->raycastTarget = false;
    return go;
}

GameObject* makeButton(GameObject* parent, const std::string& name, const std::string& label, Vec2 anchor,
                       Vec2 position, Vec2 size, std::function<void()> onClick) {
    GameObject* go = makePanel(parent, name, anchor, anchor, position, size, Color{0.2f, 0.3f, 0.42f, 1});
    // Centred on an inner anchor, so two buttons anchored side by side do not overlap; on an edge it keeps
    // its own edge there, so a corner button stays whole on the screen.
    auto pivotFor = [](float a) { return a <= 0.0f || a >= 1.0f ? a : 0.5f; };
    // Anchors 0.3 and 0.7 in an 1100-wide parent lie at 330 and 770. Two 360-wide buttons centred
    // there span 150 to 510 and 590 to 950; with the pivot left at the anchor they would span 222
    // to 582 and 518 to 878.
    go->getComponent<engine::RectTransform>()->pivot = Vec2(pivotFor(anchor.x), pivotFor(anchor.y));
    // place() applied the position under the old pivot, so it is applied again.
    go->getComponent<engine::RectTransform>()->setAnchoredPosition(position);
    auto* b = go->addComponent<engine::Button>();
    b->addClickListener(std::move(onClick));
    makeLabel(go, "Text", label, 30);
    return go;
}

void setLabel(GameObject* labelOwner, const std::string& text) {
    if (!labelOwner) return;
    // An owner with no Text is left alone, like a null one.
    if (auto* t = labelOwner->getComponentInChildren<engine::Text>(true)) t->text = text;
}

} // namespace OverlayWidgets
