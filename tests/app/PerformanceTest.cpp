// A guard against the engine growing slow: on every shipped level's running machine, our physics
// layer must cost little more than Box2D's own step, and the game must simulate far faster than
// real time. Both figures are ratios taken within one run, so a slow or busy machine moves them
// little; the limits sit far from the goals (docs/performance.md) so that only a real slowdown
// trips them. The benchmarks (bench/LevelBench.cpp) give the precise figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "support/LevelTiming.h"
#include "support/TestEngine.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
// Unoptimised and sanitised, our code runs many times slower while Box2D (the system's optimised
// library) does not: the ratio would measure the build, not the layer.
constexpr bool kOptimised = false;
#else
constexpr bool kOptimised = true;
#endif

constexpr int kFrames = 600;  // 10 s of the run
constexpr int kRounds = 3;    // the best of three rounds: a round that was preempted counts for nothing
// Goals: a ratio of at most 1.3 and at least 1000 times real time. Limits: far from them.
constexpr double kMostRatio = 2.0;
constexpr double kLeastRealTimes = kOptimised ? 100.0 : 10.0;

TEST(PerformanceTest, OnEveryLevelThePhysicsLayerCostsLittleMoreThanBox2DAndPlayRunsFarFasterThanRealTime) {
    const std::vector<std::string> levels = test::levelNames(test::gameDataDir());
    ASSERT_FALSE(levels.empty());
    for (const std::string& level : levels) {
        double ratio = 1e9, realTimes = 0;
        for (int round = 0; round < kRounds; ++round) {
            test::LevelTiming t = test::timeLevelRun(test::gameDataDir(), level, kFrames);
            ASSERT_EQ(t.error, "");
            ASSERT_GT(t.physics.steps, 200u) << "level " << level << ": the run must step its physics";
            ratio = std::min(ratio, t.physics.ratio());
            realTimes = std::max(realTimes, t.realTimes());
        }
        if (kOptimised) {
            EXPECT_LE(ratio, kMostRatio) << "level " << level;
        }
        EXPECT_GE(realTimes, kLeastRealTimes) << "level " << level;
        std::cout << "level " << level << ": physics layer ÷ Box2D " << ratio << ", " << realTimes
                  << " times real time\n";
    }
}

}  // namespace
