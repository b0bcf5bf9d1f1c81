#pragma once
// The cannon ball: set going by the connected object on its own object, it flies a parabolic arc
// to its target point (in its parent's space); once it hits something it falls with one push
// along its heading. While its connected object stays put back it is held in the muzzle.
#include "platform/Component.h"
#include "platform/Math.h"

namespace devices {

class CannonBall final : public vel::Behaviour {
public:
    vel::Vec3 targetPos;  // in the parent's space
    float speed = 10;     // local x units per second
    float arcHeight = 1;  // above the straight line, at its middle

private:
    vel::Vec3 startPos;
    vel::Vec3 nextPos;
    bool collided = false;  // hit something in this flight
    bool isTrigger = true;  // the circle collider still has to turn solid for the run

public:
    static void describe(vel::Describe<CannonBall>& d) {
        d.field("targetPos", &CannonBall::targetPos)
            .field("speed", &CannonBall::speed)
            .field("arcHeight", &CannonBall::arcHeight);
    }

    /// The rotation about z, in degrees, that points +x along `forward`.
    static vel::Quat LookAt2D(vel::Vec2 forward);

    void start() override;
    void update() override;
    void onCollisionEnter(const vel::Collision2D& collision) override;

    bool hit() const { return collided; }
    vel::Vec3 restPosition() const { return startPos; }
    static constexpr float kHitPush = 25000;  // newtons along the heading, over one physics step
};

}  // namespace devices
