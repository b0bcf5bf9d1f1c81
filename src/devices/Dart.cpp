/*
 * Flies the dart from its own three flags, driven by the connected object at the top of its
 * hierarchy. A launch is accepted only from the ready state, moves the dart by its transform each
 * frame and ends at the first hit. The put-back restores pose, body and readiness. The trigger
 * handlers serve the time when the part is held.
 */
#include "devices/Dart.h"

#include "core/LevelManager.h"
#include "devices/ConnectedObject.h"
#include "devices/Heading.h"
#include "devices/RootPart.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace devices {

namespace {
// Climbs to the topmost ancestor, or stays on the object itself if it has no parent; null if that
// root has no ConnectedObject.
ConnectedObject* rootConnected(const vel::GameObject& obj) {
    const vel::GameObject* o = &obj;
    while (o->parent()) o = o->parent();
    return o->getComponent<ConnectedObject>();
}
}  // namespace

void Dart::start() {
    // Without this the first launch would be ignored, because update starts a flight only from the
    // ready state.
    restarted = true;
}

void Dart::update() {
    ConnectedObject* connected = rootConnected(gameObject());
    vel::Transform& t = transform();
    auto* rb = gameObject().getComponent<vel::Rigidbody2D>();
    auto* poly = gameObject().getComponent<vel::PolygonCollider2D>();

    // The connected object's launched flag stays on after a hit; the dart's own restarted, now
    // false, keeps it from starting a second flight.
    if (connected && connected->launched && restarted) {
        launched = true;
        restarted = false;
    }
    if (launched) {
        if (rb) rb->setBodyType(vel::BodyType::Dynamic);
        vel::Vec2 step = heading(t) * (kSpeed * engine().time().deltaTime);
        t.setPosition(t.position() + vel::Vec3{step, 0});
    }
    // Runs once per put-back, as it sets restarted itself.
    if (connected && connected->restarted && !restarted) {
        if (rb) {
            rb->setGravityScale(0);
            rb->setVelocity({0, 0});
            rb->setAngularVelocity(0);
        }
        t.setEulerZ(0);
        collided = false;
        launched = false;
        restarted = true;
        t.setLocalPosition(kRestPosition);
        if (rb) rb->setBodyType(vel::BodyType::Static);
        if (poly) poly->setTrigger(true);
    }
    // Has the last word on the trigger state every frame, including after a put-back: solid while
    // the level is started, a trigger otherwise.
    if (poly) poly->setTrigger(!core::LevelManager::levelStarted);
}

void Dart::onCollisionEnter(const vel::Collision2D&) {
    if (!launched || collided) return;
    transform().setEulerZ(kHitAngle);
    if (auto* rb = gameObject().getComponent<vel::Rigidbody2D>()) rb->setGravityScale(1);
    collided = true;
    launched = false;
}

void Dart::onTriggerEnter(vel::Collider2D& other) {
    parts::Part* part = rootPart(gameObject());
    if (!part || !part->objectTouched || isPartControl(other)) return;
    part->collisionCount += 1;
    vel::Log::debug("DART TOUCHED " + describeCollider(other));
}

void Dart::onTriggerExit(vel::Collider2D& other) {
    // Must filter as onTriggerEnter does, or a collider skipped on entry would still be subtracted
    // on exit.
    parts::Part* part = rootPart(gameObject());
    if (!part || !part->objectTouched || isPartControl(other)) return;
    part->collisionCount -= 1;
    vel::Log::debug("DART EXITTING " + describeCollider(other));
}

}  // namespace devices
