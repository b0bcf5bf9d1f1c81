#pragma once
// The rating prompt's "rate now": opens the store page, unlocks the next levels as a thank-you,
// never asks again and goes to the level select.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace frontend {

class UIRateRateButton final : public vel::Behaviour {
public:
    vel::ClipRef clickSound;

    static void describe(vel::Describe<UIRateRateButton>& d);

    bool handlesPointer() const override { return true; }
    void onPointerDown() override;

    /// Levels unlocked from the current level number on, that one included.
    static constexpr int kUnlockedLevels = 6;

private:
    void LoadLevels();
};

}  // namespace frontend
