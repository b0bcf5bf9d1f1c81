// The intro, pause and clear screens' buttons, the switches, the delayed loads and the rating
// prompt's due rule. Clears are reached by counting the targets in, without the physics.
#include <gtest/gtest.h>

#include "level/GUIManager.h"
#include "level/LevelFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/UIElement.h"

namespace {

using core::GameManager;
using core::LevelManager;
using level::GUIManager;

// Each test opens a level scene, presses buttons by object name through the pointer, and reads the
// outcome from LevelManager's and GameManager's static fields, the stored settings, the time scale
// and the scene now loaded. The usual path is openAndPlay, then clearWith, then a button, then
// enough game time for a delayed load. Those static fields outlive a scene, so the tests that loop
// over cases call fresh() before opening the level again. Short waits on both sides of a deadline
// show when a load happens, not only that it does.
class LevelScreensTest : public test::LevelTest {
protected:
    /// Level 7 open and its intro dismissed.
    void openAndPlay() {
        open("7");
        click("Play");
    }
    /// The targets are in: the clear screen is up 1.75 s later, showing `coins` coins.
    void clearWith(int coins) {
        // Copying the total instead of writing 2 keeps this right for whatever number of targets
        // the open level has.
        LevelManager::targetsCompleted = LevelManager::totalTargets;
        LevelManager::coinsCollected = coins;
        // Completion is found in a physics step, not by the assignment, so frames have to run
        // before the flag is read.
        frames(2);
        // ASSERT macros return from the function they stand in, so the helper has to be void, and
        // a failure here ends the helper but not the test that called it.
        ASSERT_TRUE(LevelManager::levelCompleted);
        seconds(LevelManager::kClearDelay);
        ASSERT_TRUE(find("Level Clear(Clone)"));
    }
    // The named object must carry a UIImage, because the component pointer is used without a
    // check.
    std::string shown(const std::string& name) {
        return object(name).getComponent<vel::UIImage>()->shownSprite().name;
    }
    std::string text(const std::string& name) { return object(name).getComponent<vel::UIText>()->text; }
    vel::AudioSource& music() { return *object("BackgroundMusic").getComponent<vel::AudioSource>(); }
};

TEST_F(LevelScreensTest, TheIntroShowsTheGoalAndTheSwitchesAsStored) {
    struct Case {
        int sound, music;
        const char *soundPicture, *musicPicture;
    };
    // The mixed rows matter most: {0, 1} must show sound off beside music on, which would fail if
    // one picture followed the other's setting.
    const Case cases[] = {{1, 1, "button-sound-on", "button-music-on"},
                          {0, 1, "button-sound-off", "button-music-on"},
                          {1, 0, "button-sound-on", "button-music-off"},
                          {0, 0, "button-sound-off", "button-music-off"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sound) + std::to_string(c.music));
        fresh();
        // Stored before open(), because the pictures are checked as the intro first shows them,
        // with no press in between.
        store->setInt(core::kSound, c.sound);
        store->setInt(core::kMusic, c.music);
        open("7");
        EXPECT_TRUE(LevelManager::canvasDisplayed);
        EXPECT_EQ(text("Goal Text"), "Drop both balls into their baskets.");
        EXPECT_EQ(text("Goal Number"), "7");
        EXPECT_EQ(shown("Sound"), c.soundPicture);
        EXPECT_EQ(shown("Music"), c.musicPicture);
    }
}

TEST_F(LevelScreensTest, PlayOpensTheLevel) {
    open("7");
    EXPECT_TRUE(LevelManager::levelPaused);
    tap("CPanel Start");  // the screen is up: the control panel keeps quiet
    EXPECT_FALSE(LevelManager::levelStarted);
    // A planted leftover, so that the zero after Play shows a reset and not merely an untouched
    // count.
    LevelManager::coinsCollected = 2;
    click("Play");
    EXPECT_EQ(alive("Level Intro(Clone)"), 0);
    EXPECT_FALSE(LevelManager::levelPaused);
    EXPECT_FALSE(LevelManager::canvasDisplayed);
    EXPECT_EQ(LevelManager::coinsCollected, 0);
    // One click for two presses: the tap on the blocked control panel made no sound.
    EXPECT_EQ(played("click"), 1u);
    tap("CPanel Start");
    EXPECT_TRUE(LevelManager::levelStarted);
}

TEST_F(LevelScreensTest, SwitchingTheSoundOnFreezesTheGameBehindTheIntroUntilPlay) {
    open("7");
    click("Sound");  // off: silent, time runs
    EXPECT_EQ(store->getInt(core::kSound), 0);
    EXPECT_EQ(shown("Sound"), "button-sound-off");
    EXPECT_EQ(played("click"), 0u);
    EXPECT_EQ(timeScale(), 1);

    click("Sound");  // on: the click is heard, then the game stands still
    EXPECT_EQ(store->getInt(core::kSound), 1);
    EXPECT_EQ(shown("Sound"), "button-sound-on");
    EXPECT_EQ(played("click"), 1u);
    EXPECT_EQ(timeScale(), 0);
    // now() is game time, so at a time scale of 0 a further second of frames must leave it exactly
    // equal.
    double frozenAt = now();
    seconds(1);
    EXPECT_EQ(now(), frozenAt);

    click("Play");
    EXPECT_EQ(timeScale(), 1);
    tap("CPanel Start");
    const float y = object("Ball B").transform().position().y;
    seconds(0.5);
    EXPECT_GT(now(), frozenAt + 0.4);
    EXPECT_LT(object("Ball B").transform().position().y, y - 0.1);  // the machine runs
}

// The stored value, the picture and the audio source's mute are separate states, so all three are
// checked after both presses.
TEST_F(LevelScreensTest, TheMusicSwitchMutesAndUnmutesTheBackgroundMusic) {
    open("7");
    click("Music");
    EXPECT_EQ(store->getInt(core::kMusic), 0);
    EXPECT_EQ(shown("Music"), "button-music-off");
    EXPECT_TRUE(music().mute);
    click("Music");
    EXPECT_EQ(store->getInt(core::kMusic), 1);
    EXPECT_EQ(shown("Music"), "button-music-on");
    EXPECT_FALSE(music().mute);
}

TEST_F(LevelScreensTest, MenuAndCloseLeaveForTheLevelSelectAfterAClick) {
    for (const char* button : {"Menu", "Close"}) {
        SCOPED_TRACE(button);
        fresh();
        open("7");
        click(button);
        EXPECT_EQ(played("click"), 1u);
        seconds(0.1);
        // Still here at 0.1 s and gone by 0.2 s: the two checks bracket the delay before the load.
        EXPECT_EQ(scene(), "7");
        seconds(0.1);
        EXPECT_EQ(scene(), "UI03 Levels");
        EXPECT_EQ(timeScale(), 1);
    }
}

TEST_F(LevelScreensTest, TheIntrosMenuOpensTheRatingPromptWhenDueAndItsOwnLoadIsDropped) {
    // Set directly to the limit, so the prompt is due without playing a single clear.
    GameManager::solvedCounter = GUIManager::kClearsBeforePrompt;
    open("7");
    click("Menu");
    EXPECT_EQ(scene(), "UI06 Rate");
    EXPECT_EQ(GameManager::solvedCounter, 0);
    // Long enough for the Menu's own delayed load to fall due; had it survived, the level select
    // would have replaced the prompt.
    seconds(0.5);
    EXPECT_EQ(scene(), "UI06 Rate");
}

TEST_F(LevelScreensTest, PauseShowsTheScreenOverARunThatGoesOnAndResumeTakesItAway) {
    openAndPlay();
    tap("CPanel Start");
    tap("CPanel Pause");
    ASSERT_TRUE(find("Level Pause(Clone)"));
    EXPECT_TRUE(LevelManager::levelPaused);
    EXPECT_TRUE(LevelManager::canvasDisplayed);
    EXPECT_EQ(text("Goal Text"), "Drop both balls into their baskets.");
    const float y = object("Ball B").transform().position().y;
    // Pausing raises flags but does not stop the physics, so the ball must have dropped further
    // behind the screen.
    seconds(0.3);
    EXPECT_LT(object("Ball B").transform().position().y, y - 0.05);
    EXPECT_TRUE(LevelManager::levelStarted);

    click("Resume");
    EXPECT_EQ(alive("Level Pause(Clone)"), 0);
    EXPECT_FALSE(LevelManager::levelPaused);
    EXPECT_FALSE(LevelManager::canvasDisplayed);
    EXPECT_TRUE(LevelManager::levelStarted);
}

TEST_F(LevelScreensTest, ResetReloadsAtOnceAndRetryAfterAFifteenthOfASecond) {
    openAndPlay();
    tap("CPanel Pause");
    vel::GameObject* before = find("Level Manager");
    click("Reset");  // press, then the release runs it; the load comes at that frame's end
    EXPECT_EQ(scene(), "7");
    // A reload ends in a scene of the same name, so a different Level Manager object is the
    // evidence. The old pointer is only compared, not followed, as its object went with the old
    // scene.
    EXPECT_NE(find("Level Manager"), before);
    EXPECT_TRUE(find("Level Intro(Clone)"));

    click("Play");
    clearWith(0);
    before = find("Level Manager");
    click("Retry");
    // The run's flags change with the press itself, while the old scene is still up and the load
    // is waiting.
    EXPECT_FALSE(LevelManager::levelStarted);
    EXPECT_TRUE(LevelManager::levelRestarted);
    EXPECT_FALSE(LevelManager::levelCompleted);
    seconds(0.1);
    EXPECT_EQ(find("Level Manager"), before);
    seconds(0.1);
    EXPECT_NE(find("Level Manager"), before);
    EXPECT_TRUE(find("Level Intro(Clone)"));
}

TEST_F(LevelScreensTest, NextOpensTheRatingPromptOnTheThirteenthClearUnlessThePlayerSaidNever) {
    struct Case {
        const char* name;
        int clearsBefore, dontAsk;
        const char* scene;
        int counterAfter;
    };
    // The clear adds one before Next looks at the counter: 12 becomes 13 and the prompt is due, 11
    // becomes 12 and it is not. Opening the prompt sets the counter to 0; otherwise the new count
    // stays, even past the limit when the player declined.
    const Case cases[] = {
        {"13th clear", 12, 0, "UI06 Rate", 0},
        {"a later clear, still not asked", 20, 0, "UI06 Rate", 0},
        {"12th clear", 11, 0, "8", 12},
        {"never ask again", 12, 1, "8", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        store->setInt(core::kDontAsk, c.dontAsk);
        GameManager::solvedCounter = c.clearsBefore;
        openAndPlay();
        clearWith(0);
        click("Next");
        // The next level is noted even when the prompt comes first.
        EXPECT_EQ(GameManager::nextSceneName, "8");
        seconds(0.5);
        EXPECT_EQ(scene(), c.scene);
        EXPECT_EQ(GameManager::solvedCounter, c.counterAfter);
    }
}

TEST_F(LevelScreensTest, EveryClearButtonWorksAfterTheThreeCoinFreeze) {
    for (const char* button : {"Next", "Retry", "Menu", "Replay"}) {
        SCOPED_TRACE(button);
        fresh();
        openAndPlay();
        clearWith(3);
        seconds(3);
        // Without this check the buttons might be tried on a running game and the test would prove
        // nothing about the freeze.
        ASSERT_EQ(timeScale(), 0);
        click(button);
        seconds(0.3);
        EXPECT_EQ(timeScale(), 1);
        const std::string expected = std::string(button) == "Next"    ? "8"
                                     : std::string(button) == "Menu"  ? "UI03 Levels"
                                                                      : "7";
        EXPECT_EQ(scene(), expected);
        // Retry and Replay both end in scene "7", so the name cannot tell them apart: Retry
        // reloads and shows the intro, while Replay has to take the clear screen away.
        if (std::string(button) == "Retry") {
            EXPECT_TRUE(find("Level Intro(Clone)"));
        }
        if (std::string(button) == "Replay") {
            EXPECT_FALSE(find("Level Clear(Clone)"));
        }
    }
}

TEST_F(LevelScreensTest, AButtonPressedJustBeforeTheFreezeStillLeaves) {
    for (const char* button : {"Next", "Retry"}) {
        SCOPED_TRACE(button);
        fresh();
        openAndPlay();
        clearWith(3);
        // The screen froze the game 2.55 s after it opened; press 0.1 s before that, so the
        // 0.15 s delayed load falls due after it.
        seconds(2.45 - 2.0 / 60);
        // The two frames taken off the wait are those clearWith ran before its delay. A scale of 1
        // confirms that the press really comes ahead of the freeze.
        EXPECT_EQ(timeScale(), 1);
        click(button);
        // Covers both the freeze, about 0.1 s away, and the load due about 0.05 s after it; a load
        // that waited on frozen time would not arrive.
        seconds(0.5);
        EXPECT_EQ(scene(), std::string(button) == "Next" ? "8" : "7");
        EXPECT_EQ(timeScale(), 1);
        EXPECT_FALSE(find("Level Clear(Clone)"));
    }
}

}  // namespace
