// The ad controller of a level scene: which store's settings it connects with, what a finished
// video unlocks, what the music does, and that reports reach only the level being played.
#include "services/AdsScripts.h"

#include <gtest/gtest.h>

#include "level/LevelFixture.h"

namespace {

using core::LevelManager;

class AdsScriptsTest : public test::ServicedLevelTest {
protected:
    services::AdsScripts& controller() { return *object("AdsScripts").getComponent<services::AdsScripts>(); }
    /// What the skip button does once it has decided on a video.
    void request() {
        controller().myPlacementId = controller().rewardedAdUnit;
        controller().ShowAd(services::AdsScripts::kRewardedVideo);
        frames(1);
    }
};

TEST_F(AdsScriptsTest, TheStoredPlatformPicksTheStoresGameIdAndPlacement) {
    struct Case {
        int platform;
        const char* gameId;
        const char* placement;
    };
    // "platform" 0 is neither store and takes the Android settings.
    for (const Case& c : {Case{core::kPlatformIos, "4812057", "Rewarded_iOS"},
                          Case{core::kPlatformAndroid, "4812056", "Rewarded_Android"},
                          Case{core::kPlatformOther, "4812056", "Rewarded_Android"}}) {
        restart();
        store->setInt(core::kPlatform, c.platform);
        open("7");
        EXPECT_EQ(controller().gameId(), c.gameId) << c.platform;
        EXPECT_EQ(controller().rewardedAdUnit, c.placement) << c.platform;
        EXPECT_EQ(controller().myPlacementId, "") << c.platform;  // nothing asked for yet
        EXPECT_EQ(ads().gameId(), c.gameId) << c.platform;
        EXPECT_FALSE(ads().testMode()) << c.platform;
        // The service's ready reports alone show nothing.
        seconds(vel::LocalAds::kReadyDelay + 0.1);
        EXPECT_FALSE(ads().video()) << c.platform;
    }
}

TEST_F(AdsScriptsTest, AFinishedVideoLoadsTheNextLevelAndUnlocksItUnlessItIsOpen) {
    struct Case {
        int before, after;
    };
    // Level 51's next is the last level, 52.
    for (const Case& c : {Case{core::kLevelNotUnlocked, core::kLevelUnlocked}, Case{core::kLevelLocked, core::kLevelUnlocked},
                          Case{core::kLevelUnlocked, core::kLevelUnlocked}, Case{core::kLevelCleared, core::kLevelCleared}}) {
        restart();
        store->setInt("52", c.before);
        openAndPlay("51");
        request();
        ASSERT_TRUE(videoPlaying()) << c.before;
        watchToTheEnd();
        EXPECT_EQ(scene(), "52") << c.before;
        EXPECT_EQ(store->getInt("52"), c.after) << c.before;
        EXPECT_EQ(LevelManager::levelNumber, 52) << c.before;
    }
}

TEST_F(AdsScriptsTest, OnTheLastLevelAFinishedVideoChangesNothingButTheMusic) {
    openAndPlay("52");
    request();
    EXPECT_TRUE(music().mute);
    watchToTheEnd();
    frames(2);
    EXPECT_FALSE(music().mute);
    EXPECT_EQ(scene(), "52");
    EXPECT_EQ(LevelManager::levelNumber, 52);
    EXPECT_FALSE(store->hasKey("53"));
    EXPECT_EQ(controller().myPlacementId, "Rewarded_Android");
}

TEST_F(AdsScriptsTest, AFinishReportWithNoRequestOnlyUnmutes) {
    openAndPlay("7");
    music().setMute(true);
    controller().onFinish("Rewarded_Android", vel::kAdFinished);
    frames(2);
    EXPECT_FALSE(music().mute);
    EXPECT_EQ(scene(), "7");
    EXPECT_EQ(LevelManager::levelNumber, 7);
    EXPECT_FALSE(store->hasKey("8"));
}

TEST_F(AdsScriptsTest, AfterASkippedVideoTheNextReadyReportShowsItAgainMuted) {
    openAndPlay("7");
    request();
    seconds(1);
    pressOverlay("Skip");
    EXPECT_TRUE(logged("AD SKIPED"));
    EXPECT_FALSE(music().mute);
    EXPECT_FALSE(ads().video());

    // The network drops and comes back: the service reports both placements ready again. The
    // request still stands, so the rewarded one plays again; the other placement is not asked for.
    ads().setOnline(false);
    frames(1);
    ads().setOnline(true);
    seconds(vel::LocalAds::kReadyDelay + 0.1);
    EXPECT_TRUE(videoPlaying());
    EXPECT_TRUE(music().mute);
    EXPECT_FALSE(logged("AD FAILED"));
}

TEST_F(AdsScriptsTest, WithTheMusicOffItsMuteFlagIsNeverTouched) {
    store->setInt(core::kMusic, 0);
    openAndPlay("7");
    for (bool muted : {false, true}) {
        music().setMute(muted);
        request();
        EXPECT_EQ(music().mute, muted);
        pressOverlay("Skip");
        EXPECT_EQ(music().mute, muted);
    }
}

TEST_F(AdsScriptsTest, ReportsNeverReachAControllerWhoseLevelHasGone) {
    openAndPlay("7");
    request();
    ASSERT_TRUE(videoPlaying());
    engine->loadScene("UI03 Levels");
    frames(1);
    ASSERT_EQ(scene(), "UI03 Levels");
    // The video the old level asked for ends there; its report finds no one (a report to the
    // destroyed controller would be a use after free).
    watchToTheEnd();
    frames(2);
    EXPECT_EQ(scene(), "UI03 Levels");
    EXPECT_FALSE(store->hasKey("8"));
    EXPECT_EQ(LevelManager::levelNumber, 7);
}

}  // namespace
