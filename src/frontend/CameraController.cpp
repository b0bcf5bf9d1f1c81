#include "frontend/CameraController.h"

#include <algorithm>

#include "core/LevelManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/input/Input.h"

namespace frontend {

float CameraController::startRowY(int n, float r) {
    // Levels 1-8 fill the first two rows, seen from the top; then one row per four levels,
    // down to the eleventh row from level 45 on.
    if (n <= 8) return 0;
    int group = std::min((n - 9) / 4 + 1, 10);
    return -1 - static_cast<float>(group) * r;
}

void CameraController::start() {
    transform().setPosition({0, startRowY(core::LevelManager::levelNumber, rowDistance), kCameraZ});
}

void CameraController::gatherFrameMovement() {
    const uint64_t frame = engine().time().frameCount;
    if (gatheredFrame == frame) return;
    gatheredFrame = frame;
    if (vel::Input::touchCount() < 1) return;
    vel::Touch first = vel::Input::touch(0);  // a second finger never scrolls
    if (first.phase == vel::TouchPhase::Moved) pendingDy += first.deltaPosition.y;
}

void CameraController::fixedUpdate() {
    gatherFrameMovement();
    vel::Transform& t = transform();
    if (pendingDy != 0) {
        const float step = engine().time().deltaTime;
        vel::Vec3 p = t.position();
        // Dragging the finger up moves the camera down the page.
        t.setPosition({p.x, p.y - pendingDy * speed * step, p.z});
        pendingDy = 0;
    }
    vel::Vec3 p = t.position();
    if (p.y > 0)
        t.setPosition({0, 0, kCameraZ});
    else if (p.y < levelDeep)
        t.setPosition({0, levelDeep, kCameraZ});
}

void CameraController::update() {
    gatherFrameMovement();
}

}  // namespace frontend
