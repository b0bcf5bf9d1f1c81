#pragma once
// An interface button. It sits on an object with a UI element (the picture it is pressed on) and
// calls a named operation, as declared in a behaviour's describe(), on its target object:
//   target     object name or path in the same file; default: the canvas the button is under
//              (or, in a file without a canvas above the button, that file's root object)
//   operation  the operation's name; checked when the file is loaded: a name that no behaviour on
//              the target declares is a data error naming the file, the object and the field
//   trigger    "press" (act when pressed) or "release" (act when released over the button, the default)
//   interactable  false: the button still takes presses but does nothing and is shown dimmed
//   hitSize    the least width and height, in reference pixels, of the area that takes the press,
//              grown evenly around the picture's rectangle (default [0, 0]: the picture's own)
// While held with the pointer over it, the button and its children are shown darker and smaller.
#include <string>

#include "platform/Component.h"
#include "platform/Refs.h"

namespace vel {

class UIButton;

enum class ButtonTrigger { Press, Release };
void readField(const Json& j, ButtonTrigger& out, LoadContext& ctx);

/// A name in a button's binding; reading one from data queues the check of the whole binding.
struct ButtonBindingName {
    UIButton* owner = nullptr;
    std::string value;
};
void readField(const Json& j, ButtonBindingName& out, LoadContext& ctx);

class UIButton final : public Behaviour {
public:
    UIButton() {
        target.owner = this;
        operation.owner = this;
    }

    ButtonBindingName target;
    ButtonBindingName operation;
    ButtonTrigger trigger = ButtonTrigger::Release;
    bool interactable = true;
    Vec2 hitSize;

    static void describe(Describe<UIButton>& d) {
        d.field("target", &UIButton::target);
        d.field("operation", &UIButton::operation);
        d.field("trigger", &UIButton::trigger);
        d.field("interactable", &UIButton::interactable);
        d.field("hitSize", &UIButton::hitSize);
    }

    /// Binds in code: the operation on `targetObject` (nullptr: the canvas the button is under).
    void bind(GameObject* targetObject, std::string operationName);
    /// Runs the bound operation now (when interactable). False when nothing ran.
    bool click();
    /// The object whose behaviour the operation runs on, or nullptr.
    GameObject* targetObject() const;

    /// Held down by the pointer, and whether the pointer is over it now (PointerInput keeps these).
    bool held() const { return held_; }
    bool hovered() const { return hovered_; }
    void setHeld(bool held, bool hovered) {
        held_ = held;
        hovered_ = hovered;
    }
    /// Drawn pressed: interactable, held, pointer over it.
    bool showsPressed() const { return interactable && held_ && hovered_; }

    /// Called by the loader's deferred pass: resolves the target and checks the operation.
    void resolveBinding(const ObjectLookup& lookup, const LoadContext& where);

private:
    GameObject* defaultTarget() const;
    ObjectRef resolved_;
    bool bound_ = false;
    bool held_ = false;
    bool hovered_ = false;
};

}  // namespace vel
