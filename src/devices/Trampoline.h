#pragma once
// The trampoline: at rest its own outline stands for it; during a run its child "CollidersAtLaunch"
// (the springy bed and the sensor over it) takes over. It shows a pressed look while something is on
// the bed and sounds when it lets go.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace devices {

class Trampoline final : public vel::Behaviour {
public:
    vel::SpriteRef defaultPosition;    // look at rest
    vel::SpriteRef triggeredPosition;  // pressed look
    vel::ClipRef sound;                // when something leaves it

    static void describe(vel::Describe<Trampoline>& d);

    void update() override;
    void onTriggerEnter(vel::Collider2D& other) override;
    void onTriggerExit(vel::Collider2D& other) override;

    /// The run colliders take over from the trampoline's own.
    void EnableColliders();
    /// Back to the look at rest and the trampoline's own collider.
    void DisableColliders();

    bool collidersActive() const { return collidersOn; }

private:
    void show(const vel::SpriteRef& sprite);

    bool collidersOn = false;
};

}  // namespace devices
