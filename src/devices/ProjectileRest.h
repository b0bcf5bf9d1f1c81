#pragma once
// Keeps a projectile of a device (a cannon ball, a catapult hand) still between runs: while the
// connected object on its object stays put back, its body is held as the template made it (gravity
// scale, no motion, its first angle). The projectile's own behaviour holds its place.
#include "platform/Component.h"

namespace devices {

class ProjectileRest final : public vel::Behaviour {
public:
    void start() override;
    void update() override;

private:
    float gravityScale = 0;
    float angle = 0;  // local z, degrees
};

}  // namespace devices
