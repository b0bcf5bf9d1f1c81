#include "devices/BoxerGloveAction.h"

#include "core/OneShot.h"
#include "devices/ConnectedObject.h"
#include "devices/Heading.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace devices {

void BoxerGloveAction::fixedUpdate() {
    vel::GameObject* parent = gameObject().parent();
    auto* connected = parent ? parent->getComponent<ConnectedObject>() : nullptr;
    if (!connected || !target) return;
    vel::Transform& t = transform();
    const vel::Vec3 goal = target->transform().position();
    auto* circle = gameObject().getComponent<vel::CircleCollider2D>();

    if (connected->launched && !actionCompleted) {
        vel::Vec3 p = t.position(), to = goal - p;
        float dist = to.length(), maxStep = speed * engine().time().deltaTime;
        t.setPosition(dist <= maxStep || dist == 0 ? goal : p + to * (maxStep / dist));
        vel::Log::debug("GLOVE MOVING");
    }

    // Every step, moving or not. The arrival sound is for the arrival only: a fist that stays on its
    // target would otherwise restart it on every physics step, a buzz instead of a punch.
    if (vel::samePosition(t.position(), goal)) {
        if (!actionCompleted) core::playOneShot(sound, core::kClickVolume);
        actionCompleted = true;
        positionReturn = false;
        if (circle) circle->setEnabled(false);
        vel::Log::debug("ACTION COMPLETED");
    }

    if (connected->restarted && !positionReturn) {
        if (auto* rb = gameObject().getComponent<vel::Rigidbody2D>()) {
            rb->setVelocity({0, 0});
            rb->setAngularVelocity(0);
        }
        t.setLocalPosition(kRestPosition);
        actionCompleted = false;
        positionReturn = true;
        if (circle) circle->setEnabled(true);
        vel::Log::debug("BACK TO POSITION " + logVector(t.position()) + "False");
    }
}

}  // namespace devices
