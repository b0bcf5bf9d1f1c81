/*
 * Walks the player through the level by polling LevelManager's flags and the state of one part in
 * update. The counter starts orders the run, stop and drag steps, while three booleans make the
 * other steps happen once. Several steps show their hand only after a delay, so the player may
 * have moved on by then; the delayed methods and the last step allow for that. Each step removes
 * the hand of the one before and then shows its own.
 */
#include "guidance/TutorialLevel2.h"

#include "core/LevelManager.h"
#include "guidance/Hands.h"
#include "parts/Part.h"
#include "platform/DataLoader.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace guidance {

using core::LevelManager;

void TutorialLevel2::describe(vel::Describe<TutorialLevel2>& d) {
    d.field("hand", &TutorialLevel2::hand)
        .field("hand1", &TutorialLevel2::hand1)
        .field("hand2", &TutorialLevel2::hand2)
        .field("xMin", &TutorialLevel2::xMin)
        .field("xMax", &TutorialLevel2::xMax)
        .field("yMin", &TutorialLevel2::yMin)
        .field("yMax", &TutorialLevel2::yMax);
    d.operation("ShowHand1", &TutorialLevel2::ShowHand1)
        .operation("ShowHand1a", &TutorialLevel2::ShowHand1a)
        .operation("ShowHand2", &TutorialLevel2::ShowHand2)
        .operation("ShowHand3", &TutorialLevel2::ShowHand3)
        .operation("ShowHand1b", &TutorialLevel2::ShowHand1b);
}

void TutorialLevel2::start() {
    starts = 0;
    // Looked up once for step 4: a null result here leaves that step off, while step 5 searches by
    // name again.
    go = engine().find(kPart);
}

void TutorialLevel2::update() {
    vel::Engine& e = engine();
    // 1: the start button, once the intro screen has closed.
    if (!LevelManager::canvasDisplayed && !handShown) {
        invoke(&TutorialLevel2::ShowHand1, kStartHandDelay);
        handShown = true;
    }
    // 2: the first run.
    if (LevelManager::levelStarted && starts == 0) {
        removeHand(e, kTapHand);
        // Advanced at once and not after the delay, so this block runs for one frame only and
        // ShowHand1a can tell whether the run is still on.
        starts = 1;
        invoke(&TutorialLevel2::ShowHand1a, kStopHandDelay);
    }
    // 3: the stop.
    if (!LevelManager::levelStarted && starts == 1) {
        starts = 2;
        removeHand(e, kTapHand);
        invoke(&TutorialLevel2::ShowHand2, kDragHandDelay);
    }
    // The player has found the part: the drag hand is no longer needed.
    if (LevelManager::lastTouched) removeHand(e, kDragHand);
    // 4: the part let go inside the area.
    if (go && !nextHand) {
        vel::Vec3 p = go->transform().position();
        auto* part = go->getComponent<parts::Part>();
        // A part merely dragged across the area doesn't count: it has to be inside and released.
        // One without a Part component counts as released.
        bool held = part && part->objectTouched;
        if (xMin < p.x && p.x < xMax && yMin < p.y && p.y < yMax && !held) {
            nextHand = true;
            ShowHand3();
        }
    }
    // 5: the part flipped.
    vel::GameObject* part = e.find(kPart);
    // The flip is read from the sign of the scale: a mirrored part has a negative x.
    if (part && part->transform().localScale().x < 0 && !doubleClicked) {
        removeHand(e, kTapHand);
        if (vel::GameObject* marker = e.find(kMarker)) e.destroy(marker);
        doubleClicked = true;
        ShowHand1b();
    }
    // 6: the second run; the tutorial is over.
    if (LevelManager::levelStarted && starts >= 2) {
        removeHand(e, kTapHand);
        removeHand(e, kDragHand);
        removeHand(e, kDoubleTapHand);
    }
}

void TutorialLevel2::ShowHand1() {
    removeHand(engine(), kTapHand);
    showHandBy(engine(), hand, kStartButton, kStartButtonOffset);
}

void TutorialLevel2::ShowHand1a() {
    if (starts != 1) return;  // stopped already: step 3 has gone on without this hand
    removeHand(engine(), kTapHand);
    showHandBy(engine(), hand, kStartButton, kStartButtonOffset);
    robotSays(engine(), kTutorialRobot, "Push \nStop Button");
}

void TutorialLevel2::ShowHand2() {
    vel::Engine& e = engine();
    removeHand(e, kTapHand);
    if (vel::GameObject* marker = e.find(kMarker)) marker->transform().setPosition(kMarkerAt);
    showHandBy(e, hand1, kPart, kDragHandOffset);
    // Takes starts from 2 to 3, the value ShowHand1b insists on before it points at the start
    // button again.
    starts += 1;
    robotSays(e, kTutorialRobot, "Drag \nThe Part");
}

void TutorialLevel2::ShowHand3() {
    vel::Engine& e = engine();
    removeHand(e, kTapHand);
    removeHand(e, kDragHand);
    // Without hand2 there is no rotation to borrow, so the hand is left out, but the marker still
    // shrinks and the robot still speaks.
    if (!hand2.empty()) showHandBy(e, hand, kPart, kFlipHandOffset, e.loader().templateRotation(hand2.name));
    if (vel::GameObject* marker = e.find(kMarker))
        marker->transform().setLocalScale({kMarkerShrunk, kMarkerShrunk, kMarkerShrunk});
    robotSays(e, kTutorialRobot, "Flip and \nAdjust it");
}

void TutorialLevel2::ShowHand1b() {
    if (starts != 3) return;  // flipped before the drag step: the marker goes, nothing else
    vel::Engine& e = engine();
    removeHand(e, kTapHand);
    showHandBy(e, hand, kStartButton, kStartButtonOffset);
    if (vel::GameObject* robot = e.find(kTutorialRobot)) robot->transform().setPosition(kRobotLastAt);
    robotSays(e, kTutorialRobot, "Push \nPlay Button");
}

}  // namespace guidance
