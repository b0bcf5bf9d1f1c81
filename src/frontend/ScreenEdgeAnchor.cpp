#include "frontend/ScreenEdgeAnchor.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/render/Camera.h"

namespace frontend {

void ScreenEdgeAnchor::place() {
    vel::Camera* cam = vel::Camera::main();
    if (!cam) return;
    vel::Vec3 c = cam->transform().position();
    vel::Vec3 now = transform().position();
    vel::Vec3 want{c.x + anchor.x * cam->visibleWidth() * 0.5f + offset.x,
                   c.y + anchor.y * cam->orthographicSize + offset.y, now.z};
    // Only a real change moves it: every move makes the physics re-place its collider.
    if (std::abs(want.x - now.x) > 1e-5f || std::abs(want.y - now.y) > 1e-5f) transform().setPosition(want);
}

}  // namespace frontend
