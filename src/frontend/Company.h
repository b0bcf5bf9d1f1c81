#pragma once
// The logo screen: shows the maker's logo for a second of real time, or until the logo is tapped,
// then opens the title screen.
#include "platform/Component.h"

namespace vel {
class GameObject;
}

namespace frontend {

class Company final : public vel::Behaviour {
public:
    /// Real seconds the logo stays up (the game's time scale does not slow it).
    static constexpr float kLogoSeconds = 1.0f;

    static void describe(vel::Describe<Company>& d) { d.operation("LogoWait", &Company::LogoWait); }

    void start() override;
    /// A click on the logo picture, which passes itself: only the picture named "Company" leaves.
    void OnClicked(vel::GameObject* button);

    // The logo picture is this behaviour's own object, so a press on its collider is the click.
    bool handlesPointer() const override { return true; }
    void onPointerDown() override;

private:
    /// The end of the wait: opens the title screen.
    void LogoWait();
};

}  // namespace frontend
