#include <gtest/gtest.h>

#include "platform/Log.h"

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

TEST(LogTest, EchoesToStderrOnlyWhenAsked) {
    testing::internal::CaptureStderr();
    Log::debug("quiet by default");
    Log::setEcho(true);
    Log::debug("FLIPPED ");
    Log::warning("careful");
    Log::setEcho(false);
    Log::debug("quiet again");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "FLIPPED \nwarning: careful\n");
    Log::clear();
}

}  // namespace
}  // namespace vel
