// The control panel's skip, pressed as a player would: straight on when the next level is open,
// the one-time question, the rewarded video and what each of its outcomes leaves, and the last level.
#include <gtest/gtest.h>

#include "level/LevelFixture.h"
#include "level/LevelButtons.h"
#include "services/AdsScripts.h"

namespace {

using core::GameManager;
using core::LevelManager;

class LevelSkipTest : public test::ServicedLevelTest {
protected:
    services::AdsScripts& controller() { return *object("AdsScripts").getComponent<services::AdsScripts>(); }
    int skipped() {
        int n = 0;
        for (const auto& e : events()) n += e.name == "levelSkipped";
        return n;
    }
};

TEST_F(LevelSkipTest, ThePressIsIgnoredUnderAScreenAndOtherwiseClicksAndReportsTheSkip) {
    open("7");
    tap("CPanel Skip");  // the intro screen covers the level
    EXPECT_EQ(played("click"), 0u);
    EXPECT_EQ(skipped(), 0);
    EXPECT_EQ(dialog().openDialog(), nullptr);

    click("Play");
    const size_t clicks = played("click");
    tap("CPanel Skip");
    EXPECT_GT(played("click"), clicks);
    ASSERT_NE(lastEvent("levelSkipped"), nullptr);
    EXPECT_EQ(lastEvent("levelSkipped")->fields, (std::vector<std::pair<std::string, int>>{{"levelSkipped", 7}}));
}

TEST_F(LevelSkipTest, OnTheLastLevelItOpensTheStayTunedScreenWithoutAVideoAndStillReportsTheSkip) {
    openAndPlay("52");
    tap("CPanel Skip");
    frames(1);
    EXPECT_EQ(scene(), "UI05 StayTuned");
    EXPECT_TRUE(logged("OPEN STAY TUNES"));
    ASSERT_NE(lastEvent("levelSkipped"), nullptr);
    EXPECT_EQ(lastEvent("levelSkipped")->fields[0].second, 52);
    EXPECT_EQ(dialog().openDialog(), nullptr);
    EXPECT_FALSE(ads().video());
    EXPECT_FALSE(store->hasKey(core::kInitialSkip));
    EXPECT_EQ(GameManager::nextSceneName, "");  // nothing was prepared
}

TEST_F(LevelSkipTest, AnOpenNextLevelLoadsAFifteenthOfASecondLaterWithNoDialogOrVideo) {
    for (int next : {core::kLevelUnlocked, core::kLevelCleared}) {
        restart();
        store->setInt("8", next);
        openAndPlay("7");
        engine->time().timeScale = 0.5f;  // whatever a device left it at, the skip runs at full speed
        const size_t clicks = played("click");
        tap("CPanel Skip");
        EXPECT_EQ(played("click"), clicks + 2) << next;  // the press, then the preparation
        EXPECT_EQ(GameManager::nextSceneName, "8") << next;
        EXPECT_EQ(timeScale(), 1.0f) << next;
        EXPECT_EQ(dialog().openDialog(), nullptr) << next;
        EXPECT_FALSE(ads().video()) << next;
        seconds(0.1);
        EXPECT_EQ(scene(), "7") << next;
        seconds(0.1);
        EXPECT_EQ(scene(), "8") << next;
        EXPECT_TRUE(logged("LEVEL LOAD")) << next;
        EXPECT_EQ(store->getInt("8"), next) << next;
        EXPECT_FALSE(store->hasKey(core::kInitialSkip)) << next;
    }
}

TEST_F(LevelSkipTest, TheFirstSkipThatNeedsAVideoAsksOnceAndANoCountsAsAsked) {
    openAndPlay("7");
    tap("CPanel Skip");
    const vel::LocalDialog::Dialog* d = dialog().openDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->title, "Unlock Next Level");
    EXPECT_EQ(d->message,
              "Would you like to watch a Reward Video and unlock next level?\nYou can replay this level later.\n\n"
              "Internet connection is required.");
    ASSERT_TRUE(d->positive && d->neutral);
    EXPECT_EQ(d->positive->label, "YES");
    EXPECT_EQ(d->neutral->label, "NO");
    EXPECT_EQ(store->getInt(core::kInitialSkip), 1);

    pressOverlay("NO");
    EXPECT_EQ(dialog().openDialog(), nullptr);
    EXPECT_FALSE(ads().video());
    EXPECT_EQ(GameManager::nextSceneName, "");  // NO prepares nothing
    EXPECT_FALSE(music().mute);
    EXPECT_EQ(store->getInt(core::kInitialSkip), 1);

    // Asked once per install: the next skip goes straight to the video.
    tap("CPanel Skip");
    frames(1);
    EXPECT_EQ(dialog().openDialog(), nullptr);
    EXPECT_TRUE(videoPlaying());
    EXPECT_EQ(store->getInt(core::kInitialSkip), 1);
    EXPECT_EQ(GameManager::nextSceneName, "8");
}

TEST_F(LevelSkipTest, YesShowsTheVideoAtOnceMutedAndAVideoWatchedToTheEndOpensAndUnlocksTheNextLevel) {
    openAndPlay("7");
    tap("CPanel Skip");
    pressOverlay("YES");
    // The request, then the preparation, without waiting for the video.
    EXPECT_TRUE(videoPlaying());
    EXPECT_EQ(controller().myPlacementId, "Rewarded_Android");
    EXPECT_TRUE(controller().rewardedRequested());
    EXPECT_EQ(GameManager::nextSceneName, "8");
    EXPECT_TRUE(music().mute);
    EXPECT_EQ(scene(), "7");

    watchToTheEnd();
    EXPECT_EQ(scene(), "8");
    EXPECT_EQ(store->getInt("8"), core::kLevelUnlocked);
    EXPECT_EQ(LevelManager::levelNumber, 8);
    EXPECT_FALSE(music().mute);  // the new level's music, as set-up leaves it
    EXPECT_FALSE(logged("AD FAILED"));
}

TEST_F(LevelSkipTest, AVideoNotWatchedToTheEndLeavesThePlayerInTheLevelWithTheMusicBack) {
    struct Case {
        const char* what;
        bool online;
        const char* debugLine;
        const char* warningLine;
    };
    const Case cases[] = {
        {"skipped by the player", true, "AD SKIPED", nullptr},
        {"failed without a network", false, "AD FAILED", "The ad did not finish due to an error."},
    };
    for (const Case& c : cases) {
        restart();
        store->setInt(core::kInitialSkip, 1);  // asked before
        openAndPlay("7");
        ads().setOnline(c.online);
        tap("CPanel Skip");
        frames(1);
        ASSERT_TRUE(ads().video()) << c.what;
        EXPECT_TRUE(music().mute) << c.what;
        if (c.online) {
            seconds(1);
            pressOverlay("Skip");
        } else {
            seconds(vel::LocalAds::kLoadTime + 0.1);
            pressOverlay("Close");
        }
        EXPECT_FALSE(ads().video()) << c.what;
        EXPECT_TRUE(logged(c.debugLine)) << c.what;
        bool warned = false;
        for (const auto& l : vel::Log::lines()) warned = warned || (l.level == vel::LogLevel::Warning && c.warningLine && l.text == c.warningLine);
        EXPECT_EQ(warned, c.warningLine != nullptr) << c.what;
        EXPECT_FALSE(music().mute) << c.what;
        seconds(1);
        EXPECT_EQ(scene(), "7") << c.what;
        EXPECT_EQ(store->getInt("8"), core::kLevelNotUnlocked) << c.what;
        EXPECT_EQ(LevelManager::levelNumber, 7) << c.what;
        // The request stays: the player may skip again, and the level still plays.
        EXPECT_EQ(controller().myPlacementId, "Rewarded_Android") << c.what;
        EXPECT_EQ(GameManager::nextSceneName, "8") << c.what;
        tap("CPanel Start");
        EXPECT_TRUE(LevelManager::levelStarted) << c.what;
    }
}

TEST_F(LevelSkipTest, AnAnswerThatComesAfterTheLevelHasGoneAsksForNothing) {
    openAndPlay("7");
    tap("CPanel Skip");
    ASSERT_NE(dialog().openDialog(), nullptr);
    engine->loadScene("UI03 Levels");
    frames(1);
    ASSERT_EQ(scene(), "UI03 Levels");
    EXPECT_TRUE(dialog().choose(vel::DialogButton::Positive));
    frames(2);
    EXPECT_FALSE(ads().video());
    EXPECT_EQ(GameManager::nextSceneName, "");
}

}  // namespace
