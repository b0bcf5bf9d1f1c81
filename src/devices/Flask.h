#pragma once
// The flask, a breakable target: a heavy object (one with a child "Heavy") that strikes it breaks
// it, which counts as a reached target; the broken flask lets everything through. It is whole
// again on every frame of the stopped state.
#include <string>

#include "platform/Component.h"
#include "platform/Refs.h"

namespace devices {

class Flask final : public vel::Behaviour {
private:
    vel::ObjectRef anim;

public:
    vel::ObjectRef animatedObject;  // the holder of the break animation
    vel::ClipRef sound;             // the break

private:
    std::string collidedWithName;  // what broke it in this run; "" at rest

public:
    static void describe(vel::Describe<Flask>& d) {
        d.field("animatedObject", &Flask::animatedObject).field("sound", &Flask::sound);
    }

    void start() override;
    void update() override;
    void onCollisionEnter(const vel::Collision2D& collision) override;

    const std::string& brokenBy() const { return collidedWithName; }
};

}  // namespace devices
