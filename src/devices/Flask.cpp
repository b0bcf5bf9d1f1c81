/*
 * Breaks on the first heavy strike, adds one to the level's completed targets and drops its own
 * collider; update undoes the break while the level is in its restarted state.
 */
#include "devices/Flask.h"

#include "core/LevelManager.h"
#include "core/OneShot.h"
#include "platform/GameObject.h"
#include "platform/anim/Animator.h"
#include "platform/physics/PolygonCollider2D.h"

namespace devices {

using core::LevelManager;

void Flask::start() {
    anim = animatedObject;
}

void Flask::update() {
    if (!LevelManager::levelRestarted) return;
    if (anim)
        if (auto* a = anim->getComponent<vel::Animator>()) {
            // The two animator flags are switched as a pair, opposite to each other, here and in
            // onCollisionEnter.
            a->setBool("Enabled", false);
            a->setBool("ReturnToDefault", true);
        }
    collidedWithName.clear();
    if (auto* poly = gameObject().getComponent<vel::PolygonCollider2D>()) poly->setEnabled(true);
}

void Flask::onCollisionEnter(const vel::Collision2D& collision) {
    vel::GameObject* other = collision.gameObject;
    // The name comparison keeps a repeated contact with the same striker from counting twice; it
    // goes by name, so objects sharing a name count as one.
    if (!other || !other->find("Heavy") || other->name == collidedWithName) return;
    if (anim)
        if (auto* a = anim->getComponent<vel::Animator>()) {
            a->setBool("ReturnToDefault", false);
            a->setBool("Enabled", true);
        }
    core::playOneShot(sound, core::kClickVolume);
    collidedWithName = other->name;
    LevelManager::targetsCompleted += 1;
    if (auto* poly = gameObject().getComponent<vel::PolygonCollider2D>()) poly->setEnabled(false);
}

}  // namespace devices
