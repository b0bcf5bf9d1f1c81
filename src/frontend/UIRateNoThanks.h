#pragma once
// The rating prompt's "no thanks": never asks again and goes on with the game.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace frontend {

class UIRateNoThanks final : public vel::Behaviour {
public:
    vel::ClipRef clickSound;

    static void describe(vel::Describe<UIRateNoThanks>& d);

    bool handlesPointer() const override { return true; }
    void onPointerDown() override;

private:
    void LoadLevels();
};

}  // namespace frontend
