/*
 * Turns game moments into named analytics events and hands each to whichever analytics service is
 * installed when the call is made. Nothing is stored here: the level events read
 * LevelManager::levelNumber at the call, so a caller that also changes that number decides by its
 * order which level is reported.
 */
#include "services/UAReporting.h"

#include <cmath>

#include "core/LevelManager.h"
#include "platform/Log.h"
#include "platform/services/Services.h"

namespace services {

using core::LevelManager;

// LevelCompleted is not registered here, being the one event method that takes arguments.
void UAReporting::describe(vel::Describe<UAReporting>& d) {
    d.operation("LevelStarted", &UAReporting::LevelStarted);
    d.operation("LevelSkipped", &UAReporting::LevelSkipped);
    d.operation("RateYes", &UAReporting::RateYes);
    d.operation("RateNo", &UAReporting::RateNo);
    d.operation("RateRemind", &UAReporting::RateRemind);
}

// Widening a float to double is exact, so the cast can neither create nor lose a half: 2.5 gives 2
// and 3.5 gives 4.
int UAReporting::roundHalfToEven(float seconds) {
    // nearbyint rounds to even under the default rounding mode.
    return static_cast<int>(std::nearbyint(static_cast<double>(seconds)));
}

void UAReporting::LevelStarted() {
    vel::Services::analytics().customEvent("levelStarted", {{"levelStarted", LevelManager::levelNumber}});
}

void UAReporting::LevelCompleted(int coinsCollected, float totalTime) {
    vel::Services::analytics().customEvent("levelCompleted", {{"levelCompleted", LevelManager::levelNumber},
                                                              {"coinsCollected", coinsCollected},
                                                              {"totalTime", roundHalfToEven(totalTime)}});
}

void UAReporting::LevelSkipped() {
    vel::Services::analytics().customEvent("levelSkipped", {{"levelSkipped", LevelManager::levelNumber}});
}

void UAReporting::RateYes() {
    vel::Log::debug("RateYes");
    vel::Services::analytics().customEvent("rateYes", {{"rateYes", 1}});
}

void UAReporting::RateNo() {
    vel::Log::debug("RateNo");
    vel::Services::analytics().customEvent("rateNo", {{"rateNo", 1}});
}

void UAReporting::RateRemind() {
    vel::Log::debug("RateRemind");
    vel::Services::analytics().customEvent("rateRemind", {{"rateRemind", 1}});
}

}  // namespace services
