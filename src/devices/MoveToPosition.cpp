#include "devices/MoveToPosition.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace devices {

using vel::Vec3;

void MoveToPosition::describe(vel::Describe<MoveToPosition>& d) {
    d.field("target", &MoveToPosition::target)
        .field("speed", &MoveToPosition::speed)
        .field("pause", &MoveToPosition::pause);
}

void MoveToPosition::fixedUpdate() {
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

}  // namespace devices
