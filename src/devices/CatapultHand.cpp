#include "devices/CatapultHand.h"

#include "core/LevelManager.h"
#include "devices/CannonBall.h"
#include "devices/ConnectedObject.h"
#include "devices/Heading.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace devices {

void CatapultHand::start() {
    startPos = transform().localPosition();
    isTrigger = true;
}

void CatapultHand::update() {
    auto* connected = gameObject().getComponent<ConnectedObject>();
    if (!connected) return;
    vel::Transform& t = transform();

    // 1. Per frame, not per second: the swing is the same at any frame rate the game keeps.
    if (connected->launched && !collided) t.rotateZ(-rotationSpeed * static_cast<float>(rotationDirection));

    // 2. Held at the pivot while put back; the angle is the template's matter (ProjectileRest).
    if (connected->restarted) {
        vel::Log::debug("PUT BALL BACK");
        t.setLocalPosition(startPos);
        if (auto* poly = gameObject().getComponent<vel::PolygonCollider2D>()) poly->setTrigger(true);
        collided = false;
        isTrigger = true;
    }

    if (isTrigger && core::LevelManager::levelStarted) {
        if (auto* circle = gameObject().getComponent<vel::CircleCollider2D>()) circle->setTrigger(false);
        isTrigger = false;
    }
}

void CatapultHand::onCollisionEnter(const vel::Collision2D&) {
    if (collided) return;
    auto* rb = gameObject().getComponent<vel::Rigidbody2D>();
    if (rb) rb->setGravityScale(1);
    collided = true;
    if (rb) rb->addForce(heading(transform()) * CannonBall::kHitPush, vel::ForceMode::Force);
}

}  // namespace devices
