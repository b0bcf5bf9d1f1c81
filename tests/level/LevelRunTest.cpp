// A level's run and its clear, through the real pointer and physics: targets counted into the
// completion, the clear's bookkeeping 1.75 s later, Replay in place, and the last level.
#include <gtest/gtest.h>

#include <cmath>

#include "level/GUILevelClearCoins.h"
#include "level/LevelFixture.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/services/LeaderboardService.h"
#include "services/UAReporting.h"

namespace {

using core::GameManager;
using core::LevelManager;

// "Ball A" in its basket's goal zone: its centre below the zone's top edge plus its radius.
constexpr float kBallAInZone = -2.02f + 0.3f;

class LevelRunTest : public test::LevelTest {
protected:
    /// The intro's Play, then the start button: the run begins.
    void playAndStart() {
        click("Play");
        tap("CPanel Start");
        ASSERT_TRUE(LevelManager::levelStarted);
    }
    /// Runs frames until the level is completed (at most `limit` seconds); the game time then.
    double runToCompletion(double limit = 5) {
        for (int i = 0; i < static_cast<int>(limit * 60) && !LevelManager::levelCompleted; ++i) frames(1);
        EXPECT_TRUE(LevelManager::levelCompleted);
        return now();
    }
    void runToClear() {
        runToCompletion();
        seconds(LevelManager::kClearDelay + 0.05);
        ASSERT_TRUE(find("Level Clear(Clone)"));
    }
    vel::LocalLeaderboard& board() { return static_cast<vel::LocalLeaderboard&>(vel::Services::leaderboard()); }
    int loggedTimes(const std::string& text) const {
        int n = 0;
        for (const auto& l : vel::Log::lines()) n += l.text == text;
        return n;
    }
};

// The moment of the win: in the physics step that sees the last target in, the clear jingle plays
// once and confetti bursts from each goal a target reached; the clear still follows 1.75 s later,
// after the confetti has gone.
TEST_F(LevelRunTest, TheWinPlaysTheJingleAndBurstsConfettiAtEachGoalReached) {
    open("7");
    playAndStart();
    const double completed = runToCompletion();
    ASSERT_EQ(played("clear-jingle"), 1u);
    const vel::PlayedSound* jingle = nullptr;
    for (const auto& p : audio->played())
        if (p.clip == "clear-jingle") jingle = &p;
    EXPECT_EQ(jingle->volume, 1.0f);
    EXPECT_EQ(jingle->frame, engine->time().frameCount);  // in the frame that completed the level
    std::vector<vel::Vec3> bursts;
    for (vel::GameObject* r : engine->roots())
        if (r->name == "Clear Burst(Clone)") bursts.push_back(r->transform().position());
    ASSERT_EQ(bursts.size(), 2u);  // both baskets had a ball
    for (const char* basket : {"Basket A", "Basket B"}) {
        vel::Vec3 zone = object(basket).find("Goal Zone")->transform().position();
        bool at = false;
        for (vel::Vec3 b : bursts) at = at || (std::abs(b.x - zone.x) < 1e-4f && std::abs(b.y - zone.y) < 1e-4f);
        EXPECT_TRUE(at) << basket;
    }
    seconds(LevelManager::kClearDelay - 0.05);
    EXPECT_FALSE(find("Level Clear(Clone)"));
    EXPECT_EQ(alive("Clear Burst(Clone)"), 0);  // gone before the clear screen comes up
    seconds(0.1);
    EXPECT_TRUE(find("Level Clear(Clone)"));
    EXPECT_NEAR(now() - completed, LevelManager::kClearDelay, 0.06);
    EXPECT_EQ(played("clear-jingle"), 1u);

    // Silent with the sound switched off, like every one-shot; the confetti still flies.
    click("Replay");
    store->setInt(core::kSound, 0);
    tap("CPanel Start");
    runToCompletion();
    EXPECT_EQ(played("clear-jingle"), 1u);
    EXPECT_EQ(alive("Clear Burst(Clone)"), 2);
}

TEST_F(LevelRunTest, TwoTargetsCompleteOnlyWithTheSecondAndABouncingTargetCountsOnce) {
    const double loaded = now();  // set-up runs as the scene loads
    open("7");
    seconds(2);  // the player reads the intro screen first: the run time counts it
    playAndStart();
    // Ball A drops into its basket, bounces out of the goal zone and falls back in, long before
    // Ball B arrives.
    int entriesA = 0;
    bool inA = false, bArrived = false, completedBeforeB = false;
    double completedAt = 0;
    const double started = now();
    while (now() < started + 2.5) {
        frames(1);
        if (LevelManager::levelCompleted && completedAt == 0) completedAt = now();
        bool nowIn = object("Ball A").transform().position().y < kBallAInZone;
        if (!bArrived) entriesA += nowIn && !inA;
        inA = nowIn;
        bArrived = bArrived || object("Ball B").transform().position().y < kBallAInZone;
        completedBeforeB = completedBeforeB || (LevelManager::levelCompleted && !bArrived);
    }
    EXPECT_GE(entriesA, 2) << "the fixture's ball no longer bounces back into the goal before the other arrives";
    EXPECT_TRUE(bArrived);
    EXPECT_FALSE(completedBeforeB);
    EXPECT_EQ(LevelManager::targetsCompleted, 2);
    EXPECT_EQ(loggedTimes("TARGET1"), 1);
    EXPECT_EQ(loggedTimes("TARGET2"), 1);
    EXPECT_EQ(loggedTimes("Collided object reached Goal"), 2);

    // Completed, and reported with the level's own number.
    ASSERT_TRUE(LevelManager::levelCompleted);
    const vel::AnalyticsEvent* done = lastEvent("levelCompleted");
    ASSERT_TRUE(done);
    ASSERT_EQ(done->fields.size(), 3u);
    EXPECT_EQ(done->fields[0], (std::pair<std::string, int32_t>{"levelCompleted", 7}));
    EXPECT_EQ(done->fields[1], (std::pair<std::string, int32_t>{"coinsCollected", 2}));
    EXPECT_EQ(done->fields[2].first, "totalTime");
    // From set-up to the completion, the intro screen's two seconds included; the completion is
    // seen at the end of the frame whose physics step found it, within a frame of the step.
    const double runTime = completedAt - loaded;
    EXPECT_GT(runTime, 2.5);
    EXPECT_NEAR(done->fields[2].second, runTime, 0.5 + 1.0 / 60);
    EXPECT_EQ(LevelManager::levelNumber, 7);

}

TEST_F(LevelRunTest, TheClearComesOneAndThreeQuartersSecondsAfterTheCompletion) {
    open("7");
    playAndStart();
    double completed = runToCompletion();
    while (!find("Level Clear(Clone)") && now() < completed + 3) {
        EXPECT_FALSE(LevelManager::canvasDisplayed);
        frames(1);
    }
    EXPECT_NEAR(now() - completed, LevelManager::kClearDelay, 1.5 / 60);
    EXPECT_TRUE(LevelManager::canvasDisplayed);
}

TEST_F(LevelRunTest, ACoinTakenWhileTheClearIsPendingCountsInTheRecordAndOnTheScreen) {
    open("7");
    playAndStart();
    runToCompletion();
    EXPECT_EQ(LevelManager::coinsCollected, 2);  // the late ball has not reached its coin yet
    seconds(LevelManager::kClearDelay + 0.05);
    EXPECT_EQ(store->getInt("7c"), 3);
    vel::GameObject* clear = find("Level Clear(Clone)");
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->getComponent<level::GUILevelClearCoins>()->shownCoins(), 3);
    seconds(2.0);
    EXPECT_TRUE(clear->find("Coin3")->activeSelf());
}

struct ClearCase {
    const char* name;
    int levelState, coinRecord, nextState, solvedBefore;
    bool takeOneCoin;  // only Ball A's coin is left in the level
    int solvedAfter, recordAfter, nextAfter;
    bool submitted;
};

TEST_F(LevelRunTest, TheClearRecordsTheLevelItsCoinsAndTheNextLevelAndCountsAFirstClearOnce) {
    const ClearCase cases[] = {
        {"first clear", 1, 0, 0, 4, false, 5, 3, 1, true},
        {"first clear, next level locked", 1, 0, 9, 4, false, 5, 3, 1, true},
        {"first clear, next already cleared", 1, 0, 2, 4, false, 5, 3, 2, true},
        {"second clear with fewer coins", 2, 2, 2, 4, true, 4, 2, 2, false},
        {"second clear with more coins", 2, 1, 1, 4, false, 4, 3, 1, false},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        store->setInt("7", c.levelState);
        store->setInt("7c", c.coinRecord);
        store->setInt("8", c.nextState);
        store->setInt(core::kTotalSolvedLevels, c.solvedBefore);
        open("7");
        EXPECT_EQ(manager().solved(), c.levelState == 2);
        if (c.takeOneCoin)
            for (const char* coin : {"Coin2(Clone)", "Coin3(Clone)"}) engine->destroy(find(coin));
        playAndStart();
        runToClear();

        EXPECT_EQ(store->getInt("7"), 2);
        EXPECT_EQ(store->getInt("7c"), c.recordAfter);
        EXPECT_EQ(store->getInt("8"), c.nextAfter);
        EXPECT_EQ(store->getInt(core::kTotalSolvedLevels), c.solvedAfter);
        EXPECT_EQ(board().bestScore(core::kLeaderboardId).has_value(), c.submitted);
        if (c.submitted) {
            EXPECT_EQ(*board().bestScore(core::kLeaderboardId), c.solvedAfter);
        }
        EXPECT_EQ(store->getString(core::kCurrentScene), "7");
        EXPECT_EQ(LevelManager::levelNumber, 8);
        EXPECT_EQ(GameManager::solvedCounter, 1);
    }
}

TEST_F(LevelRunTest, ClearReplayAndClearAgainCountTheLevelOnceAndEveryClearForThePrompt) {
    store->setInt("7", 1);
    open("7");
    const vel::Vec3 ballB = object("Ball B").transform().position();
    const vel::Vec3 shelf = object("Parts Shelf(Clone)").transform().position();
    playAndStart();
    runToClear();
    EXPECT_EQ(LevelManager::levelNumber, 8);
    seconds(3);  // three coins: the clear screen has frozen the game
    EXPECT_EQ(timeScale(), 0);

    click("Replay");
    frames(2);
    EXPECT_TRUE(logged("Replay Clicked"));
    EXPECT_EQ(timeScale(), 1);
    EXPECT_EQ(LevelManager::levelNumber, 7);  // set back at the level manager's physics step
    EXPECT_FALSE(LevelManager::levelReplay);
    EXPECT_FALSE(LevelManager::levelStarted);
    EXPECT_FALSE(LevelManager::levelCompleted);
    EXPECT_FALSE(LevelManager::canvasDisplayed);
    EXPECT_EQ(LevelManager::coinsCollected, 0);
    EXPECT_EQ(alive("Level Clear(Clone)"), 0);
    for (const char* coin : {"Coin1(Clone)", "Coin2(Clone)", "Coin3(Clone)"}) EXPECT_EQ(alive(coin), 1) << coin;
    EXPECT_EQ(object("CPanel Start").getComponent<vel::SpriteRenderer>()->sprite.name, "cpanel-start");
    EXPECT_NEAR(object("Parts Shelf(Clone)").transform().position().y, shelf.y, 1e-4);
    EXPECT_NEAR(object("Ball B").transform().position().y, ballB.y, 1e-3);
    EXPECT_EQ(store->getInt("7"), 2);  // the clear's records stay
    EXPECT_EQ(store->getInt("8"), 1);

    tap("CPanel Start");
    runToClear();
    EXPECT_EQ(store->getInt(core::kTotalSolvedLevels), 1);
    EXPECT_EQ(GameManager::solvedCounter, 2);
    EXPECT_EQ(LevelManager::levelNumber, 8);
    int completions = 0;
    for (const auto& e : events())
        if (e.name == "levelCompleted") {
            ++completions;
            EXPECT_EQ(e.fields[0].second, 7);
        }
    EXPECT_EQ(completions, 2);
}

TEST_F(LevelRunTest, TheLastLevelUnlocksNothingKeepsItsNumberAndNextGoesToTheSceneAfterIt) {
    open("52");
    playAndStart();
    runToClear();
    EXPECT_EQ(LevelManager::levelNumber, 52);
    EXPECT_EQ(store->getInt("52"), 2);
    EXPECT_FALSE(store->hasKey("53"));
    click("Replay");
    frames(2);
    EXPECT_EQ(LevelManager::levelNumber, 52);

    tap("CPanel Start");
    runToClear();
    click("Next");
    EXPECT_EQ(GameManager::nextSceneName, "53");
    seconds(0.2);
    EXPECT_EQ(scene(), "UI05 StayTuned");
}

TEST_F(LevelRunTest, ALevelWithoutTargetsCompletesAtTheFirstPhysicsStep) {
    engine->loadSceneNow("7");
    LevelManager::totalTargets = 0;  // as set-up leaves it for "targets": 0
    while (engine->time().fixedStepCount == 0) {
        EXPECT_FALSE(LevelManager::levelCompleted);
        frames(1);
    }
    EXPECT_TRUE(LevelManager::levelCompleted);
    EXPECT_TRUE(lastEvent("levelCompleted"));
}

TEST_F(LevelRunTest, TheCompletionReportsWholeSecondsWithHalvesToEven) {
    open("7");
    auto* ua = object("UAReporting").getComponent<services::UAReporting>();
    const std::pair<float, int> cases[] = {{90.5f, 90}, {91.5f, 92}, {12.4f, 12}, {12.5f, 12}, {13.5f, 14}, {0.6f, 1}};
    for (auto [seconds, whole] : cases) {
        ua->LevelCompleted(1, seconds);
        EXPECT_EQ(lastEvent("levelCompleted")->fields[2], (std::pair<std::string, int32_t>{"totalTime", whole}))
            << seconds;
    }
}

}  // namespace
