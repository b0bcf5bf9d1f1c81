#pragma once
// The sharp tip of a pointed object, on its child "Sharp Object Child": a collider that is live
// only while a run goes on and remembers the last object it struck (a balloon asks it whether
// the point really touched it).
#include "platform/Component.h"
#include "platform/Refs.h"

namespace devices {

class SharpObjectChild final : public vel::Behaviour {
private:
    bool launched = false;  // the tip is live for the current run

public:
    vel::ObjectRef collided;  // the last object struck in this run; none while the run is stopped

    void start() override;
    void update() override;
    void onCollisionEnter(const vel::Collision2D& collision) override;

    bool live() const { return launched; }
};

}  // namespace devices
