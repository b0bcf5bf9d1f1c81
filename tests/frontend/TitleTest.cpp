// The title screen: the lid's swing and stop, the play button's roll-in and press, the rate and
// leaderboard buttons on each platform, and the one background music object.
#include <gtest/gtest.h>

#include <cmath>

#include "core/StoredKeys.h"
#include "core/TitleManager.h"
#include "frontend/FrontendFixture.h"
#include "platform/audio/AudioSource.h"

namespace {

using test::FrontendTest;

// Plays the title screen from its opening to each way out of it. The lid turns in physics steps,
// and its stop raises a static flag that sends the play button rolling to its target; the buttons
// act a short while after their click. Tests write store keys before loading the scene, since
// sound, music and platform are taken from there. The music object outlives a scene change, so
// several tests follow it into the level select and back.
class TitleTest : public FrontendTest {
protected:
    void prepare() override {
        store->setInt(core::kSound, 1);
        store->setInt(core::kMusic, 1);
    }
    vel::Transform& lid() { return object("Lid").transform(); }
    // Runs frames until `n` more physics steps have been taken (at 1/60 s frames: never two in one).
    void steps(uint64_t n) {
        // Steps cannot be requested directly, so frames run until the count is reached. 27 steps
        // take 0.54 seconds, or 0.02 each, which is longer than a 1/60 second frame; the loop
        // therefore stops exactly on the wanted step.
        uint64_t until = engine->time().fixedStepCount + n;
        while (engine->time().fixedStepCount < until) frames(1);
    }
};

TEST_F(TitleTest, TheLidTurnsFourDegreesAStepAndStopsAt108AfterTwentySevenSteps) {
    load("UI02 Game Title");
    for (int k = 1; k <= 27; ++k) {
        // Checked step by step: 4 degrees after the first, 108 after the twenty-seventh. The flag
        // is still down at 108, because it takes one more step to find the lid past its stop.
        steps(1);
        ASSERT_NEAR(lid().eulerZ(), 4.0f * k, 1e-3) << "step " << k;
        ASSERT_FALSE(core::TitleManager::launchPlayButton) << "step " << k;
    }
    // Taken while the flag is down, so this is the button's resting place before its roll.
    vel::Vec3 waiting = object("Play").transform().position();
    steps(1);  // quaternion z is sin 54 deg = 0.809 now: the lid stays and the opening is over
    EXPECT_NEAR(lid().eulerZ(), 108.0f, 1e-3);
    EXPECT_TRUE(core::TitleManager::launchPlayButton);
    // Another second of steps shows that the lid does not creep on and that the flag, once raised,
    // stays up.
    steps(50);
    EXPECT_NEAR(lid().eulerZ(), 108.0f, 1e-3);
    EXPECT_TRUE(core::TitleManager::launchPlayButton);
    EXPECT_NE(object("Play").transform().position(), waiting);
}

TEST_F(TitleTest, StartingTheTitleResetsTheFlagAndRemembersTheScene) {
    // The flag is static and survives scene changes. If it were not cleared at the start, the
    // button would roll before the lid had opened.
    core::TitleManager::launchPlayButton = true;  // left over from an earlier visit
    store->setString(core::kPreviousScene, "12");
    load("UI02 Game Title");
    frames(1);
    EXPECT_FALSE(core::TitleManager::launchPlayButton);
    EXPECT_EQ(store->getString(core::kPreviousScene), "UI02 Game Title");
}

// A lid placed past the stop never moves, so the play button never rolls in; it still works where it stands.
TEST_F(TitleTest, ALidAlreadyPastTheStopNeverTurnsAndThePlayButtonStillWorks) {
    struct Case {
        const char* name;
        float angle;
        float y;
    };
    for (const Case& c : {Case{"turned past the stop", 120, -0.4f}, Case{"fallen below -3", 0, -3.2f}}) {
        SCOPED_TRACE(c.name);
        fresh();
        load("UI02 Game Title");
        // Placed after the load but before any frame, so the lid's first physics step already
        // finds it past the stop.
        lid().setLocalEulerAngles({0, 0, c.angle});
        lid().setLocalPosition({-3, c.y, 1.5f});
        vel::Vec3 standing = object("Play").transform().position();
        seconds(2);
        EXPECT_NEAR(lid().eulerZ(), c.angle, 1e-3);
        // Nothing turned, so the manager does not count the lid as moved, and without that the
        // flag stays down and the button stands still.
        EXPECT_FALSE(object("Title Manager").getComponent<core::TitleManager>()->containerMoved());
        EXPECT_FALSE(core::TitleManager::launchPlayButton);
        EXPECT_EQ(object("Play").transform().position(), standing);
        EXPECT_NEAR(object("Play").transform().eulerZ(), 0.0f, 1e-3);

        tap("Play");
        EXPECT_EQ(clicks(), 1u);
        seconds(0.3);
        EXPECT_EQ(scene(), "UI03 Levels");
    }
}

TEST_F(TitleTest, ThePlayButtonRollsToItsTargetWithoutOvershootAndKeepsTurning) {
    load("UI02 Game Title");
    vel::Transform& play = object("Play").transform();
    vel::Vec3 target = object("Play Target").transform().position();
    seconds(0.6);  // the lid is open after 27 steps, 0.54 s
    ASSERT_TRUE(core::TitleManager::launchPlayButton);
    vel::Vec3 before = play.position();
    float angle = play.eulerZ();
    frames(1);
    const float stepLength = (play.position() - before).length();
    EXPECT_NEAR(stepLength, 6.0f / 60.0f, 1e-4);  // speed 6 in the scene, one 1/60 s frame
    // A clockwise turn lowers the angle, so the old angle minus the new one is positive. Wrapping
    // covers the passage through zero: from 1 to 359 degrees the difference is -358, which wraps
    // to 2.
    EXPECT_NEAR(vel::wrapDegrees(angle - play.eulerZ()), 2.0f, 1e-3);  // clockwise
    // Two seconds at speed 6 cover up to 12 units, enough to arrive. The position must then match
    // the target and stay there, while three more frames still turn the button by 6 degrees.
    seconds(2);
    EXPECT_NEAR((play.position() - target).length(), 0.0f, 1e-5);
    angle = play.eulerZ();
    frames(3);
    EXPECT_NEAR((play.position() - target).length(), 0.0f, 1e-5);
    EXPECT_NEAR(vel::wrapDegrees(angle - play.eulerZ()), 6.0f, 1e-3);
}

TEST_F(TitleTest, PlayLeavesForTheLevelSelectAfterTheClickWithTheMusicPlayingOn) {
    load("UI02 Game Title");
    seconds(1);
    // The same pointer is expected after the change of scene: the object itself is carried over,
    // not replaced by one with the same tune.
    vel::GameObject* musicObject = engine->find("BackgroundMusic");
    tap("Play");
    EXPECT_EQ(clicks(), 1u);
    seconds(0.1);
    EXPECT_EQ(scene(), "UI02 Game Title");  // the click sounds first
    seconds(0.1);
    EXPECT_EQ(scene(), "UI03 Levels");
    EXPECT_EQ(engine->find("BackgroundMusic"), musicObject);
    EXPECT_EQ(music()->clip.name, "title");
    EXPECT_EQ(audio->count("title"), 1u);  // not restarted
}

TEST_F(TitleTest, WithSoundOffTheButtonsStillActSilently) {
    // Overrides the 1 from prepare(). The button's action must not depend on a click having
    // sounded.
    store->setInt(core::kSound, 0);
    load("UI02 Game Title");
    frames(1);
    tap("Play");
    seconds(0.3);
    EXPECT_EQ(scene(), "UI03 Levels");
    EXPECT_EQ(clicks(), 0u);
}

TEST_F(TitleTest, MusicIsMutedFromItsFirstFrameWhenSwitchedOff) {
    for (int musicSetting : {0, 1}) {
        SCOPED_TRACE(musicSetting);
        fresh();
        store->setInt(core::kMusic, musicSetting);
        load("UI02 Game Title");
        // Tested before any frame has run, so the mute setting has to be applied during the load.
        // Set later, a muted tune could be heard for a moment.
        ASSERT_NE(music(), nullptr);
        EXPECT_EQ(music()->mute, musicSetting == 0);
        frames(1);
        // Without this flag the loop would pass even if the title tune had never been started.
        bool started = false;
        for (const vel::PlayedSound& s : audio->played()) {
            if (s.clip != "title") continue;
            started = true;
            EXPECT_EQ(s.mute, musicSetting == 0) << "at frame " << s.frame;
            EXPECT_TRUE(s.loop);
        }
        EXPECT_TRUE(started);
    }
}

TEST_F(TitleTest, TheLeaderboardButtonOnEachPlatform) {
    struct Case {
        int platform;
        bool present;
    };
    for (Case c : {Case{core::kPlatformOther, true}, Case{core::kPlatformIos, true},
                   Case{core::kPlatformAndroid, false}}) {
        SCOPED_TRACE(c.platform);
        fresh();
        // A new board for each platform, installed after fresh(), so that a request from an
        // earlier round cannot satisfy this one.
        vel::Services::install(std::make_unique<vel::LocalLeaderboard>());
        auto& board = dynamic_cast<vel::LocalLeaderboard&>(vel::Services::leaderboard());
        store->setInt(core::kPlatform, c.platform);
        load("UI02 Game Title");
        frames(2);
        EXPECT_EQ(engine->find("Leaderboard") != nullptr, c.present);
        // Counts only objects not marked for destruction, so on Android the button must be gone or
        // on its way out, and elsewhere it must exist once.
        EXPECT_EQ(rootsNamed("Leaderboard"), c.present ? 1 : 0);
        if (c.present) {
            tap("Leaderboard");
            EXPECT_TRUE(logged("GameCenter Clicked"));
            EXPECT_EQ(clicks(), 1u);
            // The tap gives the click and the log line at once, but the board is requested after
            // the same kind of delay as the other buttons.
            EXPECT_FALSE(board.wantsShow());
            seconds(0.2);
            EXPECT_TRUE(board.wantsShow());
            EXPECT_EQ(board.shownBoard(), core::kLeaderboardId);
            EXPECT_FALSE(board.authenticated());  // no sign-in first, on any platform
            EXPECT_EQ(scene(), "UI02 Game Title");
        }
    }
}

TEST_F(TitleTest, TheRateButtonOpensTheStorePageOfThePlatform) {
    const std::string ios = "https://apps.apple.com/app/id6739201517?action=write-review";
    const std::string android = "https://play.google.com/store/apps/details?id=com.tallowick.vellinor";
    struct Case {
        int platform;
        std::string page;
    };
    // A platform that is neither iOS nor Android falls back to the Android page.
    for (const Case& c : {Case{core::kPlatformIos, ios}, Case{core::kPlatformAndroid, android},
                          Case{core::kPlatformOther, android}}) {
        SCOPED_TRACE(c.platform);
        fresh();
        store->setInt(core::kPlatform, c.platform);
        load("UI02 Game Title");
        frames(1);
        tap("Rate");
        auto& links = dynamic_cast<vel::DesktopLinks&>(vel::Services::links());
        // Nothing is opened at the moment of the tap. After the delay the list must hold exactly
        // one page, so opening it twice would fail as well.
        EXPECT_TRUE(links.opened().empty());
        EXPECT_EQ(clicks(), 1u);
        seconds(0.2);
        EXPECT_EQ(links.opened(), std::vector<std::string>{c.page});
        EXPECT_EQ(scene(), "UI02 Game Title");
    }
}

// Every way back to the title ends with exactly one music object, playing the title tune.
TEST_F(TitleTest, ReturningToTheTitleLeavesExactlyOneMusicObject) {
    // Three routes that treat the music differently: the level select's home button, the play
    // button of the closing screen, and a plain scene load with the old object still alive.
    enum class Way { LevelSelectHome, StayTunedPlay, SceneLoadedDirectly };
    for (Way way : {Way::LevelSelectHome, Way::StayTunedPlay, Way::SceneLoadedDirectly}) {
        SCOPED_TRACE(static_cast<int>(way));
        fresh();
        load("UI02 Game Title");
        seconds(0.2);
        tap("Play");
        seconds(0.3);
        ASSERT_EQ(scene(), "UI03 Levels");
        switch (way) {
            case Way::LevelSelectHome:
                // Home acts without a delay, so unlike the play button below it needs no wait.
                tap("Levels-Top-Right");
                break;
            case Way::StayTunedPlay:
                engine->loadScene("UI05 StayTuned");
                frames(1);
                ASSERT_EQ(scene(), "UI05 StayTuned");
                // The tune carries on into this screen, so one music object is already alive when
                // its play button leads back to the title.
                ASSERT_EQ(rootsNamed("BackgroundMusic"), 1);
                tap("Play");
                seconds(0.3);
                break;
            case Way::SceneLoadedDirectly:  // a path that forgot to destroy it: the new object replaces it
                engine->loadScene("UI02 Game Title");
                frames(1);
                break;
        }
        frames(1);
        EXPECT_EQ(scene(), "UI02 Game Title");
        EXPECT_EQ(rootsNamed("BackgroundMusic"), 1);
        EXPECT_EQ(music()->clip.name, "title");
        EXPECT_TRUE(music()->isPlaying());
        // Counted again a frame later, in case a second object appears or the old one lingers. The
        // count of live sources also catches a source left on an object of another name.
        frames(1);
        EXPECT_EQ(rootsNamed("BackgroundMusic"), 1);
        EXPECT_EQ(audio->liveSources(), 1u);
    }
}

}  // namespace
