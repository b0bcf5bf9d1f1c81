/*
 * Counts a target's arrival at a goal, marking the Part on its own object and raising the tally
 * that LevelManager checks in its physics step.
 */
#include "level/TargetObject.h"

#include <string>

#include "core/LevelManager.h"
#include "parts/Part.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/physics/Collider2D.h"

namespace level {

using core::LevelManager;

void TargetObject::onTriggerEnter(vel::Collider2D& other) {
    auto* part = gameObject().getComponent<parts::Part>();
    const std::string& tag = other.gameObject().tag;
    // `Part::onTriggerEnter` tests and sets the same flag, so one arrival is not counted twice;
    // `PartRestart` clears it for the next run.
    if (!LevelManager::levelStarted || !part || part->targetReached || tag != "Goal") return;
    vel::Log::debug("Collided object reached " + tag);
    part->targetReached = true;
    LevelManager::targetsCompleted += 1;
    vel::Log::debug("TARGET" + std::to_string(LevelManager::targetsCompleted));
}

}  // namespace level
