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
        for (long score : {5L, 3L, 8L, 8L, 7L}) lb.submitScore(kBoard, score);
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
    for (const char* bad : {"{\"format\":1,\"scores\":{\"b\":\"9\"}}", "{\"format\":1", "[]"}) {
        SCOPED_TRACE(bad);
        writeFile(file, bad);
        Log::clear();
        LocalLeaderboard lb(file);
        EXPECT_EQ(Log::lines().size(), 1u);
        EXPECT_TRUE(lb.scores().empty());
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    EXPECT_EQ(readFile(dir / "leaderboard.json.corrupt-3"), "[]");
    Log::clear();
}

}  // namespace
}  // namespace vel
