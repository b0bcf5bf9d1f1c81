/*
 * Turns a request flag into one launch and one put-back, both carried out in the physics step.
 * Another object sets launched; fixedUpdate then calls Launch, and animationComplete keeps it from
 * running again while launched stays on for the pieces that read it. When the level is stopped,
 * Restart undoes the look, sounds and force area and clears both flags, which readies the object
 * for the next run.
 */
#include "devices/ConnectedObject.h"

#include "core/LevelManager.h"
#include "core/OneShot.h"
#include "core/StoredKeys.h"
#include "parts/Part.h"
#include "platform/GameObject.h"
#include "platform/Prefs.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace devices {

using core::LevelManager;

// The flags launched, restarted and animationComplete are run-time state and are not registered
// here, nor is anim, which awake derives from animatedObject.
void ConnectedObject::describe(vel::Describe<ConnectedObject>& d) {
    d.field("defaultSprite", &ConnectedObject::defaultSprite)
        .field("enabledSprite", &ConnectedObject::enabledSprite)
        .field("sound", &ConnectedObject::sound)
        .field("effectorTemporary", &ConnectedObject::effectorTemporary)
        .field("animatedObject", &ConnectedObject::animatedObject)
        .field("animated", &ConnectedObject::animated);
    d.operation("EnableEffector", &ConnectedObject::EnableEffector)
        .operation("DisableEffector", &ConnectedObject::DisableEffector)
        .operation("ResetRestart", &ConnectedObject::ResetRestart);
}

void ConnectedObject::awake() {
    if (animated) anim = animatedObject;
}

// Null when the object isn't animated, since awake then leaves anim unset, and also when the
// holder has no animator; callers test for it.
vel::Animator* ConnectedObject::animator() const {
    return anim ? anim->getComponent<vel::Animator>() : nullptr;
}

vel::GameObject* ConnectedObject::child(const char* name) const {
    return gameObject().find(name);
}

void ConnectedObject::fixedUpdate() {
    if (launched && !animationComplete) {
        restarted = false;
        Launch();
    }
    // The put-back is tested after the launch, so if both are due in one step the object ends at
    // rest. Restart sets restarted, so it runs once per stop although levelRestarted may stay on
    // for many steps.
    if (LevelManager::levelRestarted && !restarted) Restart();
}

// Switches renderers rather than the objects themselves, and reaches only the layer and its direct
// children, not deeper descendants.
void ConnectedObject::showExtraLayer(bool shown) {
    vel::GameObject* extra = child("Extra Layer");
    if (!extra) return;
    if (auto* r = extra->getComponent<vel::SpriteRenderer>()) r->setEnabled(shown);
    for (const auto& c : extra->children())
        if (auto* r = c->getComponent<vel::SpriteRenderer>()) r->setEnabled(shown);
}

// The new outline is taken from the picture now shown, and it is solid.
void ConnectedObject::retraceOutline(const vel::SpriteRef& sprite) {
    auto* poly = gameObject().getComponent<vel::PolygonCollider2D>();
    if (!poly) return;
    if (!sprite.empty())
        poly->rebuildFromSprite(sprite.name);
    else
        poly->rebuildFromPicture();
    // Restart comes through here too, so the outline is also solid after a put-back. A CannonBall
    // or CatapultHand on the same object turns it into a trigger again in its update while
    // restarted is on.
    poly->setTrigger(false);
    poly->setEnabled(true);
}

void ConnectedObject::Launch() {
    // 1. The launch sound (the one-shot plays only while "sound" reads 1, and only a set clip).
    core::playOneShot(sound, core::kClickVolume);

    // 2. The look.
    if (animated) {
        if (vel::Animator* a = animator()) a->setBool("Enabled", true);
    } else {
        if (auto* r = gameObject().getComponent<vel::SpriteRenderer>()) r->setSprite(enabledSprite);
        retraceOutline(enabledSprite);
        showExtraLayer(true);
    }

    // 3–4. The extra layer's source runs whatever the sound switch says, but it is muted while the
    // player has switched sound off; the running sound of "Audio" only starts with sound on.
    const int soundSetting = vel::Prefs::getInt(core::kSound);
    if (vel::GameObject* extra = child("Extra Layer"))
        if (auto* src = extra->getComponent<vel::AudioSource>()) {
            src->setMute(soundSetting != 1);
            src->setEnabled(true);
        }
    if (vel::GameObject* audio = child("Audio"))
        if (auto* src = audio->getComponent<vel::AudioSource>(); src && soundSetting != 0)
            src->setEnabled(true);

    // 5–6.
    if (child("Effector")) invoke(&ConnectedObject::EnableEffector, 0.0f);
    restarted = false;
    // Closes the launch: launched is still true, and without this the next physics step would
    // launch and play the sound again.
    animationComplete = true;
}

// The switch-off is scheduled in either case; DisableEffector decides when it fires whether the
// force area is temporary.
void ConnectedObject::EnableEffector() {
    if (vel::GameObject* e = child("Effector")) e->setActive(true);
    invoke(&ConnectedObject::DisableEffector, kEffectorTime);
}

void ConnectedObject::DisableEffector() {
    if (!effectorTemporary) return;  // the force area stays on until the put-back
    if (vel::GameObject* e = child("Effector")) e->setActive(false);
}

void ConnectedObject::Restart() {
    if (animated) {
        if (vel::Animator* a = animator()) a->setBool("Enabled", false);
    } else {
        if (auto* r = gameObject().getComponent<vel::SpriteRenderer>()) r->setSprite(defaultSprite);
        retraceOutline(defaultSprite);
        showExtraLayer(false);
    }
    for (const char* name : {"Extra Layer", "Audio"})
        if (vel::GameObject* o = child(name))
            if (auto* src = o->getComponent<vel::AudioSource>()) src->setEnabled(false);
    if (vel::GameObject* e = child("Effector")) e->setActive(false);
    // A target reached in the last run must not carry over into the next one.
    if (auto* part = gameObject().getComponent<parts::Part>()) part->targetReached = false;
    // Both flags go down together: clearing animationComplete while launched stayed on would make
    // the next physics step launch again.
    animationComplete = false;
    launched = false;
    restarted = true;
}

void ConnectedObject::ResetRestart() {
    restarted = false;
}

}  // namespace devices
