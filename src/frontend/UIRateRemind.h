#pragma once
// The rating prompt's "remind me later": goes on with the game and counts clears afresh.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace frontend {

class UIRateRemind final : public vel::Behaviour {
public:
    vel::ClipRef clickSound;

    static void describe(vel::Describe<UIRateRemind>& d);

    bool handlesPointer() const override { return true; }
    void onPointerDown() override;

private:
    void LoadLevels();
};

}  // namespace frontend
