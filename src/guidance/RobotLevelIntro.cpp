/*
 * Runs the robot from a per-frame loop. While no canvas is up, update shows it, books its exit and
 * asks for a speech; speaking goes on in every frame, canvas or not. The exit can come from the
 * timer or from the hideRobot flag, and both end in the same repeatable method.
 */
#include "guidance/RobotLevelIntro.h"

#include "guidance/RobotHost.h"

namespace guidance {

void RobotLevelIntro::describe(vel::Describe<RobotLevelIntro>& d) {
    d.field("speechBaloon", &RobotLevelIntro::speechBaloon)
        .field("textUpdated", &RobotLevelIntro::textUpdated)
        .field("animator", &RobotLevelIntro::animator)
        .field("jump", &RobotLevelIntro::jump)
        .field("hide", &RobotLevelIntro::hide)
        .field("talk", &RobotLevelIntro::talk)
        .field("talk2", &RobotLevelIntro::talk2)
        .field("hideRobot", &RobotLevelIntro::hideRobot);
    d.operation("hideRobotMethod", &RobotLevelIntro::hideRobotMethod);
}

void RobotLevelIntro::update() {
    if (!core::LevelManager::canvasDisplayed) {
        showRobot(*this, kStandAt);
        // Asked again on every shown frame: the robot leaves 10 s after its first one, and each
        // later call only confirms it.
        invoke(&RobotLevelIntro::hideRobotMethod, kStayTime);
        askForSpeech(*this);
    }
    speak(*this);
    // Nothing here clears the flag, so once it is set the exit runs every frame; hideSoundPlayed
    // keeps its sound to one play.
    if (hideRobot) hideRobotMethod();
}

void RobotLevelIntro::hideRobotMethod() {
    setParameter(animator, kHide, true);
    if (speechBaloon) speechBaloon->setActive(false);
    if (!hideSoundPlayed) {
        core::playOneShot(hide, core::kClickVolume);
        hideSoundPlayed = true;
    }
}

}  // namespace guidance
