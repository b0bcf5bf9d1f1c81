#pragma once
// The pinball bumper: a placeable part that swells briefly when a falling body hits it during a
// run, then eases back to its size. The bounce itself is its collider's material.
#include "platform/Component.h"
#include "platform/Math.h"

namespace devices {

class Pinball final : public vel::Behaviour {
public:
    float speed = 0;  // rate of the scale easing, per second

    static void describe(vel::Describe<Pinball>& d);

    void awake() override;
    void update() override;
    void onCollisionEnter(const vel::Collision2D& collision) override;

    void Scale1();
    void Scale2();
    void Scale3();

    // Read by tests.
    bool isTriggered() const { return triggered; }
    float restSize() const { return size; }
    vel::Vec3 easingToward() const { return newScale; }

    static constexpr float kSwell = 0.1f;

private:
    bool triggered = false;  // never cleared: the easing goes on after the last hit
    float size = 0;
    vel::Vec3 newScale;
    vel::Vec3 newScale1;
    vel::Vec3 newScale2;
    vel::Vec3 newScale3;
};

}  // namespace devices
