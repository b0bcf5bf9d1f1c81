#pragma once
// The mover: slides its object straight to a mark at a steady speed, on every physics step whatever
// the level is doing, and may stop game time once it is there. A level that wants a ride instead
// (a lift, a conveyor sled) sets `duringRuns`: then it moves only while a run goes on, by its
// body's velocity so that what stands on it is carried, and every stop brings it back.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace devices {

class MoveToPosition final : public vel::Behaviour {
public:
    vel::ObjectRef target;  // the mark
    float speed = 0;        // world units per second
    bool pause = false;     // stop game time on arrival
    bool duringRuns = false;  // move in runs only, by velocity; back to the start at each stop

    static void describe(vel::Describe<MoveToPosition>& d);

    void fixedUpdate() override;

    bool hasArrived() const { return arrived; }

private:
    void rideStep();

    bool arrived = false;  // never cleared (unless duringRuns): one stop of time per scene
    bool started = false;  // duringRuns: the start position is taken
    bool putBack = true;   // duringRuns: back at the start since the last run began
    vel::Vec3 startPosition;
    vel::Vec3 startAngles;  // duringRuns: local angles at the start, given back with the position
};

}  // namespace devices
