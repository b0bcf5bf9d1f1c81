#pragma once
// The analytics object: sends the game's six custom events through the analytics service.
#include "platform/Component.h"

namespace services {

class UAReporting final : public vel::Behaviour {
public:
    static void describe(vel::Describe<UAReporting>& d);

    void LevelStarted();
    void LevelCompleted(int coinsCollected, float totalTime);
    void LevelSkipped();
    void RateYes();
    void RateNo();
    void RateRemind();

    /// Whole seconds, an exact half going to the even neighbour (90.5 → 90, 91.5 → 92).
    static int roundHalfToEven(float seconds);
};

}  // namespace services
