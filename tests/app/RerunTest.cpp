// A run after a stop is the same run: shipped levels played, stopped just before their completion
// and started twice more, every physics step of every run hashed against a lone first run.
#include "app/Rerun.h"

#include <gtest/gtest.h>

#include "app/Golden.h"
#include "app/Replay.h"
#include "app/RunWatch.h"
#include "level/LevelSolution.h"
#include "platform/AtomicFile.h"
#include "support/TestEngine.h"

namespace {

using app::RerunTrace;

// Levels whose runs after a stop went another way while the restart's press fell elsewhere
// between two physics steps than the first start's (from run step 2 on level 12, from step 1 on 28).
class RerunLevels : public ::testing::TestWithParam<const char*> {};

TEST_P(RerunLevels, EveryRunAfterAStopIsTheFirstRunAgain) {
    test::registerAll();
    const std::string level = GetParam();
    const std::vector<level::SolutionEntry> solutions = app::levelSolutions(test::gameDataDir(), level);
    ASSERT_FALSE(solutions.empty());
    const app::RerunResult r = app::playReruns(test::gameDataDir(), level, solutions[0]);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.runs.size(), 3u);
    ASSERT_GT(r.first.completion, 0);

    // The lone first run is the run the golden file keeps: a stop changes nothing before it.
    vel::FileRead file = vel::readWholeFile(app::goldenPath(test::gameDataDir(), level));
    ASSERT_EQ(file.status, vel::FileRead::Ok);
    const app::GoldenFile goldenFile = app::parseGolden(file.content);
    ASSERT_FALSE(goldenFile.solutions.empty());
    const app::GoldenRun& golden = goldenFile.solutions[0];
    EXPECT_EQ(r.first.completion, golden.clear);
    EXPECT_EQ(r.first.completionHash, golden.hash);
    ASSERT_EQ(golden.trace.size(), static_cast<size_t>((r.first.completion - 1) / app::RunWatch::kTraceEvery));
    for (size_t i = 0; i < golden.trace.size(); ++i)
        EXPECT_EQ(r.first.steps.at((i + 1) * app::RunWatch::kTraceEvery - 1), golden.trace[i]) << "at step " << (i + 1) * 10;

    for (size_t k = 0; k < r.runs.size(); ++k) {
        const bool last = k + 1 == r.runs.size();
        EXPECT_EQ(r.runs[k].rest, r.runs[0].rest) << "run " << k + 1 << ": the machine at rest stands elsewhere";
        EXPECT_EQ(app::firstRerunDifference(r.runs[k], r.first, last ? 0 : r.stopAt), 0) << "run " << k + 1;
    }
    EXPECT_EQ(static_cast<int>(r.runs[0].steps.size()), r.stopAt);
    EXPECT_EQ(r.runs.back().completion, r.first.completion);
    EXPECT_EQ(r.runs.back().completionHash, r.first.completionHash);
}

INSTANTIATE_TEST_SUITE_P(Shipped, RerunLevels, ::testing::Values("12", "28"));

TEST(RerunDifference, NamesTheFirstStepThatDiffers) {
    RerunTrace first;
    first.steps = {1, 2, 3, 4};
    first.completion = 5;
    first.completionHash = 9;
    struct Case {
        const char* what;
        std::vector<uint64_t> steps;
        int completion;
        uint64_t completionHash;
        int within;
        int expected;
    };
    const Case cases[] = {
        {"the same run", {1, 2, 3, 4}, 5, 9, 0, 0},
        {"a step off", {1, 2, 7, 4}, 5, 9, 0, 3},
        {"off after the stop only", {1, 2, 7}, 0, 0, 2, 0},
        {"off before the stop", {1, 8, 3}, 0, 0, 3, 2},
        {"stopped short of the stop", {1}, 0, 0, 3, 2},
        {"completes later", {1, 2, 3, 4, 6}, 6, 9, 0, 5},
        {"completes elsewhere", {1, 2, 3, 4}, 5, 10, 0, 5},
    };
    for (const Case& c : cases) {
        RerunTrace run;
        run.steps = c.steps;
        run.completion = c.completion;
        run.completionHash = c.completionHash;
        EXPECT_EQ(app::firstRerunDifference(run, first, c.within), c.expected) << c.what;
    }
}

}  // namespace
