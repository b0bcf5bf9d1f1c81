#pragma once
// The title's play button: once the lid is open it rolls to its place, turning like a wheel; a
// press opens the level select (or, on the stay-tuned screen, the title screen again).
#include "platform/Component.h"
#include "platform/Refs.h"

namespace frontend {

class TitlePlayButton final : public vel::Behaviour {
public:
    /// Where the button rolls to (only its position is used).
    vel::ObjectRef target;
    /// World units per second.
    float speed = 0;
    vel::ClipRef clickSound;

    /// Degrees the button turns each frame, clockwise, while and after it rolls.
    static constexpr float kTurnPerFrame = 2.0f;
    /// The press plays the click, then leaves this long after.
    static constexpr float kActionDelay = 0.15f;

    static void describe(vel::Describe<TitlePlayButton>& d) {
        d.field("target", &TitlePlayButton::target);
        d.field("speed", &TitlePlayButton::speed);
        d.field("clickSound", &TitlePlayButton::clickSound);
        d.operation("LoadLevels", &TitlePlayButton::LoadLevels);
    }

    void update() override;

    bool handlesPointer() const override { return true; }
    void onPointerDown() override;

private:
    void LoadLevels();
};

}  // namespace frontend
