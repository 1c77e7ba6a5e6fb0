#include "kit/RkDragHandler.h"

#include "engine/ui/UI.h"
#include "kit/NameFields.h"
#include "kit/Names.h"

namespace Ardent::RailKit {
SY_COMPONENT(RkDragHandler);

using engine::GameObject;

engine::Ref<GameObject> RkDragHandler::itemBeingDragged;

namespace {
std::string nameOf(const GameObject* g) {
    return g ? g->name() : std::string();
}
} // namespace

void RkDragHandler::Start() {
    originalParent = gameObject()->parent();
}

std::string RkDragHandler::getValueBetweenChar(char first, char second, const std::string& completeString) {
    return NameFields::valueBetween(first, second, completeString);
}

GameObject* RkDragHandler::dragLayer() {
    auto* rt = getComponent<engine::RectTransform>();
    engine::Canvas* canvas = rt ? rt->canvas() : nullptr;
    return canvas ? canvas->gameObject() : gameObject()->root();
}

void RkDragHandler::letRaysThrough(bool through) {
    if (auto* g = getComponent<engine::CanvasGroup>()) g->blocksRaycasts = !through;
}

void RkDragHandler::OnBeginDrag(const engine::PointerEventData& eventData) {
    GameObject* self = gameObject();
    GameObject* parent = self->parent();
    engine::logf("........ OnBeginDrag......eventData.pointerDrag........ : ", nameOf(eventData.pointerDrag));
    engine::logf("........ OnBeginDrag......eventData.pointerEnter........ : ",
                 nameOf(eventData.pointerEnter));
    engine::logf("........ OnBeginDrag......Parent ........ : ", nameOf(parent));
    if (!NameFields::contains(nameOf(parent), kSlotRotorMark) && renewImage) {
        GameObject* copy = engine::instantiate(self, self->transform().position(),
                                               self->transform().rotation(), originalParent.get());
        copy->setName(kPropImage);
        copy->transform().setLocalScale(engine::Vec3(1.0f));
        if (auto* g = copy->getComponent<engine::CanvasGroup>()) g->blocksRaycasts = true;
    }
    itemBeingDragged = self;
    // Above the palette while it moves, and transparent to rays so the drop sees what lies beneath.
    // The top of its hierarchy may hold the canvas rather than be it (the builder's controller object
    // carries its canvas): the picture goes to the outermost canvas, where it still draws.
    self->transform().setParent(dragLayer(), true);
    letRaysThrough(true);
}

void RkDragHandler::OnDrag(const engine::PointerEventData& eventData) {
    transform().setPosition(engine::Vec3(eventData.position, 0.0f));
}

void RkDragHandler::OnEndDrag(const engine::PointerEventData& eventData) {
    itemBeingDragged = nullptr;
    letRaysThrough(false);
    GameObject* target = eventData.pointerEnter;
    std::string targetName = nameOf(target);
    engine::logf("OnEndDrag--------eventData.pointerEnter.name------>>> : ", targetName,
                 " gameObjectName : ", gameObject()->name());
    if (!target) return; // dropped over nothing: it stays where it was let go
    if (NameFields::contains(targetName, kTrashMark) || NameFields::contains(targetName, kTextMark)) {
        engine::destroy(gameObject());
        return;
    }
    if (!NameFields::contains(targetName, "(")) return;
    auto index = NameFields::cellIndexText(targetName);
    if (!index) return; // "(" without a ")" after it names no cell
    transform().setParent(target, true);
    gameObject()->setName(gameObject()->name() + "(" + *index + ")");
    renewImage = false;
    if (GameObject* gc = GameObject::findWithTag(Names::kGameControllerTag))
        gc->sendMessage(Names::kSetLastPartInserted, *index, false);
}

} // namespace Ardent::RailKit
