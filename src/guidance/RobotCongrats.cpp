/*
 * Takes the congratulating robot through the same per-frame speech cycle as Robot; the shared
 * templates reach its fields by name, so those names must match.
 */
#include "guidance/RobotCongrats.h"

#include "guidance/RobotHost.h"

namespace guidance {

void RobotCongrats::describe(vel::Describe<RobotCongrats>& d) {
    d.field("speechBaloon", &RobotCongrats::speechBaloon)
        .field("textUpdated", &RobotCongrats::textUpdated)
        .field("animator", &RobotCongrats::animator)
        .field("jump", &RobotCongrats::jump)
        .field("talk", &RobotCongrats::talk)
        .field("talk2", &RobotCongrats::talk2);
}

void RobotCongrats::update() { speechCycle(*this, kStandAt); }

}  // namespace guidance
