/*
 * While the connected object's launched flag is on and nothing has been hit, update places the
 * ball along a parabola each frame. The first collision sets collided, which ends that placing and
 * leaves the motion to the rigid body. A put-back clears collided and sets isTrigger again, so the
 * circle turns solid once the level has started.
 */
#include "devices/CannonBall.h"

#include <algorithm>
#include <cmath>

#include "core/LevelManager.h"
#include "devices/ConnectedObject.h"
#include "devices/Heading.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace devices {

vel::Quat CannonBall::LookAt2D(vel::Vec2 forward) {
    vel::Log::debug("ROTATION");
    return vel::Quat::fromZDegrees(std::atan2(forward.y, forward.x) * 57.29578f);
}

void CannonBall::start() {
    startPos = transform().localPosition();
    isTrigger = true;
}

void CannonBall::update() {
    auto* connected = gameObject().getComponent<ConnectedObject>();
    if (!connected) return;
    vel::Transform& t = transform();
    auto* circle = gameObject().getComponent<vel::CircleCollider2D>();

    // 1. The flight along the arc, in the parent's space.
    if (connected->launched && !collided) {
        const float x0 = startPos.x, x1 = targetPos.x, d = x1 - x0;
        vel::Vec3 cur = t.localPosition();
        const float maxStep = speed * engine().time().deltaTime;
        // Speed applies to x alone. Within one step of the target, x snaps to it, so the ball
        // can't overshoot and swing back.
        float nx = std::abs(x1 - cur.x) <= maxStep ? x1 : cur.x + (x1 > cur.x ? maxStep : -maxStep);
        float u = d != 0 ? std::clamp((nx - x0) / d, 0.0f, 1.0f) : 1.0f;
        float base = startPos.y + (targetPos.y - startPos.y) * u;
        // The divisor scales the peak to arcHeight: from x 0 to 8 with arcHeight 1, nx 4 gives 4 *
        // -4 / -16 = 1 and nx 2 gives 0.75. Equal start and target x would divide by zero, so the
        // arc is then 0.
        float arc = d != 0 ? arcHeight * (nx - x0) * (nx - x1) / (-0.25f * d * d) : 0.0f;
        nextPos = {nx, base + arc, cur.z};
        vel::Vec3 delta = nextPos - cur;
        vel::Quat q = LookAt2D({delta.x, delta.y});
        vel::Vec3 e = t.localEulerAngles();
        t.setLocalEulerAngles({e.x, e.y, 2.0f * std::atan2(q.z, q.w) * vel::kRadToDeg});
        t.setLocalPosition(nextPos);
    }

    // 2. Held in the muzzle while put back.
    if (connected->restarted) {
        vel::Log::debug("PUT BALL BACK");
        t.setLocalPosition(startPos);
        if (auto* poly = gameObject().getComponent<vel::PolygonCollider2D>()) poly->setTrigger(true);
        if (circle) circle->setTrigger(true);
        collided = false;
        if (auto* rb = gameObject().getComponent<vel::Rigidbody2D>()) rb->setAngularVelocity(0);
        isTrigger = true;
    }

    // 3. Solid for the run.
    if (isTrigger && core::LevelManager::levelStarted) {
        if (circle) circle->setTrigger(false);
        isTrigger = false;
    }
}

void CannonBall::onCollisionEnter(const vel::Collision2D&) {
    vel::Log::debug("CannonBall Collided False");
    // Later contacts must not add the push again; the flag stays set until a put-back.
    if (collided) return;
    auto* rb = gameObject().getComponent<vel::Rigidbody2D>();
    if (rb) rb->setGravityScale(1);
    collided = true;
    if (rb) rb->addForce(heading(transform()) * kHitPush, vel::ForceMode::Force);
}

}  // namespace devices
