#pragma once
// The magnet: its force area (child "Effector") is on during a run and off after the stop, and it
// sounds when something magnetic (layer 15) comes into the area.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace devices {

class Magnet final : public vel::Behaviour {
public:
    vel::ClipRef sound;

    static void describe(vel::Describe<Magnet>& d);

    void update() override;
    void onTriggerEnter(vel::Collider2D& other) override;

    bool isLaunched() const { return launched; }

    static constexpr int kMagneticLayer = 15;

private:
    bool launched = false;  // the force area is on for this run
};

}  // namespace devices
