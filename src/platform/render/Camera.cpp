/*
 * Converts between world units and screen pixels, with the camera's position at the middle of the
 * screen and pixelsPerUnit as the one scale for both axes. The camera registers with RenderWorld
 * while attached, and main() asks that same system for the current one.
 */
#include "platform/render/Camera.h"

#include "platform/GameObject.h"
#include "platform/input/Screen.h"
#include "platform/render/RenderWorld.h"

namespace vel {

Camera* Camera::main() {
    // Gives null without a current engine or a RenderWorld, so callers must check.
    Engine* e = Engine::current();
    RenderWorld* w = e ? e->findSystem<RenderWorld>() : nullptr;
    return w ? w->mainCamera() : nullptr;
}

float Camera::pixelsPerUnit(int screenHeight) const {
    // The floor keeps a zero or negative size from dividing by zero. Size 5 on a 1080-pixel screen
    // gives 108 pixels per unit.
    float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    return static_cast<float>(screenHeight) / (2.0f * size);
}

Vec3 Camera::screenToWorld(Vec3 s, int width, int height) const {
    Vec3 c = transform().position();
    float ppu = pixelsPerUnit(height);
    // With that scale and a 1920-pixel width, pixel x 1500 lies (1500 - 960) / 108 = 5 units right
    // of the camera.
    return {c.x + (s.x - width * 0.5f) / ppu, c.y + (s.y - height * 0.5f) / ppu, c.z + s.z};
}

Vec3 Camera::worldToScreen(Vec3 w, int width, int height) const {
    Vec3 c = transform().position();
    float ppu = pixelsPerUnit(height);
    return {(w.x - c.x) * ppu + width * 0.5f, (w.y - c.y) * ppu + height * 0.5f, w.z - c.z};
}

Vec3 Camera::screenToWorld(Vec3 s) const { return screenToWorld(s, Screen::width(), Screen::height()); }
Vec3 Camera::worldToScreen(Vec3 w) const { return worldToScreen(w, Screen::width(), Screen::height()); }

float Camera::visibleWidth() const {
    return 2.0f * orthographicSize * static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

WorldRect Camera::view() const {
    Vec2 c = transform().position().xy();
    Vec2 half{visibleWidth() * 0.5f, orthographicSize};
    return {c - half, c + half};
}

WorldRect Camera::safeView() const {
    WorldRect v = view();
    SafeInsets in = Screen::safeInsets();
    if (in.none()) return v;
    float ppu = pixelsPerUnit(Screen::height());
    // Insets are in pixels: at 108 pixels per unit, a top inset of 54 lowers the upper edge by
    // 0.5.
    return {{v.min.x + in.left / ppu, v.min.y + in.bottom / ppu}, {v.max.x - in.right / ppu, v.max.y - in.top / ppu}};
}

void Camera::onAttach() { engine().system<RenderWorld>().add(this); }
void Camera::onDetach() { engine().system<RenderWorld>().remove(this); }

}  // namespace vel
