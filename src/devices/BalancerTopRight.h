#pragma once
// The plank of a balancer part that rests tilted counter-clockwise (its left end down), at 30
// degrees; the part's frames follow the plank.
// It lays out the part's frames, is solid during a run and a trigger outside, goes back to its rest
// pose once per stop, and while the part is held its overlaps count toward the part's.
#include "devices/BalancerPlank.h"
#include "platform/Component.h"

namespace devices {

class BalancerTopRight final : public vel::Behaviour {
public:
    static constexpr BalancerTwin kTwin{30.0f, {0.85f, 1.215f, -2.3f}, true};

    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onTriggerEnter(vel::Collider2D& other) override;
    void onTriggerExit(vel::Collider2D& other) override;

    // Read by tests.
    bool isRestarted() const { return state.restarted; }
    bool seesRun() const { return state.levelStarted; }

private:
    BalancerState state;  // restarted, levelStarted
};

}  // namespace devices
