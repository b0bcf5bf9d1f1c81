#pragma once
// The mover: slides its object straight to a mark at a steady speed, on every physics step whatever
// the level is doing, and may stop game time once it is there.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace devices {

class MoveToPosition final : public vel::Behaviour {
public:
    vel::ObjectRef target;  // the mark
    float speed = 0;        // world units per second
    bool pause = false;     // stop game time on arrival

    static void describe(vel::Describe<MoveToPosition>& d);

    void fixedUpdate() override;

    bool hasArrived() const { return arrived; }

private:
    bool arrived = false;  // never cleared: one stop of time per scene
};

}  // namespace devices
