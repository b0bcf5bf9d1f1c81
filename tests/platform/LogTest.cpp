/*
 * Drives the process-wide log through its static calls and reads back the stored lines, the
 * running count and the text that reaches stderr. The tests share that one state, so each ends by
 * clearing it.
 */
#include <gtest/gtest.h>

#include "platform/Log.h"

#include <string>

namespace vel {
namespace {

TEST(LogTest, KeepsLinesInOrderWithTheirLevelUntilCleared) {
    Log::clear();
    Log::debug("LEVEL LOAD");
    Log::warning("The ad did not finish due to an error.");
    Log::debug("TARGET 1");
    ASSERT_EQ(Log::lines().size(), 3u);
    EXPECT_EQ(Log::lines()[0].text, "LEVEL LOAD");
    EXPECT_EQ(Log::lines()[0].level, LogLevel::Debug);
    EXPECT_EQ(Log::lines()[1].level, LogLevel::Warning);
    EXPECT_EQ(Log::lines()[2].text, "TARGET 1");
    Log::clear();
    EXPECT_TRUE(Log::lines().empty());
}

TEST(LogTest, ALongSessionKeepsTheRecentLinesAndCountsEveryOne) {
    Log::clear();
    // Twice the cap plus 7 forces old lines out: with a cap of 100, 207 lines would be written and
    // at most 100 kept.
    const std::size_t total = Log::kKeptLines * 2 + 7;
    for (std::size_t i = 0; i < total; ++i) Log::debug("PUT BALL BACK " + std::to_string(i));
    EXPECT_EQ(Log::written(), total);
    EXPECT_LE(Log::lines().size(), Log::kKeptLines);
    // Old lines leave in blocks, so the kept count may dip below the cap, but not under half of
    // it.
    EXPECT_GE(Log::lines().size(), Log::kKeptLines / 2);
    // Numbering holds across the dropped block: line n of the session is lines()[n - firstKept()].
    EXPECT_EQ(Log::firstKept() + Log::lines().size(), total);
    EXPECT_EQ(Log::lines().front().text, "PUT BALL BACK " + std::to_string(Log::firstKept()));
    EXPECT_EQ(Log::lines().back().text, "PUT BALL BACK " + std::to_string(total - 1));
    Log::clear();
    EXPECT_EQ(Log::written(), 0u);
    EXPECT_EQ(Log::firstKept(), 0u);
}

TEST(LogTest, EchoesToStderrOnlyWhenAsked) {
    testing::internal::CaptureStderr();
    Log::debug("quiet by default");
    Log::setEcho(true);
    Log::debug("FLIPPED ");
    Log::warning("careful");
    // The echo switch is shared too; left on, it would leak into later tests.
    Log::setEcho(false);
    Log::debug("quiet again");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "FLIPPED \nwarning: careful\n");
    Log::clear();
}

}  // namespace
}  // namespace vel
