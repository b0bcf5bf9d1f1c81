/*
 * Compares the shared level flag with a remembered state on every update, so the collider is
 * switched only when a run starts or ends.
 */
#include "parts/PartChild.h"

#include "core/LevelManager.h"
#include "platform/GameObject.h"
#include "platform/physics/PolygonCollider2D.h"

namespace parts {

using core::LevelManager;

void PartChild::update() {
    auto* poly = gameObject().getComponent<vel::PolygonCollider2D>();
    if (LevelManager::levelStarted && !launched) {
        if (poly) poly->setEnabled(true);
        // Set even without a polygon, so one added mid-run stays as it is.
        launched = true;
    }
    if (!LevelManager::levelStarted && launched) {
        if (poly) poly->setEnabled(false);
        launched = false;
    }
}

}  // namespace parts
