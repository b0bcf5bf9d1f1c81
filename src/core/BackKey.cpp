#include "core/BackKey.h"

#include "platform/input/Input.h"

namespace core {

bool takeBackKey() {
    // Both are taken: a keyboard with a back key pressing both at once still acts once.
    bool escape = vel::Input::takeKeyPress(vel::Key::Escape);
    bool back = vel::Input::takeKeyPress(vel::Key::Back);
    return escape || back;
}

}  // namespace core
