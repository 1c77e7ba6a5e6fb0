/*
 * Turns queued input into events on UI elements and world objects, and remembers one pointer's
 * state between them. Each frame the queue is worked off in order; a pointer event is tested
 * against Canvas::drawList, updates the hover chain and then goes to pointerDown, pointerMove or
 * pointerUp. These send events through execute, to one object, or executeHierarchy, which climbs
 * the parents until a component handles it. Where no element is hit, presses and drops go to
 * colliders seen by the cameras.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

namespace engine {

// ---------------------------------------------------------------- handlers

namespace {
// Set by the base class's (empty) handlers: the component did not override that event.
thread_local bool g_unhandled = false;
} // namespace

// Reached when a component does not override the event or an override calls the base. The flag
// tells execute that this component did not handle it.
void PointerHandler::OnPointerDown(const PointerEventData&) {
    g_unhandled = true;
}
void PointerHandler::OnPointerUp(const PointerEventData&) {
    g_unhandled = true;
}
void PointerHandler::OnPointerClick(const PointerEventData&) {
    g_unhandled = true;
}
void PointerHandler::OnPointerEnter(const PointerEventData&) {
    g_unhandled = true;
}
void PointerHandler::OnPointerExit(const PointerEventData&) {
    g_unhandled = true;
}
void PointerHandler::OnBeginDrag(const PointerEventData&) {
    g_unhandled = true;
}
void PointerHandler::OnDrag(const PointerEventData&) {
    g_unhandled = true;
}
void PointerHandler::OnEndDrag(const PointerEventData&) {
    g_unhandled = true;
}
void PointerHandler::OnDrop(const PointerEventData&) {
    g_unhandled = true;
}
void PointerHandler::OnScroll(const PointerEventData&) {
    g_unhandled = true;
}
// Called inside an override, this makes execute treat the event as not handled by that component,
// so it can bubble on.
void PointerHandler::passEvent() {
    g_unhandled = true;
}

float EventSystem::dragThreshold = 10.0f;

namespace {

enum class Ev { Down, Up, Click, Enter, Exit, BeginDrag, Drag, EndDrag, Drop, Scroll };

const char* evName(Ev e) {
    switch (e) {
    case Ev::Down:
        return "OnPointerDown";
    case Ev::Up:
        return "OnPointerUp";
    case Ev::Click:
        return "OnPointerClick";
    case Ev::Enter:
        return "OnPointerEnter";
    case Ev::Exit:
        return "OnPointerExit";
    case Ev::BeginDrag:
        return "OnBeginDrag";
    case Ev::Drag:
        return "OnDrag";
    case Ev::EndDrag:
        return "OnEndDrag";
    case Ev::Drop:
        return "OnDrop";
    case Ev::Scroll:
        return "OnScroll";
    }
    return "?";
}

void call(PointerHandler* h, Ev e, const PointerEventData& d) {
    switch (e) {
    case Ev::Down:
        h->OnPointerDown(d);
        break;
    case Ev::Up:
        h->OnPointerUp(d);
        break;
    case Ev::Click:
        h->OnPointerClick(d);
        break;
    case Ev::Enter:
        h->OnPointerEnter(d);
        break;
    case Ev::Exit:
        h->OnPointerExit(d);
        break;
    case Ev::BeginDrag:
        h->OnBeginDrag(d);
        break;
    case Ev::Drag:
        h->OnDrag(d);
        break;
    case Ev::EndDrag:
        h->OnEndDrag(d);
        break;
    case Ev::Drop:
        h->OnDrop(d);
        break;
    case Ev::Scroll:
        h->OnScroll(d);
        break;
    }
}

// Gives the event to every enabled handler component of the object; true if one of them overrides it.
bool execute(GameObject* go, Ev e, const PointerEventData& d) {
    if (!go || !go->activeInHierarchy()) return false;
    // Collected as Refs first, because a handler may add, remove or destroy components while the
    // loop below runs.
    std::vector<Ref<Component>> comps;
    for (size_t i = 0; i < go->components().size(); ++i)
        if (go->componentIs<PointerHandler>(i)) comps.emplace_back(go->components()[i].get());
    bool handled = false;
    // A component that handles the event does not keep it from the others on the same object; it
    // only stops the bubbling.
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        auto* h = dynamic_cast<PointerHandler*>(c);
        // A handler may send events itself and re-enter this function. Saving and restoring the
        // flag keeps the inner call from changing the outer call's answer.
        bool outer = g_unhandled;
        g_unhandled = false;
        Engine::get().guard(c, evName(e), [&] { call(h, e, d); });
        if (!g_unhandled) handled = true;
        g_unhandled = outer;
    }
    return handled;
}

// The event bubbles from the element up to the first object that handles it; that object is returned.
GameObject* executeHierarchy(GameObject* start, Ev e, const PointerEventData& d) {
    // The path is fixed before the first handler runs, so reparenting an object in a handler does
    // not change who is asked next.
    std::vector<Ref<GameObject>> chain;
    for (GameObject* g = start; g; g = g->parent())
        chain.emplace_back(g);
    for (auto& r : chain)
        if (GameObject* g = r.get(); g && execute(g, e, d)) return g;
    return nullptr;
}

bool isAncestorOrSelf(const GameObject* a, const GameObject* of) {
    for (const GameObject* g = of; g; g = g->parent())
        if (g == a) return true;
    return false;
}

// Climbs from a to the first object that also contains b. Two icons in one button give the button;
// objects under different roots give null.
GameObject* lowestCommonAncestor(GameObject* a, GameObject* b) {
    for (GameObject* g = a; g; g = g->parent())
        if (isAncestorOrSelf(g, b)) return g;
    return nullptr;
}

// One pointer's state, shared by the functions here. press is the object that took OnPointerDown,
// rawPress the element actually hit, which may be its descendant; worldPress is used when no
// element was hit.
struct PointerState {
    Vec2 position{0.0f};
    bool pressed = false;
    Vec2 pressPosition{0.0f};
    Ref<GameObject> press, rawPress, drag, enter, worldPress, selected;
    std::vector<Ref<GameObject>> hovered; // the entered element and its ancestors, bottom-up
    bool dragging = false;
    bool dragSearched = false;
    long long dispatched = 0;
};
PointerState& ps() {
    static PointerState s;
    return s;
}

PointerEventData makeData(GameObject* hit, Vec2 delta) {
    PointerState& s = ps();
    PointerEventData d;
    d.position = s.position;
    d.delta = delta;
    d.pressPosition = s.pressPosition;
    d.pointerPress = s.press.get();
    d.rawPointerPress = s.rawPress.get();
    d.pointerDrag = s.drag.get();
    d.pointerEnter = s.enter.get();
    d.pointerCurrentRaycast = hit;
    d.dragging = s.dragging;
    d.clickCount = 1;
    return d;
}

void updateHover(GameObject* hit, Vec2 delta) {
    PointerState& s = ps();
    // The second test covers an entered element that was destroyed: both sides are then null, yet
    // its surviving ancestors in the hovered list still need their exit.
    if (hit == s.enter.get() && (hit || s.hovered.empty())) return;
    std::vector<GameObject*> chain;
    for (GameObject* g = hit; g; g = g->parent())
        chain.push_back(g);
    // The lowest object hovered both before and now; it and its ancestors get no event. Going from
    // button A to button B in one panel sends Exit to A and Enter to B, nothing to the panel.
    GameObject* common = nullptr;
    for (GameObject* g : chain) {
        bool wasHovered =
            std::any_of(s.hovered.begin(), s.hovered.end(), [&](auto& r) { return r.get() == g; });
        if (wasHovered) {
            common = g;
            break;
        }
    }
    std::vector<Ref<GameObject>> old = std::move(s.hovered);
    // Stored before any handler runs, so hoveredObject already answers with the new element inside
    // the exit and enter handlers.
    s.enter = hit;
    PointerEventData d = makeData(hit, delta);
    for (auto& r : old) {
        GameObject* g = r.get();
        if (!g) continue;
        if (g == common) break;
        execute(g, Ev::Exit, d);
    }
    for (GameObject* g : chain) {
        if (g == common) break;
        execute(g, Ev::Enter, d);
    }
    for (GameObject* g : chain)
        s.hovered.emplace_back(g);
}

// Each active component of the hit object gets OnMouseDown, with no bubbling and no test for
// handling. The list is copied first because a handler may change it.
GameObject* pressWorld(Vec2 pos) {
    Camera* cam = nullptr;
    GameObject* hit = EventSystem::raycastWorld(pos, &cam);
    if (!hit) return nullptr;
    std::vector<Ref<Component>> comps;
    for (auto& c : hit->components())
        comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.get(); c && c->isActiveAndEnabled())
            Engine::get().guard(c, "OnMouseDown", [c] { c->OnMouseDown(); });
    return hit;
}

void releaseWorld(GameObject* go) {
    if (!go) return;
    std::vector<Ref<Component>> comps;
    for (auto& c : go->components())
        comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.get(); c && c->isActiveAndEnabled())
            Engine::get().guard(c, "OnMouseUp", [c] { c->OnMouseUp(); });
}

bool skipsDragThreshold(GameObject* go) {
    if (!go) return false;
    for (size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (go->componentIs<PointerHandler>(i) && c->isActiveAndEnabled() &&
            !dynamic_cast<PointerHandler*>(c)->useDragThreshold())
            return true;
    }
    return false;
}

void pointerUp(GameObject* hit, Vec2 delta);

void pointerDown(GameObject* hit, Vec2 delta) {
    PointerState& s = ps();
    if (s.pressed) pointerUp(hit, delta); // a press without its release: finish the old one first
    // The press fields are set before events go out, since makeData copies pressPosition and
    // rawPress from them and handlers may query this state.
    s.pressed = true;
    s.pressPosition = s.position;
    s.dragging = false;
    s.dragSearched = false;
    s.press.reset();
    s.drag.reset();
    s.worldPress.reset();
    s.rawPress = hit;
    // A press anywhere but on the focused field ends its edit.
    if (GameObject* sel = s.selected.get(); sel && !(hit && isAncestorOrSelf(sel, hit)))
        EventSystem::setSelected(nullptr);
    if (hit) {
        PointerEventData d = makeData(hit, delta);
        // The event itself carries a null pointerPress, as the taker is known only afterwards. If
        // nobody takes it, pointerUp lets the release bubble from rawPress.
        s.press = executeHierarchy(hit, Ev::Down, d);
    } else {
        s.worldPress = pressWorld(s.position);
    }
}

void pointerMove(GameObject* hit, Vec2 delta) {
    PointerState& s = ps();
    if (!s.pressed) return;
    GameObject* raw = s.rawPress.get();
    if (!s.dragging && !s.dragSearched && raw) {
        float threshold = skipsDragThreshold(s.press.get()) ? 0.0f : EventSystem::dragThreshold;
        float moved = glm::length(s.position - s.pressPosition);
        // moved > 0 matters for a threshold of 0, where an event without motion would start a
        // drag. With 10, a press at (100, 100) and a move to (106, 108) give sqrt(36 + 64) = 10,
        // which is enough.
        if (moved > 0 && moved >= threshold) {
            // Takers are searched for once per press. If there is none, dragging stays false and
            // the release can still be a click.
            s.dragSearched = true;
            PointerEventData d = makeData(hit, delta);
            d.dragging = true;
            // Each object tried is told it is the one dragged, as it will be if it takes the drag.
            GameObject* drag = nullptr;
            std::vector<Ref<GameObject>> chain;
            for (GameObject* g = raw; g; g = g->parent())
                chain.emplace_back(g);
            for (auto& r : chain) {
                GameObject* g = r.get();
                if (!g) continue;
                d.pointerDrag = g;
                if (execute(g, Ev::BeginDrag, d)) {
                    drag = g;
                    break;
                }
            }
            if (drag) {
                s.drag = drag;
                s.dragging = true;
                // Built anew so that it carries the drag state just stored. The move that begins
                // the drag also delivers its first OnDrag.
                execute(drag, Ev::Drag, makeData(hit, delta));
            } else if ((drag = executeHierarchy(raw, Ev::Drag, makeData(hit, delta)))) {
                // Nobody took OnBeginDrag, but taking OnDrag is enough to own the drag. The search
                // has already delivered this move.
                s.drag = drag;
                s.dragging = true;
            }
        }
        return;
    }
    if (s.dragging)
        if (GameObject* drag = s.drag.get()) execute(drag, Ev::Drag, makeData(hit, delta));
}

// A release runs in a fixed order: Up, then either Click or Drop and EndDrag, then the state is
// cleared, and OnMouseUp comes last.
void pointerUp(GameObject* hit, Vec2 delta) {
    PointerState& s = ps();
    if (!s.pressed) return;
    PointerEventData d = makeData(hit, delta);
    GameObject* press = s.press.get();
    GameObject* raw = s.rawPress.get();
    if (press)
        execute(press, Ev::Up, d);
    else if (raw)
        executeHierarchy(raw, Ev::Up, d);
    // A click needs press and release on the UI and no drag. Asking the common ancestor lets a
    // press on a button's label and a release on its icon still click the button.
    if (!s.dragging && raw && hit) {
        if (GameObject* lca = lowestCommonAncestor(raw, hit)) {
            PointerEventData cd = makeData(hit, delta);
            if (!cd.pointerPress) cd.pointerPress = lca;
            executeHierarchy(lca, Ev::Click, cd);
        }
    }
    if (s.dragging) {
        // Over no UI element the drop lands on the world object a press there would reach, so that
        // world objects seen by a camera (grid cells with 2D colliders) are drop targets too.
        Ref<GameObject> target = hit ? hit : EventSystem::raycastWorld(s.position);
        // Built for each event, because the drop handler may destroy the target and the Ref is
        // then read again.
        auto dropData = [&] {
            PointerEventData dd = makeData(hit, delta);
            if (!hit) dd.pointerEnter = dd.pointerCurrentRaycast = target.get();
            return dd;
        };
        // Both events go out before the state is cleared, so the drop target can still ask for
        // draggedObject, and the dragged object hears of the end after the target has acted.
        if (GameObject* t = target.get()) executeHierarchy(t, Ev::Drop, dropData());
        if (GameObject* drag = s.drag.get()) execute(drag, Ev::EndDrag, dropData());
    }
    GameObject* world = s.worldPress.get();
    s.pressed = false;
    s.dragging = false;
    s.press.reset();
    s.rawPress.reset();
    s.drag.reset();
    s.worldPress.reset();
    releaseWorld(world);
}

void routePointer(PointerAction action, Vec2 pos) {
    PointerState& s = ps();
    Vec2 delta = pos - s.position;
    s.position = pos;
    ++s.dispatched;
    // One hit test serves hover and action. Hover goes first, so an element gets OnPointerEnter
    // before OnPointerDown even when the pointer appears on it without a move.
    GameObject* hit = EventSystem::raycastUI(pos);
    updateHover(hit, delta);
    switch (action) {
    case PointerAction::Down:
        pointerDown(hit, delta);
        break;
    case PointerAction::Move:
        pointerMove(hit, delta);
        break;
    case PointerAction::Up:
        pointerUp(hit, delta);
        break;
    }
}

void routeScroll(Vec2 scroll) {
    // The scroll event is given no position here, so the last pointer position decides who gets
    // it.
    GameObject* hit = EventSystem::raycastUI(ps().position);
    if (!hit) return;
    PointerEventData d = makeData(hit, Vec2(0.0f));
    d.scrollDelta = scroll;
    executeHierarchy(hit, Ev::Scroll, d);
}

InputField* focusedField() {
    GameObject* sel = ps().selected.get();
    InputField* f = sel ? sel->getComponent<InputField>() : nullptr;
    return f && f->isFocused() ? f : nullptr;
}

// Takes the input queue each frame and routes it; keeps the UI laid out and tinted.
class UISystem : public EngineSystem {
  public:
    void onInput() override {
        std::vector<InputEvent> events = Input::beginFrame();
        // Input is updated before an event is routed, so handlers that query it find the event
        // applied. The focused field is looked up per event, because an earlier one in the same
        // frame may have ended the edit.
        for (const InputEvent& e : events) {
            switch (e.type) {
            case InputEvent::Type::Key:
                Input::applyKey(e.key, e.down);
                if (e.down)
                    if (InputField* f = focusedField())
                        Engine::get().guard(f, "key", [&] { f->pressKey(e.key); });
                break;
            case InputEvent::Type::Text:
                Input::applyText(e.text);
                if (InputField* f = focusedField())
                    Engine::get().guard(f, "text", [&] { f->typeText(e.text); });
                break;
            case InputEvent::Type::Scroll:
                Input::applyScroll(e.scroll);
                routeScroll(e.scroll);
                break;
            case InputEvent::Type::Pointer:
                Input::applyPointer(e.action, e.position);
                routePointer(e.action, e.position);
                break;
            }
        }
    }
    void onLateUpdate(float) override {
        // Every Transform and anchored position in step for this frame; the draw list itself waits for
        // the renderer or a pointer that needs it.
        Canvas::layoutAll();
        auto all = Selectable::all();
        for (Selectable* s : all)
            s->refreshTint();
    }
    void onSceneUnloaded() override {
        EventSystem::clearState();
        Input::clearState();
    }
};

// Registers the system during static initialisation. The object is not freed, so the pointer
// handed to the engine stays valid.
[[maybe_unused]] const bool kSystem = [] {
    static auto* system = new UISystem();
    Engine::get().addSystem(system);
    return true;
}();

} // namespace

// ---------------------------------------------------------------- queries

std::vector<GameObject*> EventSystem::raycastAllUI(Vec2 pixel) {
    std::vector<GameObject*> out;
    const std::vector<UIDrawItem>& items = Canvas::drawList();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->catchesRays || !it->rect.contains(pixel) || !it->clip.contains(pixel)) continue;
        // The reverse walk gives the topmost first. An object's graphics stand next to each other
        // in the list, so comparing with the last hit is enough to drop duplicates.
        if (!out.empty() && out.back() == it->object) continue;
        out.push_back(it->object);
    }
    return out;
}

GameObject* EventSystem::raycastUI(Vec2 pixel) {
    const std::vector<UIDrawItem>& items = Canvas::drawList();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->catchesRays && it->rect.contains(pixel) && it->clip.contains(pixel)) return it->object;
    return nullptr;
}

GameObject* EventSystem::raycastWorld(Vec2 pixel, Camera** camera) {
    std::vector<Camera*> cams = Camera::allCameras();
    // Cameras are tried from the end of the list and the first hit wins, even if another camera's
    // hit would be nearer.
    for (auto it = cams.rbegin(); it != cams.rend(); ++it) {
        Camera* cam = *it;
        if (!cam->pixelRect().contains(pixel)) continue;
        Ray ray = cam->screenPointToRay(pixel);
        RaycastHit hit;
        // The ray is as long as the view is deep: near 1 and far 101 give 100. A difference of
        // zero or less gives kInfinity.
        float reach = cam->farClipPlane - cam->nearClipPlane;
        if (Physics::raycast(ray.origin, ray.direction, hit, reach > 0 ? reach : Physics::kInfinity,
                             cam->cullingMask)) {
            if (camera) *camera = cam;
            return hit.gameObject();
        }
    }
    if (camera) *camera = nullptr;
    return nullptr;
}

bool EventSystem::reactsToPointer(const GameObject* go) {
    // An active handler component on the object or an ancestor is enough; whether it overrides a
    // given event is not asked.
    for (const GameObject* g = go; g; g = g->parent())
        for (size_t i = 0; i < g->components().size(); ++i)
            if (g->componentIs<PointerHandler>(i) && g->components()[i]->isActiveAndEnabled()) return true;
    return false;
}

GameObject* EventSystem::sendPointerUp(GameObject* go) {
    if (!go || !go->activeInHierarchy()) return nullptr;
    PointerState& s = ps();
    ++s.dispatched;
    GameObject* hit = raycastUI(s.position);
    GameObject* took = executeHierarchy(go, Ev::Up, makeData(hit, Vec2(0.0f)));
    GameObject* raw = s.rawPress.get();
    // If go contains the pressed element, the press ends here without click or drop; a running
    // drag gets only OnEndDrag. The later real release finds nothing pressed, so pointerUp returns
    // at once.
    if (s.pressed && raw && isAncestorOrSelf(go, raw)) {
        Ref<GameObject> drag = s.dragging ? s.drag.get() : nullptr;
        // Taken before the reset, so OnEndDrag still receives the press and drag objects.
        PointerEventData d = makeData(hit, Vec2(0.0f));
        s.pressed = false;
        s.dragging = false;
        s.press.reset();
        s.rawPress.reset();
        s.drag.reset();
        s.worldPress.reset();
        if (GameObject* g = drag.get()) execute(g, Ev::EndDrag, d);
    }
    return took;
}

GameObject* EventSystem::currentSelected() {
    return ps().selected.get();
}

void EventSystem::setSelected(GameObject* go) {
    PointerState& s = ps();
    GameObject* old = s.selected.get();
    if (old == go) return;
    // Stored before focusLost runs, so a nested setSelected for the same object returns at once.
    // The newly selected object is not notified.
    s.selected = go;
    if (old)
        if (InputField* f = old->getComponent<InputField>())
            Engine::get().guard(f, "end edit", [f] { f->focusLost(); });
}

bool EventSystem::isPointerOverUI() {
    return raycastUI(ps().position) != nullptr;
}
GameObject* EventSystem::pressedObject() {
    return ps().press.get();
}
GameObject* EventSystem::draggedObject() {
    return ps().dragging ? ps().drag.get() : nullptr;
}
GameObject* EventSystem::hoveredObject() {
    return ps().enter.get();
}
GameObject* EventSystem::worldPressedObject() {
    return ps().worldPress.get();
}
long long EventSystem::dispatchedEvents() {
    return ps().dispatched;
}

void EventSystem::clearState() {
    // Resets without sending events: no exit, release, end of drag or focusLost. The position is
    // kept so that the next delta is measured from it.
    PointerState fresh;
    fresh.dispatched = ps().dispatched;
    fresh.position = ps().position;
    ps() = std::move(fresh);
}

} // namespace engine
