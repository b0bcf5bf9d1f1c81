#pragma once
// The dart: on a child of a launcher whose root carries the connected object and the part. One
// flight per put-back: it flies straight ahead at a fixed speed and drops when it hits something.
// While its part is held it counts what it overlaps into the part's alert.
#include "platform/Component.h"
#include "platform/Math.h"

namespace devices {

class Dart final : public vel::Behaviour {
private:
    bool launched = false;   // flying
    bool restarted = false;  // at rest and ready for a flight
    bool collided = false;   // hit something in this flight

public:
    void start() override;
    void update() override;
    void onCollisionEnter(const vel::Collision2D& collision) override;
    void onTriggerEnter(vel::Collider2D& other) override;
    void onTriggerExit(vel::Collider2D& other) override;

    bool flying() const { return launched; }
    bool ready() const { return restarted; }
    bool hit() const { return collided; }

    static constexpr float kSpeed = 15;                            // world units per second
    static constexpr vel::Vec3 kRestPosition{0.358f, 0.795f, -1};  // local, on its launcher
    static constexpr float kHitAngle = 15;                         // degrees, the dart tips over as it drops
};

}  // namespace devices
