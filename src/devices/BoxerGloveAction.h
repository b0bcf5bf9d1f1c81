#pragma once
// The travelling fist: on a child of a connected object, it flies straight to its target when the
// connected object launches, switches its collider off on arrival, and is put back (after an
// arrival) once the connected object is put back.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Refs.h"

namespace devices {

class BoxerGloveAction final : public vel::Behaviour {
public:
    vel::ObjectRef target;  // where the fist flies to (its world position)
    float speed = 0;        // world units per second

private:
    bool actionCompleted = false;  // arrived
    bool positionReturn = true;    // at the rest position

public:
    vel::ClipRef sound;  // the arrival

    static void describe(vel::Describe<BoxerGloveAction>& d) {
        d.field("target", &BoxerGloveAction::target)
            .field("speed", &BoxerGloveAction::speed)
            .field("sound", &BoxerGloveAction::sound);
    }

    void fixedUpdate() override;

    bool arrived() const { return actionCompleted; }
    bool atRest() const { return positionReturn; }
    static constexpr vel::Vec3 kRestPosition{0, -0.11f, -2};  // local, under the connected object
};

}  // namespace devices
