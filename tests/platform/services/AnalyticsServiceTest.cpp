/*
 * Checks that LocalAnalytics writes each event as one line of JSON and also keeps it in memory.
 * The file is appended to across instances, while events() starts empty in each. Comparing the
 * whole file as text fixes the format along with the order.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/Log.h"
#include "platform/TempDir.h"
#include "platform/services/AnalyticsService.h"

namespace vel {
namespace {

TEST(AnalyticsServiceTest, EventsAreAppendedInOrderWithTheirFieldsInOrder) {
    TempDir dir;
    const auto file = dir / "analytics.jsonl";
    {
        // Destroyed at the end of the block, so the next instance opens a file that already has a
        // line.
        LocalAnalytics earlierRun(file);
        earlierRun.customEvent("rateNo", {{"rateNo", 1}});
    }
    LocalAnalytics a(file);
    a.customEvent("levelStarted", {{"levelStarted", 3}});
    a.customEvent("levelCompleted", {{"levelCompleted", 3}, {"coinsCollected", 2}, {"totalTime", 90}});
    // The keys are not in alphabetical order, so a sorting container would fail here. The values
    // are the limits of a 32-bit integer.
    a.customEvent("extremes", {{"z", INT32_MIN}, {"a", INT32_MAX}, {"m", -1}});

    EXPECT_EQ(readFile(file),
              "{\"event\":\"rateNo\",\"fields\":{\"rateNo\":1}}\n"
              "{\"event\":\"levelStarted\",\"fields\":{\"levelStarted\":3}}\n"
              "{\"event\":\"levelCompleted\",\"fields\":{\"levelCompleted\":3,\"coinsCollected\":2,"
              "\"totalTime\":90}}\n"
              "{\"event\":\"extremes\",\"fields\":{\"z\":-2147483648,\"a\":2147483647,\"m\":-1}}\n");
    ASSERT_EQ(a.events().size(), 3u);  // memory holds this run only
    EXPECT_EQ(a.events()[1].name, "levelCompleted");
    EXPECT_EQ(a.events()[1].fields,
              (AnalyticsFields{{"levelCompleted", 3}, {"coinsCollected", 2}, {"totalTime", 90}}));
}

TEST(AnalyticsServiceTest, UnwritableFileWarnsOnceAndKeepsEventsInMemory) {
    TempDir dir;
    Log::clear();
    // The parent folder does not exist, so the file cannot be opened for writing.
    LocalAnalytics a(dir / "missing-folder" / "analytics.jsonl");
    a.customEvent("levelSkipped", {{"levelSkipped", 4}});
    a.customEvent("levelSkipped", {{"levelSkipped", 5}});
    // Two events but one warning: a failing file must not fill the log.
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_EQ(Log::lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(a.events().size(), 2u);
    Log::clear();
}

}  // namespace
}  // namespace vel
