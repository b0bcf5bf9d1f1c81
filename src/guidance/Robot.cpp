/*
 * Runs the shared speech cycle each frame, which puts the robot at kStandAt whenever no in-level
 * screen covers the level.
 */
#include "guidance/Robot.h"

#include "guidance/RobotHost.h"

namespace guidance {

void Robot::describe(vel::Describe<Robot>& d) {
    d.field("speechBaloon", &Robot::speechBaloon)
        .field("textUpdated", &Robot::textUpdated)
        .field("animator", &Robot::animator)
        .field("jump", &Robot::jump)
        .field("talk", &Robot::talk)
        .field("talk2", &Robot::talk2);
}

void Robot::update() { speechCycle(*this, kStandAt); }

}  // namespace guidance
