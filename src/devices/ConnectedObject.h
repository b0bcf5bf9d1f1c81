#pragma once
// The game's common actuator. It does nothing until a controlling object is touched during a run;
// then it launches once (its look, its sounds, a short puff of force) and at the stop it puts
// itself back. Gloves, fists, cannon balls, catapult hands and darts watch its two flags.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace vel {
class Animator;
}

namespace devices {

class ConnectedObject final : public vel::Behaviour {
public:
    // Fields in their declared order; the public ones without a code default come from the data.
    bool launched = false;   // a controlling object asked for the launch; cleared by the put-back
    bool restarted = false;  // put back and not launched since: readers hold their moving piece at rest
    vel::SpriteRef defaultSprite;
    vel::SpriteRef enabledSprite;
    vel::ClipRef sound;
    bool effectorTemporary = false;  // the force area switches itself off 0.5 s after the launch

private:
    vel::ObjectRef anim;  // the holder of the animator, taken at creation when `animated`

public:
    vel::ObjectRef animatedObject;
    bool animated = false;  // launch and put-back drive the animator's "Enabled" instead of the sprites
    bool animationComplete = false;

    static void describe(vel::Describe<ConnectedObject>& d);

    void awake() override;
    void fixedUpdate() override;

    void Launch();
    void Restart();
    void EnableEffector();
    void DisableEffector();
    /// Clears `restarted` only; nothing in the game calls it.
    void ResetRestart();

    static constexpr float kEffectorTime = 0.5f;

private:
    vel::Animator* animator() const;
    vel::GameObject* child(const char* name) const;
    void showExtraLayer(bool shown);
    void retraceOutline(const vel::SpriteRef& sprite);
};

}  // namespace devices
