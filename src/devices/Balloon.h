#pragma once
// The balloon, a breakable target: a "SharpObject"-tagged body bursts it at a touch, a pointed
// object only when its sharp tip really struck it. Each burst counts as a reached target. It is
// whole again on every frame of the stopped state.
#include <string>

#include "platform/Component.h"
#include "platform/Refs.h"

namespace devices {

class Balloon final : public vel::Behaviour {
private:
    vel::ObjectRef anim;  // the holder of the burst animation

public:
    vel::ObjectRef animatedObject;

private:
    vel::ObjectRef collidedObject;  // the pointed object that last struck it

public:
    vel::ClipRef sound;  // the burst

private:
    std::string collidedWithTag;  // what burst it in this run; "" at rest
    bool exploded = false;        // burst by a sharp tip in this run

public:
    static void describe(vel::Describe<Balloon>& d);

    void start() override;
    void update() override;
    void onCollisionEnter(const vel::Collision2D& collision) override;
    void Explode();

    bool burstByTip() const { return exploded; }
    const std::string& burstBy() const { return collidedWithTag; }
    static constexpr float kExplodeDelay = 0.005f;  // the tip's own report comes in the same step

private:
    void burst();
};

}  // namespace devices
