#pragma once
// A trigger area (a plate, a switch, a device's own trigger) that launches a connected object
// when something runs into it during a run. Force areas (tag "Effector") do not press it.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace devices {

class ControllingObject final : public vel::Behaviour {
public:
    vel::ObjectRef affectedObject;  // carries the ConnectedObject this trigger launches

    static void describe(vel::Describe<ControllingObject>& d) {
        d.field("affectedObject", &ControllingObject::affectedObject);
    }

    void onTriggerEnter(vel::Collider2D& other) override;
};

}  // namespace devices
