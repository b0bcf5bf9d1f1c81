/*
 * Two sets of colliders trade places as levelStarted changes: update() compares it with
 * collidersOn and calls the matching switch once per change. Trigger events swap the sprite
 * between the two looks, but only while a run is on.
 */
#include "devices/Trampoline.h"

#include "core/LevelManager.h"
#include "core/OneShot.h"
#include "platform/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace devices {

using core::LevelManager;

void Trampoline::describe(vel::Describe<Trampoline>& d) {
    d.field("defaultPosition", &Trampoline::defaultPosition)
        .field("triggeredPosition", &Trampoline::triggeredPosition)
        .field("sound", &Trampoline::sound);
    d.operation("EnableColliders", &Trampoline::EnableColliders)
        .operation("DisableColliders", &Trampoline::DisableColliders);
}

void Trampoline::update() {
    if (LevelManager::levelStarted && !collidersOn)
        EnableColliders();
    else if (!LevelManager::levelStarted && collidersOn)
        DisableColliders();
}

void Trampoline::EnableColliders() {
    collidersOn = true;
    // The object's own outline goes off before the child comes on, so the two are not live
    // together.
    if (auto* poly = gameObject().getComponent<vel::PolygonCollider2D>()) poly->setEnabled(false);
    if (vel::GameObject* run = gameObject().find("CollidersAtLaunch")) run->setActive(true);
}

void Trampoline::DisableColliders() {
    collidersOn = false;
    // The look is reset here because onTriggerExit() ignores exits once levelStarted is false; a
    // body on the bed at the stop would otherwise leave the pressed look showing.
    show(defaultPosition);
    if (auto* poly = gameObject().getComponent<vel::PolygonCollider2D>()) poly->setEnabled(true);
    if (vel::GameObject* run = gameObject().find("CollidersAtLaunch")) run->setActive(false);
}

void Trampoline::onTriggerEnter(vel::Collider2D& /*other*/) {
    if (LevelManager::levelStarted) show(triggeredPosition);
}

void Trampoline::onTriggerExit(vel::Collider2D& other) {
    if (!LevelManager::levelStarted) return;
    // The look goes back whichever collider left; the name test below holds back only the sound.
    show(defaultPosition);
    // A part's own grab area and button switching off at the start are not something bouncing away.
    const std::string& name = other.gameObject().name;
    if (name != "TouchBox" && name != "Back2shelfX") core::playOneShot(sound, core::kClickVolume);
}

void Trampoline::show(const vel::SpriteRef& sprite) {
    if (auto* r = gameObject().getComponent<vel::SpriteRenderer>()) r->setSprite(sprite);
}

}  // namespace devices
