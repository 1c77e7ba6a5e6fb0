#pragma once
// Keys, the pointer and typed text. The platform (or a script) queues what happened; the engine takes
// the queue in the input phase of the next frame (after FixedUpdate, before Update), in order: key
// states change, typed text goes to the focused InputField, pointer events are routed to the UI or the
// world (see engine/ui/EventSystem.h). Touch and mouse are the same single pointer.
//
// Edges are per frame: getKeyDown / getKeyUp are true during the frame whose input phase saw the key
// go down / up (from Update of that frame to its end; not in the next frame's FixedUpdate).
// The back key of a phone is Escape.
#include "engine/core/Math.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Key {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Escape,
    Enter,
    Backspace,
    Delete,
    Tab,
    Space,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    LeftCtrl,
    RightCtrl,
    LeftShift,
    RightShift,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

enum class PointerAction { Down, Up, Move };

/// @brief One queued input event, in the order it happened.
struct InputEvent {
    enum class Type { Pointer, Key, Text, Scroll };
    Type type = Type::Pointer;
    PointerAction action = PointerAction::Move; // Pointer
    Vec2 position{0.0f};                        // Pointer: screen pixels, origin top-left
    Key key = Key::None;                        // Key
    bool down = false;                          // Key
    std::string text;                           // Text: UTF-8
    Vec2 scroll{0.0f};                          // Scroll: wheel steps, +y away from the user
};

class Input {
  public:
    static bool getKey(Key k);
    static bool getKeyDown(Key k);
    static bool getKeyUp(Key k);
    static bool anyKey();
    static bool anyKeyDown();
    /// @brief Either Ctrl key held.
    static bool ctrl();
    static bool shift();

    /// @brief Where the pointer is: screen pixels, origin top-left.
    static Vec2 mousePosition();
    /// @brief The pointer is pressed (button 0: the left mouse button or a finger; other buttons: false).
    static bool getMouseButton(int button = 0);
    static bool getMouseButtonDown(int button = 0);
    static bool getMouseButtonUp(int button = 0);
    /// @brief Wheel steps of this frame.
    static Vec2 mouseScrollDelta();
    /// @brief Text typed this frame (UTF-8).
    static const std::string& inputString();

    // Queued by the platform and by scripts; taken in the next frame's input phase.
    static void pushPointer(PointerAction action, Vec2 pixel);
    static void pushKey(Key k, bool down);
    static void pushText(std::string utf8);
    static void pushScroll(Vec2 delta);

    /// @brief Key by name, case-insensitive: "A".."Z", "0".."9", "Escape" (also "Back", "Esc"), "Enter"
    /// ("Return"), "Backspace", "Delete", "Tab", "Space", "Left", "Right", "Up", "Down", "Home", "End",
    /// "PageUp", "PageDown", "Ctrl" (= LeftCtrl), "LeftCtrl", "RightCtrl", "Shift", "LeftShift",
    /// "RightShift", "Alt", "LeftAlt", "RightAlt", "F1".."F12". Key::None if unknown.
    static Key keyFromName(std::string_view name);
    static const char* keyName(Key k);

    /// @brief Forgets held keys, this frame's edges and the pointer; queued events stay (the engine does
    /// it when a scene unloads and when it is reset).
    static void clearState();
    /// @brief clearState() and drops the queue too.
    static void reset();

    // For the event system.
    /// @brief Starts a frame's input: clears this frame's edges and text and hands out the queue.
    static std::vector<InputEvent> beginFrame();
    /// @brief Applies a key event to the key state (edges of the current frame).
    static void applyKey(Key k, bool down);
    static void applyPointer(PointerAction action, Vec2 pixel);
    static void applyText(const std::string& utf8);
    static void applyScroll(Vec2 delta);
    /// @brief Events queued and not taken yet.
    static size_t pendingEvents();
    /// @brief Called with each event as it is queued (the session recorder); nullptr: none.
    static void setObserver(std::function<void(const InputEvent&)> observer);
};

} // namespace engine
