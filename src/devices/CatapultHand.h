#pragma once
// The catapult hand: set going by the connected object on its own object, it turns about its
// pivot a fixed angle every frame until it hits something, and is then flung along its heading.
// While its connected object stays put back it is held at its pivot.
#include "platform/Component.h"
#include "platform/Math.h"

namespace devices {

class CatapultHand final : public vel::Behaviour {
public:
    float rotationSpeed = 10;  // degrees a frame

private:
    int rotationDirection = 1;  // +1 turns clockwise
    vel::Vec3 startPos;
    bool collided = false;
    bool isTrigger = true;

public:
    static void describe(vel::Describe<CatapultHand>& d) {
        d.field("rotationSpeed", &CatapultHand::rotationSpeed);
    }

    void start() override;
    void update() override;
    void onCollisionEnter(const vel::Collision2D& collision) override;

    bool hit() const { return collided; }
};

}  // namespace devices
