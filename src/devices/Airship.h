#pragma once
// The airship: while a run goes on it flies straight ahead at a steady speed, its engine running.
// Where it is a placeable part, the part's put-back takes it home at the stop.
#include "platform/Component.h"

namespace devices {

class Airship final : public vel::Behaviour {
private:
    bool launched = false;  // the engine runs in this run

public:
    void update() override;

    bool engineOn() const { return launched; }
    static constexpr float kSpeed = 1.9f;  // world units per second, along its heading
};

}  // namespace devices
