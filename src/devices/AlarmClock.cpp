#include "devices/AlarmClock.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace devices {

// By name and not by child: every clock of a scene drives the first hammer found, so two clocks turn
// that one twice as fast and leave the other still.
void AlarmClock::start() {
    hammer = engine().find("Alarm-Clock-Hammer");
}

void AlarmClock::update() {
    vel::GameObject* h = hammer.get();
    if (!h) return;
    // Per frame, not per second: the hammer turns faster where frames come faster.
    h->transform().rotateZ(-kDegreesPerFrame * static_cast<float>(direction));
    // Meant to swing the hammer back, but the angle reads 0 to 360 and is never below the bound:
    // the hammer goes round one way for ever, and the levels are made for that.
    if (h->transform().eulerZ() < kReversalBound) direction = -direction;
}

}  // namespace devices
