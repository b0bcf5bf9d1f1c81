/*
 * start() records the body's gravity scale and the local z angle once; update() writes them back
 * on every frame in which the ConnectedObject beside it has restarted set.
 */
#include "devices/ProjectileRest.h"

#include "devices/ConnectedObject.h"
#include "platform/GameObject.h"
#include "platform/physics/Rigidbody2D.h"

namespace devices {

void ProjectileRest::start() {
    if (auto* rb = gameObject().getComponent<vel::Rigidbody2D>()) gravityScale = rb->gravityScale();
    angle = transform().localEulerAngles().z;
}

void ProjectileRest::update() {
    auto* connected = gameObject().getComponent<ConnectedObject>();
    if (!connected || !connected->restarted) return;
    if (auto* rb = gameObject().getComponent<vel::Rigidbody2D>()) {
        rb->setGravityScale(gravityScale);
        rb->setVelocity({0, 0});
        rb->setAngularVelocity(0);
    }
    vel::Vec3 e = transform().localEulerAngles();
    // Written only on a difference, and x and y keep their current values.
    if (e.z != angle) transform().setLocalEulerAngles({e.x, e.y, angle});
}

}  // namespace devices
