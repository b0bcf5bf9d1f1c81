/*
 * Checks that LocalLeaderboard keeps the highest score of each board and stores it in a file that
 * the next instance reads. A file it cannot use is renamed, not deleted, and the board starts
 * empty. Showing a board only sets a request, which stays until dismiss().
 */
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/TempDir.h"
#include "platform/services/LeaderboardService.h"

namespace vel {
namespace {

constexpr const char* kBoard = "com.tallowick.vellinorleaderboard";

TEST(LeaderboardServiceTest, KeepsTheBestScorePerBoardAcrossRuns) {
    TempDir dir;
    const auto file = dir / "leaderboard.json";
    {
        LocalLeaderboard lb(file);
        lb.authenticate();
        EXPECT_TRUE(lb.authenticated());
        EXPECT_EQ(lb.bestScore(kBoard), std::nullopt);
        // The best goes 5, 5, 8, 8, 8: lower and equal scores change nothing.
        for (long score : {5L, 3L, 8L, 8L, 7L}) lb.submitScore(kBoard, score);
        // A first score counts even below zero, because a board without scores has no value rather
        // than 0.
        lb.submitScore("other", -2);
        EXPECT_EQ(lb.bestScore(kBoard), 8);
    }
    LocalLeaderboard again(file);
    EXPECT_EQ(again.scores(), (std::map<std::string, long>{{kBoard, 8}, {"other", -2}}));
}

TEST(LeaderboardServiceTest, ShowBoardRaisesARequestForTheInterface) {
    LocalLeaderboard lb;
    EXPECT_FALSE(lb.wantsShow());
    lb.showBoard(kBoard);
    EXPECT_TRUE(lb.wantsShow());
    EXPECT_EQ(lb.shownBoard(), kBoard);
    lb.dismiss();
    EXPECT_FALSE(lb.wantsShow());
}

TEST(LeaderboardServiceTest, DamagedFileIsKeptAsideWithOneWarning) {
    TempDir dir;
    const auto file = dir / "leaderboard.json";
    // Brackets nested 50000 deep, enough to exhaust the stack of a recursive parser that sets no
    // depth limit.
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    // In turn: a score given as text, a number beyond the range of a double, the deep nesting, a
    // cut-off object, and an array where an object belongs.
    const std::string bads[] = {"{\"format\":1,\"scores\":{\"b\":\"9\"}}",
                                "{\"format\":1,\"scores\":{\"b\":1e400}}",
                                "{\"format\":1,\"scores\":{\"b\":" + deep + "}}",
                                "{\"format\":1", "[]"};
    for (const std::string& bad : bads) {
        SCOPED_TRACE(bad.substr(0, 60));
        writeFile(file, bad);
        Log::clear();
        LocalLeaderboard lb(file);
        ASSERT_EQ(Log::lines().size(), 1u);
        // The nested file is over 100000 characters long, so the warning cannot quote it whole.
        EXPECT_LT(Log::lines()[0].text.size(), 600u);
        EXPECT_TRUE(lb.scores().empty());
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    // Each damaged file gets its own number, so the fifth does not overwrite the four before it.
    EXPECT_EQ(readFile(dir / "leaderboard.json.corrupt-5"), "[]");
    Log::clear();
}

}  // namespace
}  // namespace vel
