#pragma once
// The alarm clock: keeps the scene's "Alarm-Clock-Hammer" turning, one degree clockwise a frame,
// whether a run is going on or not.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace devices {

class AlarmClock final : public vel::Behaviour {
public:
    void start() override;
    void update() override;

    vel::GameObject* hammerObject() const { return hammer.get(); }
    int turnDirection() const { return direction; }

    static constexpr float kDegreesPerFrame = 1.0f;
    static constexpr float kReversalBound = -10.0f;

private:
    int direction = 1;
    vel::ObjectRef hammer;  // the first active "Alarm-Clock-Hammer" of the scene, found once
};

}  // namespace devices
