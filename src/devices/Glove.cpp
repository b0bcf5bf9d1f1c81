/*
 * Slides the hand by its transform until its world x passes the mark, then freezes its body and
 * sets launched, which here means arrived. A put-back retracts the hand and clears that flag.
 * Every update with a connected object ends by refitting the arm to where the hand now is.
 */
#include "devices/Glove.h"

#include <algorithm>

#include "devices/ConnectedObject.h"
#include "devices/Heading.h"
#include "devices/RootPart.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace devices {

using vel::RigidbodyConstraints2D;

void Glove::update() {
    auto* connected = gameObject().getComponent<ConnectedObject>();
    if (!connected) return;
    vel::Transform& t = transform();
    auto* rb = gameObject().getComponent<vel::Rigidbody2D>();

    if (connected->launched && !launched && target) {
        vel::Log::debug("MOVE HAND");
        const float x = t.position().x, mark = target->transform().position().x;
        const float partScale = gameObject().root()->transform().localScale().x;
        // The sign of the root's x scale tells which way the hand travels. With the mark at 3 and
        // scale 1 it stops at x 3 or more; flipped, with the mark at -3, at x -3 or less.
        if ((x >= mark && partScale > 0) || (x <= mark && partScale < 0)) {
            if (rb) rb->setConstraints(RigidbodyConstraints2D::FreezeAll);
            launched = true;
            vel::Log::debug("Reached Position");
        } else {
            vel::Log::debug("MOVING GLOVE");
            vel::Vec2 step = heading(t) * (speed * engine().time().deltaTime);
            t.setPosition(t.position() + vel::Vec3{step, 0});
        }
    }

    if (connected->restarted) {
        vel::Log::debug("PUT HAND BACK");
        vel::Vec3 p = t.localPosition();
        t.setLocalPosition({kRestX, p.y, p.z});
        if (auto* poly = gameObject().getComponent<vel::PolygonCollider2D>()) poly->setTrigger(true);
        // Only the x position is released; the other constraints set by FreezeAll stay on.
        if (rb) rb->setConstraints(rb->constraints() & ~RigidbodyConstraints2D::FreezePositionX);
        launched = false;
    }
    fitArm();
}

void Glove::fitArm() {
    vel::GameObject* arm = gameObject().find("Extra Layer");
    if (!arm) return;
    // The hand's x is in the part's space, so adding the cuff and subtracting the port gives the
    // gap to span, provided the hand is unscaled. At rest that is 0.269 - 0.2 + 0.1 = 0.169. The
    // floor of 0.01 keeps the arm from collapsing or mirroring.
    const float reach = std::max(transform().localPosition().x + kArmCuff - kArmPort, 0.01f);
    vel::Transform& a = arm->transform();
    const vel::Vec3 p = a.localPosition(), s = a.localScale();
    // The arm is placed by its middle, half the reach left of the cuff: -0.2845 at rest, with an x
    // scale of about 0.113.
    a.setLocalPosition({kArmCuff - reach / 2, p.y, p.z});
    a.setLocalScale({reach / kArmLength, s.y, s.z});
}

void Glove::onTriggerEnter(vel::Collider2D& other) {
    parts::Part* part = rootPart(gameObject());
    if (!part || !part->objectTouched || isPartControl(other)) return;
    part->collisionCount += 1;
    vel::Log::debug("GLOVE TOUCHED " + describeCollider(other));
}

void Glove::onTriggerExit(vel::Collider2D& other) {
    parts::Part* part = rootPart(gameObject());
    if (!part || !part->objectTouched || isPartControl(other)) return;
    part->collisionCount -= 1;
    vel::Log::debug("GLOVE EXITTING " + describeCollider(other));
}

}  // namespace devices
