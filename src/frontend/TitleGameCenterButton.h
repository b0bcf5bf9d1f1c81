#pragma once
// The title's leaderboard button: shows the platform's leaderboard. Android has none, so there the
// button removes itself.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace frontend {

class TitleGameCenterButton final : public vel::Behaviour {
public:
    vel::ClipRef clickSound;

    static void describe(vel::Describe<TitleGameCenterButton>& d) {
        d.field("clickSound", &TitleGameCenterButton::clickSound);
        d.operation("LoadLevels", &TitleGameCenterButton::LoadLevels);
    }

    void start() override;

    bool handlesPointer() const override { return true; }
    void onPointerDown() override;

private:
    /// Shows the leaderboard (named after the play button's action, as the scene data knows it).
    void LoadLevels();
};

}  // namespace frontend
