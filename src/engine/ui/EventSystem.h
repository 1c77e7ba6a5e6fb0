#pragma once
// Pointer events: how a press, a release and pointer moves reach UI elements and world objects.
//
// Each pointer event of the input phase is aimed at the topmost UI element that catches rays at the
// pointer: an Image, RawImage or Text with raycastTarget on, whose rectangle holds the point, that is
// not clipped out by a Mask/RectMask2D ancestor, and whose CanvasGroups (itself and up) all block
// raycasts. Topmost = drawn last: canvases by sortingOrder (overlay canvases above camera canvases),
// then hierarchy order inside a canvas (later siblings and children draw over earlier ones).
// From that element an event bubbles up to the nearest object (itself or an ancestor) with a
// component that handles it; every handling component of that object gets it.
//
//   down       OnPointerDown; the object that handles it becomes pointerPress
//   move       once the pointer is dragThreshold pixels from the press (at once when pointerPress is a
//              slider or scroll bar): OnBeginDrag bubbling from the pressed element; the object that
//              handles it (or, if none does, the first OnDrag) becomes pointerDrag; then OnDrag on
//              each move, to pointerDrag
//   up         OnPointerUp to pointerPress (bubbling from the pressed element if nothing took the
//              down); if no drag began: OnPointerClick bubbling from the lowest common ancestor of the
//              pressed element and the element under the pointer (so press and release must both be
//              on the clicked object); if a drag began: OnDrop bubbling from the element under the
//              pointer, then OnEndDrag to pointerDrag. A drag that ends over no UI element drops on
//              the world object a press there would reach (camera ray, below): OnDrop bubbles from
//              it, and the data of the drop and of the end name it as pointerEnter and
//              pointerCurrentRaycast
//   enter/exit when the element under the pointer changes: OnPointerExit to the objects left and
//              OnPointerEnter to the objects entered (each object of the chain up to the common
//              ancestor that handles it)
//   scroll     OnScroll, bubbling like a click
//
// A press that hits no UI element goes to the world: for each enabled camera from the highest depth
// down whose viewport holds the point, Physics::raycast along camera->screenPointToRay(pointer)
// (layers of its cullingMask); the first hit's object gets OnMouseDown on its enabled components, and
// that object gets OnMouseUp at the release, wherever the pointer is then.
//
// A press also moves the focus: an InputField pressed gets the typed text until Enter or a press
// elsewhere. Events are dispatched between FixedUpdate and Update, over a snapshot; handlers may
// destroy, move or disable objects (a destroyed pointerPress/pointerDrag gets nothing more).
#include "engine/core/Object.h"

#include <vector>

namespace engine {

class Camera;

/// @brief What a pointer handler is told. Objects are valid during the call.
struct PointerEventData {
    /// @brief Screen pixels, origin top-left (the UI's world space too: setPosition(Vec3(position, 0))
    /// puts a UI element's pivot under the pointer).
    Vec2 position{0.0f};
    Vec2 delta{0.0f};
    Vec2 pressPosition{0.0f};
    Vec2 scrollDelta{0.0f};
    /// @brief The object that took the press (the handler found above the pressed element).
    GameObject* pointerPress = nullptr;
    /// @brief The UI element under the pointer (the topmost ray catcher, not bubbled), as last seen;
    /// in OnDrop and OnEndDrag over no UI element, the world object dropped on (nullptr if none).
    GameObject* pointerEnter = nullptr;
    /// @brief The object being dragged (the drag handler found at the press).
    GameObject* pointerDrag = nullptr;
    /// @brief The UI element under the pointer at this event (nullptr over no UI; the world object
    /// dropped on in OnDrop and OnEndDrag, as pointerEnter).
    GameObject* pointerCurrentRaycast = nullptr;
    /// @brief The element hit at the press, before bubbling.
    GameObject* rawPointerPress = nullptr;
    bool dragging = false;
    int clickCount = 0;
};

/// @brief Mixin for components that take pointer events: derive from Component and PointerHandler and
/// override what you need. Only overridden events count as handled (others bubble on up).
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e);
    virtual void OnPointerUp(const PointerEventData& e);
    virtual void OnPointerClick(const PointerEventData& e);
    virtual void OnPointerEnter(const PointerEventData& e);
    virtual void OnPointerExit(const PointerEventData& e);
    virtual void OnBeginDrag(const PointerEventData& e);
    virtual void OnDrag(const PointerEventData& e);
    virtual void OnEndDrag(const PointerEventData& e);
    virtual void OnDrop(const PointerEventData& e);
    virtual void OnScroll(const PointerEventData& e);
    /// @brief False: dragging starts with the first move (sliders, scroll bars).
    virtual bool useDragThreshold() const { return true; }

  protected:
    /// @brief Call from an override that decides not to handle this event after all: it bubbles on.
    static void passEvent();
};

class EventSystem {
  public:
    /// @brief Pixels the pointer must move from the press before a drag begins.
    static float dragThreshold;

    /// @brief The topmost UI element catching rays at a screen point; nullptr if none.
    static GameObject* raycastUI(Vec2 pixel);
    /// @brief Every UI element catching rays at the point, topmost first.
    static std::vector<GameObject*> raycastAllUI(Vec2 pixel);
    /// @brief What a press at the point would reach in the world (no UI considered): the object of the
    /// first collider hit through the cameras, the camera, and the hit distance. nullptr if nothing.
    static GameObject* raycastWorld(Vec2 pixel, Camera** camera = nullptr);
    /// @brief True if the object or an ancestor has an enabled component that takes pointer events.
    static bool reactsToPointer(const GameObject* go);

    /// @brief Lets go of `go` as if the finger were lifted from it (a button released by the game):
    /// OnPointerUp bubbles from `go` to the first object that handles it. A press held on `go` or below
    /// it ends here: a drag begun gets its OnEndDrag, no click follows, and the real release later
    /// delivers nothing more. An inactive object gets nothing.
    /// @return the object that took the release, nullptr if none did
    static GameObject* sendPointerUp(GameObject* go);

    /// @brief Object with the keyboard focus (an InputField being edited), nullptr if none.
    static GameObject* currentSelected();
    static void setSelected(GameObject* go);

    // The pointer's state, as the last input phase left it.
    static bool isPointerOverUI();
    static GameObject* pressedObject();
    static GameObject* draggedObject();
    static GameObject* hoveredObject();
    /// @brief World object that got OnMouseDown and waits for its OnMouseUp.
    static GameObject* worldPressedObject();
    /// @brief Number of pointer events routed since the engine was reset (scripts wait on it).
    static long long dispatchedEvents();

    /// @brief Forgets the pointer state and the focus (done when a scene unloads).
    static void clearState();
};

} // namespace engine
