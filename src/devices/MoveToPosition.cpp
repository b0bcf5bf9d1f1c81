#include "devices/MoveToPosition.h"

#include "core/LevelManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/physics/Rigidbody2D.h"

namespace devices {

using vel::Vec3;

void MoveToPosition::describe(vel::Describe<MoveToPosition>& d) {
    d.field("target", &MoveToPosition::target)
        .field("speed", &MoveToPosition::speed)
        .field("pause", &MoveToPosition::pause)
        .field("duringRuns", &MoveToPosition::duringRuns);
}

void MoveToPosition::fixedUpdate() {
    if (duringRuns) return rideStep();
    vel::GameObject* mark = target.get();
    if (!mark) return;
    vel::Transform& t = transform();
    Vec3 from = t.position(), to = mark->transform().position();

    // 1. Straight toward the mark, never past it.
    Vec3 gap = to - from;
    float distance = gap.length();
    float step = speed * engine().time().deltaTime;
    if (distance > step)
        t.setPosition(from + gap * (step / distance));
    else if (distance > 0)
        t.setPosition(to);

    // 2. At or below the mark's height, time stops until a screen or the control panel starts it.
    if (pause && !arrived && t.position().y <= to.y) {
        arrived = true;
        engine().time().timeScale = 0;
    }
}

// A ride must give the same run for the same placements, however long the player took before
// the start: it waits at its start, moves only in runs, and is put back once per stop.
void MoveToPosition::rideStep() {
    vel::Transform& t = transform();
    auto* body = gameObject().getComponent<vel::Rigidbody2D>();
    if (!started) {
        started = true;
        startPosition = t.position();
        startAngles = t.localEulerAngles();
    }
    if (core::LevelManager::levelRestarted && !putBack) {
        putBack = true;
        arrived = false;
        t.setPosition(startPosition);
        // The angle too: the body's pose written back in a run is the angle as Box2D keeps it,
        // a hair off the one the level gave.
        t.setLocalEulerAngles(startAngles);
        if (body) body->setVelocity({0, 0});
    }
    vel::GameObject* mark = target.get();
    if (!core::LevelManager::levelStarted || !mark) {
        if (body) body->setVelocity({0, 0});
        return;
    }
    putBack = false;

    Vec3 from = t.position(), to = mark->transform().position();
    vel::Vec2 gap{to.x - from.x, to.y - from.y};
    float distance = gap.length();
    float dt = engine().time().deltaTime;
    if (body) {
        // The body carries what stands on it; the last step lands exactly on the mark.
        vel::Vec2 v{0, 0};
        if (distance > 1e-5f && dt > 0) v = distance > speed * dt ? gap * (speed / distance) : gap * (1 / dt);
        body->setVelocity(v);
    } else if (distance > speed * dt) {
        t.setPosition(from + Vec3{gap.x, gap.y, 0} * (speed * dt / distance));
    } else {
        t.setPosition({to.x, to.y, from.z});
    }

    if (pause && !arrived && from.y <= to.y) {
        arrived = true;
        engine().time().timeScale = 0;
    }
}

}  // namespace devices
