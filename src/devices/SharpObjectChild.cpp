/*
 * Polls levelStarted and switches the polygon collider to match, with launched limiting each
 * switch to the frame of the change.
 */
#include "devices/SharpObjectChild.h"

#include "core/LevelManager.h"
#include "platform/GameObject.h"
#include "platform/physics/PolygonCollider2D.h"

namespace devices {

using core::LevelManager;

void SharpObjectChild::start() {
    launched = false;
    if (auto* poly = gameObject().getComponent<vel::PolygonCollider2D>()) {
        // Solid, not a trigger, so that strikes arrive through onCollisionEnter().
        poly->setTrigger(false);
        poly->setEnabled(false);
    }
}

void SharpObjectChild::update() {
    auto* poly = gameObject().getComponent<vel::PolygonCollider2D>();
    if (LevelManager::levelStarted && !launched) {
        if (poly) poly->setEnabled(true);
        launched = true;
    }
    if (!LevelManager::levelStarted && launched) {
        if (poly) poly->setEnabled(false);
        // Forgotten at the stop, so a strike from one run is not read as a hit in the next.
        collided = vel::ObjectRef();
        launched = false;
    }
}

void SharpObjectChild::onCollisionEnter(const vel::Collision2D& collision) {
    collided = collision.gameObject;
}

}  // namespace devices
