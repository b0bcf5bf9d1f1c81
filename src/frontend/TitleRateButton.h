#pragma once
// The title's rate button: opens the app's page in the store.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace frontend {

class TitleRateButton final : public vel::Behaviour {
public:
    vel::ClipRef clickSound;

    static void describe(vel::Describe<TitleRateButton>& d) {
        d.field("clickSound", &TitleRateButton::clickSound);
        d.operation("RateLink", &TitleRateButton::RateLink);
    }

    bool handlesPointer() const override { return true; }
    void onPointerDown() override;

private:
    void RateLink();
};

}  // namespace frontend
