#pragma once
// A level coin: the first body that touches it during a run collects it; it then grows, fades
// and is removed a second later.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Refs.h"

namespace level {

class Coin final : public vel::Behaviour {
public:
    vel::ClipRef coin;  // the pick-up sound

    static void describe(vel::Describe<Coin>& d);

    void start() override;
    void update() override;
    void onTriggerEnter(vel::Collider2D& other) override;

    /// Taken and counted (read by tests and the level checker).
    bool taken() const { return coinAdded; }

    static constexpr float kDestroyDelay = 1.0f;
    static constexpr vel::Vec3 kTakenScale{1.5f, 1.5f, 1.5f};

private:
    void DestroyCoin();

    bool action = false;
    vel::Color alphaColor;
    float timeToFade = 12;
    bool coinAdded = false;
};

}  // namespace level
