/*
 * Drags an object without a jump at the press, by keeping its starting gap to the pointer.
 */
#include "parts/PartControl.h"

#include "parts/Part.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace parts {

namespace {
vel::Vec3 pointerWorld() {
    vel::Vec2 p = vel::Input::pointerPosition();
    vel::Camera* cam = vel::Camera::main();
    return cam ? cam->screenToWorld({p.x, p.y, Part::kPointerDepth}) : vel::Vec3{p.x, p.y, 0};
}
}  // namespace

void PartControl::onPointerDown() {
    vel::Log::debug("TOUCHED");
    // Object at x 5, pressed at 3: offset 2, so dragging to 4 puts it at 6.
    offset = transform().position() - pointerWorld();
}

void PartControl::onPointerDrag() {
    vel::Log::debug("DRAGGED");
    // A second touch holds the object still; the offset is kept.
    if (vel::Input::touchCount() > 1) return;
    transform().setPosition(pointerWorld() + offset);
}

}  // namespace parts
