#include "frontend/ScreenEdgeAnchor.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/render/Camera.h"

namespace frontend {

void ScreenEdgeAnchor::place() {
    vel::Camera* cam = vel::Camera::main();
    if (!cam) return;
    // Measured on the safe area, so a corner button never sits under a notch.
    vel::WorldRect safe = cam->safeView();
    vel::Vec2 c = safe.center();
    vel::Vec3 now = transform().position();
    vel::Vec3 want{c.x + anchor.x * safe.width() * 0.5f + offset.x, c.y + anchor.y * safe.height() * 0.5f + offset.y,
                   now.z};
    // Only a real change moves it: every move makes the physics re-place its collider.
    if (std::abs(want.x - now.x) > 1e-5f || std::abs(want.y - now.y) > 1e-5f) transform().setPosition(want);
}

}  // namespace frontend
