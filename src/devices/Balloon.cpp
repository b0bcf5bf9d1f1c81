/*
 * Bursts the balloon by one of two routes and makes it whole again at the stop. A body tagged
 * "SharpObject" bursts it inside the collision call; a body with a "Sharp Object Child" only sets
 * up a delayed Explode, which checks what the tip itself touched. Both routes go through burst and
 * add one to targetsCompleted, and update clears the marks they leave.
 */
#include "devices/Balloon.h"

#include "core/LevelManager.h"
#include "core/OneShot.h"
#include "devices/SharpObjectChild.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/anim/Animator.h"
#include "platform/physics/PolygonCollider2D.h"

namespace devices {

using core::LevelManager;

void Balloon::describe(vel::Describe<Balloon>& d) {
    d.field("animatedObject", &Balloon::animatedObject).field("sound", &Balloon::sound);
    d.operation("Explode", &Balloon::Explode);
}

void Balloon::start() {
    anim = animatedObject;
}

namespace {
// Does nothing when the holder is empty or has no Animator, so a balloon without its animation
// still bursts and counts.
void setLook(const vel::ObjectRef& holder, bool enabled, bool returnToDefault) {
    if (!holder) return;
    if (auto* a = holder->getComponent<vel::Animator>()) {
        a->setBool("ReturnToDefault", returnToDefault);
        a->setBool("Enabled", enabled);
    }
}
}  // namespace

void Balloon::burst() {
    setLook(anim, true, false);
    core::playOneShot(sound, core::kClickVolume);
}

void Balloon::update() {
    if (!LevelManager::levelRestarted) return;
    setLook(anim, false, true);
    exploded = false;
    collidedWithTag.clear();
    // Explode switches the collider off after a tip burst; left off, the balloon could not be
    // struck in the next run.
    if (auto* poly = gameObject().getComponent<vel::PolygonCollider2D>()) poly->setEnabled(true);
}

void Balloon::onCollisionEnter(const vel::Collision2D& collision) {
    vel::GameObject* other = collision.gameObject;
    if (!other) return;
    // After a burst here collidedWithTag holds this same tag, so a second touch in the run adds
    // nothing to targetsCompleted.
    if (other->tag == "SharpObject" && other->tag != collidedWithTag) {
        vel::Log::debug("FIRST BALOON SCRIPT");
        burst();
        collidedWithTag = other->tag;
        LevelManager::targetsCompleted += 1;
    }
    if (other->find("Sharp Object Child")) {
        collidedObject = other;
        invoke(&Balloon::Explode, kExplodeDelay);
    }
}

void Balloon::Explode() {
    if (!collidedObject) return;
    vel::GameObject* tipObject = collidedObject->find("Sharp Object Child");
    auto* tip = tipObject ? tipObject->getComponent<SharpObjectChild>() : nullptr;
    if (!tip || !(tip->collided == &gameObject()) || exploded) return;  // the body touched it, not the point
    burst();
    collidedWithTag = collidedObject->tag;
    LevelManager::targetsCompleted += 1;
    if (auto* poly = gameObject().getComponent<vel::PolygonCollider2D>()) poly->setEnabled(false);
    exploded = true;
}

}  // namespace devices
