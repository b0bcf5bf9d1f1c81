// The robot host on the shipped levels: the intro robot of level 3 and the tutorial robot of level 1.
#include "guidance/RobotLevelIntro.h"
#include "guidance/GuidanceFixture.h"

namespace {

using core::LevelManager;

// Opens level 3 or 1, closes the intro screen and steps the engine frame by frame while the robot
// speaks and, on level 3, leaves. playAndShow() comes after open(), because the robot holds still
// until LevelManager::canvasDisplayed falls. Its behaviour is read back from the Animator of its
// Body, its speech balloon and the clips the audio device recorded.
class RobotTest : public test::GuidanceTest {
protected:
    /// Plays the intro screen away and runs until the first frame without it; returns that time.
    double playAndShow() {
        play();
        while (LevelManager::canvasDisplayed) frames(1);
        // Taken on the first frame after canvasDisplayed falls, so the ten-second checks count
        // from here and not from the press on Play.
        return engine->time().time;
    }
    // Takes an absolute game time and runs whole frames, so it can stop slightly past t and does
    // nothing when t has already gone by.
    void runUntil(double t) {
        while (engine->time().time < t) frames(1);
    }
    bool hidden() { return animatorOf("Robot Level Intro/Body").getBool("Hide"); }
};

TEST_F(RobotTest, TheIntroRobotWaitsForTheIntroScreenThenLeavesTenSecondsAfterItFirstShows) {
    open("3");
    vel::Vec3 placed = pos("Robot Level Intro");
    seconds(4);  // the intro screen is up: the robot waits where the scene put it, unseen
    EXPECT_EQ(animatorOf("Robot Level Intro/Body").currentStateName(), "Robot_Wait");
    EXPECT_EQ(pos("Robot Level Intro").x, placed.x);
    EXPECT_EQ(played("robot-jump"), 0u);

    double shown = playAndShow();
    seconds(1.5);
    EXPECT_EQ(played("robot-jump"), 1u);
    EXPECT_EQ(talks(), std::vector<std::string>{"robot-talk-1"});
    EXPECT_TRUE(balloonShown("Robot Level Intro"));
    EXPECT_NEAR(pos("Robot Level Intro").x, 0.57f, 1e-5);

    // Counted from shown because 1.5 s are already spent; 9.95 and 10.05 bracket the ten seconds
    // with 0.05 s on each side.
    runUntil(shown + 9.95);
    EXPECT_FALSE(hidden());
    runUntil(shown + 10.05);
    EXPECT_TRUE(hidden());
    EXPECT_FALSE(balloonShown("Robot Level Intro"));
    EXPECT_EQ(played("robot-leave"), 1u);
    seconds(3);  // the later calls only confirm it
    EXPECT_EQ(played("robot-leave"), 1u);
    EXPECT_EQ(animatorOf("Robot Level Intro/Body").currentStateName(), "Robot_Hide");
    EXPECT_FALSE(balloonShown("Robot Level Intro"));
}

TEST_F(RobotTest, TheFirstPressOnAPartSendsTheIntroRobotAwayAndLaterPressesChangeNothing) {
    open("3");
    ASSERT_TRUE(LevelManager::introRobot);
    playAndShow();
    seconds(1);
    tap("Plank(Clone)");
    EXPECT_FALSE(LevelManager::introRobot);
    EXPECT_TRUE(object("Robot Level Intro").getComponent<guidance::RobotLevelIntro>()->hideRobot);
    EXPECT_TRUE(hidden());
    EXPECT_FALSE(balloonShown("Robot Level Intro"));
    EXPECT_EQ(played("robot-leave"), 1u);
    tap("Wall(Clone)");
    // With the second before the first press this runs past the ten-second leave, which must not
    // play robot-leave again.
    seconds(11);
    EXPECT_EQ(played("robot-leave"), 1u);
}

TEST_F(RobotTest, WithTheSoundOffOnlyTheTalkingStateStillChirps) {
    // Replaces the 1 stored by prepare() before the scene loads, so the robot's whole stay runs
    // with the sound off.
    store->setInt(core::kSound, 0);
    open("3");
    playAndShow();
    seconds(12);
    EXPECT_TRUE(hidden());
    for (const char* clip : {"robot-jump", "robot-talk-1", "robot-talk-2", "robot-leave"}) EXPECT_EQ(played(clip), 0u) << clip;
    EXPECT_EQ(played("robot-blip"), 1u);  // one speech, one chirp
    ASSERT_EQ(audio->played().front().clip, "robot-blip");
    EXPECT_EQ(audio->played().front().volume, 1.0f);
}

TEST_F(RobotTest, TheTutorialRobotSpeaksEachNewTextWithTheTalkingSoundsInTurnAndNeverLeaves) {
    open("1");
    playAndShow();
    seconds(2);
    EXPECT_EQ(talks(), std::vector<std::string>{"robot-talk-1"});
    EXPECT_EQ(balloonText("Robot Tutorial"), "Plank first,\nthen Play!");
    guidance::robotSays(*engine, guidance::kTutorialRobot, "Second");
    seconds(2);
    guidance::robotSays(*engine, guidance::kTutorialRobot, "Third");
    seconds(2);
    EXPECT_EQ(talks(), (std::vector<std::string>{"robot-talk-1", "robot-talk-2", "robot-talk-1"}));
    EXPECT_EQ(played("robot-blip"), 3u);
    EXPECT_EQ(balloonText("Robot Tutorial"), "Third");
    // The waits now add up to 18 s after the intro, well past the ten at which the intro robot
    // goes.
    seconds(12);
    EXPECT_TRUE(balloonShown("Robot Tutorial"));
    EXPECT_FALSE(animatorOf("Robot Tutorial/Body").getBool("Hide"));
    EXPECT_EQ(played("robot-leave"), 0u);
}

}  // namespace
