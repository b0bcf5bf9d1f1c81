/*
 * Polls the shared level flags each frame: the first frame without a canvas books the hand and
 * moves the robot, and a started level takes the hand away.
 */
#include "guidance/TutorialLevel1.h"

#include "core/LevelManager.h"
#include "guidance/Hands.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace guidance {

using core::LevelManager;

void TutorialLevel1::describe(vel::Describe<TutorialLevel1>& d) {
    d.field("hand", &TutorialLevel1::hand);
    d.operation("ShowHand", &TutorialLevel1::ShowHand);
}

void TutorialLevel1::update() {
    if (!LevelManager::canvasDisplayed && !handShown) {
        invoke(&TutorialLevel1::ShowHand, kDelay);
        handShown = true;
        if (vel::GameObject* robot = engine().find(kTutorialRobot)) robot->transform().setPosition(kRobotAt);
    }
    // Repeated throughout the run, so a hand whose delay ends after the start is removed too.
    if (LevelManager::levelStarted) removeHand(engine(), kTapHand);
}

void TutorialLevel1::ShowHand() { showHandBy(engine(), hand, kStartButton, kStartButtonOffset); }

}  // namespace guidance
