#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/Math.h"

namespace engine {

enum class Key { Space, Escape, Return, F11, Left, Right, Up, Down, Count };

// Pointer and keys as the game reads them in a frame. Backends and the automation interface feed it;
// "pressed this frame" edges last from BeginFrame to the next BeginFrame.
class Input {
  public:
    static constexpr int kButtons = 3;

    bool GetMouseButtonDown(int button = 0) const { return Valid(button) && down_[button]; }
    bool GetMouseButton(int button = 0) const { return Valid(button) && (held_[button] || down_[button]); }
    bool GetMouseButtonUp(int button = 0) const { return Valid(button) && up_[button]; }
    // Logical screen coordinates, origin at the top left.
    Vector2 mousePosition() const { return pointer_; }
    bool GetKeyDown(Key key) const { return keyDown_[Index(key)]; }
    bool GetKey(Key key) const { return keyHeld_[Index(key)] || keyDown_[Index(key)]; }
    bool GetKeyUp(Key key) const { return keyUp_[Index(key)]; }

    // Whether the pointer is over a UI element; the UI toolkit installs the ray cast.
    bool IsPointerOverUi() const { return overUi_ ? overUi_(pointer_) : false; }
    bool IsOverUi(Vector2 logicalPoint) const { return overUi_ ? overUi_(logicalPoint) : false; }
    void SetPointerOverUiHook(std::function<bool(Vector2)> hook) { overUi_ = std::move(hook); }

    void BeginFrame() {
        down_.fill(false);
        up_.fill(false);
        keyDown_.fill(false);
        keyUp_.fill(false);
        if (queuedTap_) {
            PointerDown(*queuedTap_);
            PointerUp(*queuedTap_);
            queuedTap_.reset();
        }
    }
    // A touch (press and release) that the next frame sees, for players of our own such as the autopilot.
    void QueueTap(Vector2 p) { queuedTap_ = p; }
    void PointerMoved(Vector2 p) { pointer_ = p; }
    void PointerDown(Vector2 p, int button = 0) {
        pointer_ = p;
        if (!Valid(button)) return;
        down_[button] = true;
        held_[button] = true;
    }
    void PointerUp(Vector2 p, int button = 0) {
        pointer_ = p;
        if (!Valid(button)) return;
        up_[button] = true;
        held_[button] = false;
    }
    void KeyPressed(Key key) {
        keyDown_[Index(key)] = true;
        keyHeld_[Index(key)] = true;
    }
    // Takes a key away from the rest of the frame: a screen above the game answered it.
    void ConsumeKey(Key key) {
        keyDown_[Index(key)] = false;
        keyHeld_[Index(key)] = false;
    }
    void KeyReleased(Key key) {
        keyUp_[Index(key)] = true;
        keyHeld_[Index(key)] = false;
    }

    // "space", "back" (the device back key, which is Escape on a desktop), "escape".
    static std::optional<Key> KeyFromName(std::string_view name) {
        if (name == "space") return Key::Space;
        if (name == "back" || name == "escape") return Key::Escape;
        if (name == "return" || name == "enter") return Key::Return;
        if (name == "f11") return Key::F11;
        return std::nullopt;
    }
    // The name KeyFromName reads back as the key.
    static const char* NameOf(Key key) {
        switch (key) {
            case Key::Space:
                return "space";
            case Key::Escape:
                return "escape";
            case Key::Return:
                return "enter";
            case Key::F11:
                return "f11";
            default:
                return "";
        }
    }

  private:
    static bool Valid(int button) { return button >= 0 && button < kButtons; }
    static size_t Index(Key key) { return static_cast<size_t>(key); }
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);

    Vector2 pointer_;
    std::array<bool, kButtons> down_{}, held_{}, up_{};
    std::array<bool, kKeys> keyDown_{}, keyHeld_{}, keyUp_{};
    std::function<bool(Vector2)> overUi_;
    std::optional<Vector2> queuedTap_;
};

}  // namespace engine
