/*
 * Turns the first valid touch during a run into one collected coin, then plays the taking
 * animation until the object is destroyed. The trigger handler does the counting and sets action;
 * update does nothing until then. The total lives in LevelManager, shared by all coins.
 */
#include "level/Coin.h"

#include <algorithm>
#include <string>

#include "core/LevelManager.h"
#include "core/OneShot.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace level {

using core::LevelManager;

namespace {
float lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

void Coin::describe(vel::Describe<Coin>& d) {
    d.field("coin", &Coin::coin);
    d.operation("DestroyCoin", &Coin::DestroyCoin);
}

void Coin::start() {
    if (auto* r = gameObject().getComponent<vel::SpriteRenderer>()) {
        // The fade target keeps the sprite's own colour and changes only alpha, so the coin
        // doesn't darken as it vanishes.
        alphaColor = r->color;
        alphaColor.a = 0;
    }
}

void Coin::onTriggerEnter(vel::Collider2D& other) {
    if (!LevelManager::levelStarted || coinAdded) return;
    // A part's grab area and buttons are handles for the finger, and a force area (a magnet's
    // pull, a dart launcher's puff) is a field: none of them is a body of the machine.
    const std::string& tag = other.gameObject().tag;
    if (tag == "PartControls" || tag == "Effector") return;
    // Switching the collider off ends further touches; coinAdded also stops a second one already
    // on its way.
    if (auto* c = gameObject().getComponent<vel::CircleCollider2D>()) c->setEnabled(false);
    action = true;
    LevelManager::coinsCollected += 1;
    coinAdded = true;
    core::playOneShot(coin, core::kSoftVolume);
    // Keeps the shared total within three: a pick-up at 3 makes 4 and is cut back to 3.
    LevelManager::coinsCollected = std::min(LevelManager::coinsCollected, 3);
    invoke(&Coin::DestroyCoin, kDestroyDelay);
}

void Coin::update() {
    if (!action) return;
    float dt = engine().time().deltaTime;
    vel::Transform& t = transform();
    // Covers a share of the remaining distance per frame: at 0.02 s it is 0.2, so a scale of 1
    // becomes 1.1. The cap prevents overshoot on frames longer than 0.1 s.
    float grow = std::min(dt * 10.0f, 1.0f);
    vel::Vec3 s = t.localScale();
    t.setLocalScale({lerp(s.x, kTakenScale.x, grow), lerp(s.y, kTakenScale.y, grow), lerp(s.z, kTakenScale.z, grow)});
    if (auto* r = gameObject().getComponent<vel::SpriteRenderer>()) {
        float fade = std::min(timeToFade * dt, 1.0f);
        vel::Color c = r->color;
        r->setColor({lerp(c.r, alphaColor.r, fade), lerp(c.g, alphaColor.g, fade), lerp(c.b, alphaColor.b, fade),
                     lerp(c.a, alphaColor.a, fade)});
    }
}

void Coin::DestroyCoin() { engine().destroy(&gameObject()); }

}  // namespace level
