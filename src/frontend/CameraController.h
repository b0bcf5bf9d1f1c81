#pragma once
// The level select's camera: opens at the row of the current level and scrolls the page up and
// down with a one-finger drag, between the first row and `levelDeep`. It stands at x 0, z -10.
#include <cstdint>

#include "platform/Component.h"

namespace frontend {

class CameraController final : public vel::Behaviour {
public:
    /// The lowest camera height: the scroll limit at the bottom of the page (negative).
    float levelDeep = 0;
    /// Camera travel per pixel of finger travel and second of physics step.
    float speed = 0.25f;

    static constexpr float kCameraZ = -10.0f;

    static void describe(vel::Describe<CameraController>& d) {
        d.field("levelDeep", &CameraController::levelDeep);
        d.field("speed", &CameraController::speed);
    }

    /// The camera height at which the level select opens for `levelNumber`, with rows `rowDistance` apart.
    static float startRowY(int levelNumber, float rowDistance);
    float rows() const { return rowDistance; }

    void start() override;
    void fixedUpdate() override;
    void update() override;

private:
    /// Takes this frame's first-finger movement into the pending scroll, once per frame.
    void gatherFrameMovement();

    float rowDistance = 2;
    // Finger movement (pixels, y up) not yet scrolled: a frame without a physics step hands its
    // movement on to the next step, and a frame with two steps scrolls it once.
    float pendingDy = 0;
    uint64_t gatheredFrame = UINT64_MAX;
};

}  // namespace frontend
