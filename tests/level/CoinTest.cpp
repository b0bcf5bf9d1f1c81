// Coins: taken once during a run only, grown, faded and removed; capped at three; and the clear
// screen's coins one after another with the freeze after the third.
#include <gtest/gtest.h>

#include "level/Coin.h"
#include "level/GUILevelClearCoins.h"
#include "level/LevelFixture.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace {

using core::LevelManager;

// Sets LevelManager's levelStarted and coinsCollected directly instead of playing a level, then
// lets bodies fall through a coin or opens the clear screen. The coin tests follow one coin from
// contact through growing and fading to removal, and check the count and the sound along the way.
// The clear screen tests set the count before creating the screen, because it shows the number
// held at that moment.
class CoinTest : public test::LevelTest {};

TEST_F(CoinTest, TwoBodiesTouchingACoinInTheSameStepTakeItOnceAndOnlyDuringARun) {
    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "during a run" : "before the start");
        fresh();
        engine->loadSceneNow("Coin Pair");
        // No start button is pressed here; this flag alone decides whether the touch counts.
        LevelManager::levelStarted = running;
        // The reference stays usable in both passes: a taken coin is removed after one second, and
        // the checks on it come 0.7 s after the load.
        vel::GameObject& coin = object("Coin1(Clone)");
        seconds(0.7);  // both balls have passed through the coin
        EXPECT_LT(object("Left Ball").transform().position().y, -0.6f);
        EXPECT_EQ(LevelManager::coinsCollected, running ? 1 : 0);
        EXPECT_EQ(played("coin"), running ? 1u : 0u);
        // A taken coin's collider is switched off, so the second ball finds nothing left to touch.
        EXPECT_EQ(coin.getComponent<vel::CircleCollider2D>()->enabled(), !running);
        EXPECT_EQ(coin.getComponent<level::Coin>()->taken(), running);
        if (!running) {
            // 2.2 s in all, longer than the removal delay, so a coin wrongly taken before the
            // start would be gone by now.
            seconds(1.5);
            EXPECT_EQ(alive("Coin1(Clone)"), 1);
            EXPECT_EQ(coin.transform().localScale().x, 1.0f);
        }
    }
}

TEST_F(CoinTest, APartsGrabAreaOverACoinDoesNotTakeIt) {
    engine->loadSceneNow("Coin Pair");
    LevelManager::levelStarted = true;
    vel::GameObject& coin = object("Coin1(Clone)");
    vel::GameObject& handle = engine->createObject("TouchBox");
    handle.tag = "PartControls";
    // Starts three units to the side, so that the handle moves onto the coin during the run and
    // doesn't begin on top of it.
    handle.transform().setPosition(coin.transform().position() + vel::Vec3(3, 0, 0));
    auto& box = handle.addComponent<vel::CircleCollider2D>();
    box.setTrigger(true);
    frames(1);
    handle.transform().setPosition(coin.transform().position());  // slid over the coin during the run
    frames(2);
    EXPECT_FALSE(coin.getComponent<level::Coin>()->taken());
    // Only the tag changes; the same collider is moved away and slid back, so the tag is what made
    // the coin ignore it.
    handle.tag = "Untagged";
    handle.transform().setPosition(coin.transform().position() + vel::Vec3(3, 0, 0));
    frames(2);
    handle.transform().setPosition(coin.transform().position());
    frames(2);
    EXPECT_TRUE(coin.getComponent<level::Coin>()->taken());  // anything else does
}

TEST_F(CoinTest, AMagnetsPullSwitchedOnOverACoinDoesNotTakeItTheBallsFallingThroughDo) {
    engine->loadSceneNow("Coin Pair");
    vel::GameObject& coin = object("Coin1(Clone)");
    // The game's magnet, its pull (1.65 ahead, 2.4 x 0.9) covering the coin once the run starts.
    vel::GameObject* magnet = engine->instantiate("Magnet", coin.transform().position() + vel::Vec3(-1.65f, 0, -6.5f));
    ASSERT_NE(magnet, nullptr);
    magnet->name = "Magnet";  // a fixed part: a "(Clone)" would be a shelf part, sent away at the start
    // Gives the magnet a frame before the run starts, so that its pull is switched on while it
    // already covers the coin.
    frames(1);
    LevelManager::levelStarted = true;
    frames(3);
    // Without an active pull, the coin would stay untaken for the wrong reason and the next check
    // would prove nothing.
    ASSERT_TRUE(magnet->find("Effector")->activeInHierarchy());
    EXPECT_FALSE(coin.getComponent<level::Coin>()->taken());
    seconds(0.7);  // the two balls have fallen through it
    EXPECT_TRUE(coin.getComponent<level::Coin>()->taken());
    EXPECT_EQ(LevelManager::coinsCollected, 1);
}

TEST_F(CoinTest, ATakenCoinGrowsFadesAndGoesAfterOneSecond) {
    engine->loadSceneNow("Coin Pair");
    LevelManager::levelStarted = true;
    vel::GameObject& coin = object("Coin1(Clone)");
    while (LevelManager::coinsCollected == 0 && now() < 2) frames(1);
    double takenAt = now();
    // Half of the coin's last second: growth to 1.5 and the fade are complete by now, well before
    // the removal.
    seconds(0.5);
    EXPECT_NEAR(coin.transform().localScale().x, 1.5f, 0.01f);
    EXPECT_LT(coin.getComponent<vel::SpriteRenderer>()->color.a, 0.01f);
    EXPECT_EQ(coin.getComponent<vel::SpriteRenderer>()->color.r, 1.0f);  // only the alpha fades
    while (alive("Coin1(Clone)") == 1 && now() < takenAt + 2) frames(1);
    // The tolerance is one and a half frames, 0.025 s, since both times are only seen at frame
    // ends.
    EXPECT_NEAR(now() - takenAt, level::Coin::kDestroyDelay, 1.5 / 60);
}

TEST_F(CoinTest, TheCountNeverGoesAboveThree) {
    engine->loadSceneNow("Coin Pair");
    LevelManager::levelStarted = true;
    LevelManager::coinsCollected = 3;
    seconds(0.5);
    // With the count already full the coin is still taken and heard; only the addition is held
    // back.
    EXPECT_EQ(played("coin"), 1u);
    EXPECT_EQ(LevelManager::coinsCollected, 3);
}

TEST_F(CoinTest, TheClearScreenShowsTheCoinsOneAfterAnotherAndFreezesAfterTheThird) {
    struct Case {
        int coins;
        double shownAt[3];  // game time after the screen opened; < 0: never
        double freezeAt;
    };
    // The first coin comes at 0.3 s and each further step 0.75 s later: 1.05, 1.8, then the freeze
    // at 2.55, which only the row with three coins reaches.
    const Case cases[] = {{0, {-1, -1, -1}, -1},
                          {1, {0.3, -1, -1}, -1},
                          {2, {0.3, 1.05, -1}, -1},
                          {3, {0.3, 1.05, 1.8}, 2.55}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        fresh();
        engine->loadSceneNow("Coin Pair");
        LevelManager::coinsCollected = c.coins;
        vel::GameObject* screen = engine->instantiate("Level Clear", {0, 0, 0});
        const double opened = now();
        double shown[3] = {-1, -1, -1};
        double freeze = -1;
        // 240 frames are 4 s, well beyond 2.55, so a value still at -1 afterwards means the event
        // did not happen. Just the first sighting of each coin and of the freeze is kept.
        for (int frame = 0; frame < 4 * 60; ++frame) {
            frames(1);
            for (int i = 0; i < 3; ++i)
                if (shown[i] < 0 && screen->find("Coin" + std::to_string(i + 1))->activeSelf()) shown[i] = now() - opened;
            if (freeze < 0 && timeScale() == 0) freeze = now() - opened;
        }
        for (int i = 0; i < 3; ++i) {
            if (c.shownAt[i] < 0)
                EXPECT_LT(shown[i], 0) << "coin " << i + 1;
            else
                EXPECT_NEAR(shown[i], c.shownAt[i], 1.5 / 60) << "coin " << i + 1;
        }
        if (c.freezeAt < 0)
            EXPECT_LT(freeze, 0);
        else
            EXPECT_NEAR(freeze, c.freezeAt, 1.5 / 60);
        EXPECT_EQ(played("coin-clear"), static_cast<size_t>(c.coins));
        if (c.coins >= 1) {
            EXPECT_NEAR(screen->find("Coin1")->transform().localScale().x, 1.0f, 1e-3f);  // settled
        }
    }
}

TEST_F(CoinTest, TheClearScreenShowsTheCoinsOfTheClearNotOnesTakenWhileItOpens) {
    engine->loadSceneNow("Coin Pair");
    LevelManager::coinsCollected = 1;
    vel::GameObject* screen = engine->instantiate("Level Clear", {0, 0, 0});
    frames(1);
    LevelManager::coinsCollected = 2;  // the machine runs on under the screen and takes another
    // Runs past 1.05 s, when a second coin would have appeared had the screen read the count
    // again.
    seconds(2);
    EXPECT_TRUE(screen->find("Coin1")->activeSelf());
    EXPECT_FALSE(screen->find("Coin2")->activeSelf());
    EXPECT_EQ(played("coin-clear"), 1u);
}

}  // namespace
