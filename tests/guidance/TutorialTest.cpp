// The three guides on the shipped level select and levels 1 and 2, driven through the pointer.
#include "guidance/TutorialLevel2.h"
#include "guidance/GuidanceFixture.h"

namespace {

using core::LevelManager;
using guidance::kDoubleTapHand;
using guidance::kDragHand;
using guidance::kTapHand;
using guidance::TutorialLevel2;

// Drives the level select and levels 1 and 2 by presses and waits, and checks which pointing hand
// is up, where it stands and what the robot says. On the levels the intro has to be played away
// first, since the guides' delays count from its closing. The level select guide keeps its state
// in the store, so it lasts from one visit to the next, while the level 2 guide moves through
// numbered steps read with guide().
class TutorialTest : public test::GuidanceTest {
protected:
    void playAndShow() {
        play();
        while (LevelManager::canvasDisplayed) frames(1);
    }
    // Zero means that no hand of any of the three kinds is left; objects already marked for
    // destruction don't count.
    int hands() { return alive(kTapHand) + alive(kDragHand) + alive(kDoubleTapHand); }
    void expectAt(const std::string& name, vel::Vec3 at) {
        vel::Vec3 p = pos(name);
        EXPECT_NEAR(p.x, at.x, 1e-4) << name;
        EXPECT_NEAR(p.y, at.y, 1e-4) << name;
        EXPECT_NEAR(p.z, at.z, 1e-4) << name;
    }
    // Gives the place a hand should have beside an object: the offset is added to x and y, but z
    // is replaced by kHandZ, whatever the object's own depth.
    vel::Vec3 by(const std::string& name, vel::Vec2 offset) {
        vel::Vec3 p = pos(name);
        return {p.x + offset.x, p.y + offset.y, guidance::kHandZ};
    }
    TutorialLevel2& guide() { return *object("Tutorial").getComponent<TutorialLevel2>(); }
    /// Level 2 open, the intro closed, its first run started and stopped after `runFor` seconds.
    void runAndStop(double runFor) {
        open("2");
        playAndShow();
        seconds(2.1);
        tap("CPanel Start");
        seconds(runFor);
        // The button that started the run also stops it, so the second tap ends the run after
        // runFor seconds.
        tap("CPanel Start");
    }
};

TEST_F(TutorialTest, TheLevelSelectHandComesAQuarterSecondIntoTheFirstVisitOnly) {
    open("UI03 Levels");
    seconds(0.2);
    EXPECT_EQ(alive(kTapHand), 0);
    EXPECT_NE(store->getInt(core::kTutorialLevelSelect), 1);
    // The checks at 0.2 and 0.3 s bracket the quarter second, and the stored flag changes together
    // with the hand's arrival.
    seconds(0.1);
    ASSERT_EQ(alive(kTapHand), 1);
    expectAt(kTapHand, by("001", {-0.35f, -0.575f}));
    EXPECT_EQ(store->getInt(core::kTutorialLevelSelect), 1);

    open("UI03 Levels");
    seconds(1);
    EXPECT_EQ(alive(kTapHand), 0);
}

TEST_F(TutorialTest, AVisitLeftBeforeTheQuarterSecondWritesNothingAndTheNextVisitShowsTheHand) {
    open("UI03 Levels");
    seconds(0.2);
    open("1");
    // Passes the moment the hand was due, to show that leaving the scene also cancels the pending
    // write of the flag.
    seconds(0.5);
    EXPECT_EQ(store->getInt(core::kTutorialLevelSelect), 0);
    open("UI03 Levels");
    seconds(0.3);
    EXPECT_EQ(alive(kTapHand), 1);
}

TEST_F(TutorialTest, LevelOnePointsAtTheStartButtonTwoSecondsAfterTheIntroUntilTheMachineRuns) {
    open("1");
    // Longer than the two-second delay, so a hand here would mean the delay ran from the loading
    // of the level and not from the end of the intro.
    seconds(3);
    EXPECT_EQ(alive(kTapHand), 0);
    playAndShow();
    seconds(1.9);
    EXPECT_EQ(alive(kTapHand), 0);
    seconds(0.2);
    ASSERT_EQ(alive(kTapHand), 1);
    expectAt(kTapHand, by("CPanel Start", guidance::kStartButtonOffset));
    // The robot's stand keeps its place; the robot the guide moved aside stays where it was put.
    expectAt("Robot Tutorial Stand", {4.7f, -2.0f, 0.0f});
    expectAt("Robot Tutorial", {3.63f, -2.0f, 0.0f});
    tap("CPanel Start");
    EXPECT_EQ(alive(kTapHand), 0);
}

TEST_F(TutorialTest, LevelTwoAStopBeforeTheStopHandSkipsIt) {
    runAndStop(1.0);
    EXPECT_EQ(guide().step(), 2);
    // The run lasted 1.0 s, so this is 1.7 s after its start; the robot's text is still the first
    // one because the stop step never spoke.
    seconds(0.7);  // past the stop hand's 1.5 s
    EXPECT_EQ(alive(kTapHand), 0);
    EXPECT_EQ(balloonText("Robot Tutorial"), "Watch it first:\npush Play!");
    seconds(0.5);  // the drag step goes on as usual
    EXPECT_EQ(guide().step(), 3);
    EXPECT_EQ(alive(kDragHand), 1);
    expectAt("InclineTemplate", TutorialLevel2::kMarkerAt);
    EXPECT_EQ(balloonText("Robot Tutorial"), "Drag \nThe Part");
}

TEST_F(TutorialTest, LevelTwoTheDragHandGoesOnceAPartHasBeenPressed) {
    // Pressed during the first run: the drag hand goes as soon as it comes.
    open("2");
    playAndShow();
    seconds(2.1);
    tap("CPanel Start");
    seconds(2);
    tap("Incline Left(Clone)");
    tap("CPanel Start");
    // Up to 90 frames, 1.5 s at 60 a second, looked at one by one so that a second drag hand would
    // show even if it lived for a single frame.
    for (int i = 0; i < 90; ++i) {
        frames(1);
        EXPECT_LE(alive(kDragHand), 1);
        if (guide().step() == 3) break;
    }
    // Without this, the check for no drag hand could pass merely because the drag step had not
    // come yet.
    ASSERT_EQ(guide().step(), 3);
    frames(1);
    EXPECT_EQ(alive(kDragHand), 0);
}

TEST_F(TutorialTest, LevelTwoWaitsForTheReleaseInTheAreaThenPointsAtTheFlipAndEndsAtTheSecondRun) {
    runAndStop(2.0);
    seconds(1.1);
    ASSERT_EQ(alive(kDragHand), 1);
    expectAt(kDragHand, by("Incline Left(Clone)", TutorialLevel2::kDragHandOffset));

    press("Incline Left(Clone)");
    EXPECT_EQ(alive(kDragHand), 0);
    dragTo({-0.45f, 0.62f, 0});
    // The part already lies in the area, so if the hand or the marker changed now, the guide would
    // be reacting to the position and not to the release.
    frames(30);  // held inside the area
    EXPECT_EQ(alive(kTapHand), 0);
    EXPECT_EQ(object("InclineTemplate").transform().localScale().x, 1.0f);
    release();
    frames(3);
    ASSERT_EQ(alive(kTapHand), 1);
    expectAt(kTapHand, by("Incline Left(Clone)", TutorialLevel2::kFlipHandOffset));
    // The flip hand goes by the tap hand's name, so its rotation is what tells it from a plain tap
    // hand.
    EXPECT_NEAR(object(kTapHand).transform().eulerZ(), 341.0f, 1e-3);  // the double-tap hand's turn
    EXPECT_EQ(object("InclineTemplate").transform().localScale().x, TutorialLevel2::kMarkerShrunk);
    EXPECT_EQ(balloonText("Robot Tutorial"), "Flip and \nAdjust it");

    tap("FlipButton");
    frames(2);
    EXPECT_EQ(alive("InclineTemplate"), 0);
    ASSERT_EQ(alive(kTapHand), 1);
    expectAt(kTapHand, by("CPanel Start", guidance::kStartButtonOffset));
    expectAt("Robot Tutorial", TutorialLevel2::kRobotLastAt);
    EXPECT_EQ(balloonText("Robot Tutorial"), "Push \nPlay Button");

    tap("CPanel Start");
    EXPECT_EQ(hands(), 0);
    seconds(1);
    tap("CPanel Start");  // a later stop brings nothing back
    // Leaves time for the delayed steps that followed the first stop; the step staying at 3 shows
    // that the guide has finished.
    seconds(3);
    EXPECT_EQ(hands(), 0);
    EXPECT_EQ(guide().step(), 3);
    // Five speeches take the two sounds in turn, so the fifth is robot-talk-1 again and the last
    // stop added no sixth.
    EXPECT_EQ(talks(), (std::vector<std::string>{"robot-talk-1", "robot-talk-2", "robot-talk-1", "robot-talk-2", "robot-talk-1"}));
}

}  // namespace
