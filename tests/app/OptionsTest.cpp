// The command line: the runner's options and the mistakes it refuses before anything starts.
#include "app/Options.h"

#include <gtest/gtest.h>

#include <vector>

namespace app {
namespace {

bool parse(std::vector<const char*> args, Options& o, std::string& error) {
    args.insert(args.begin(), "vellinor");
    return parseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), o, error);
}

TEST(OptionsTest, TheRunnersOptionsAreRead) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--user-dir", "/tmp/u", "--platform", "ios", "--scene", "UI03 Levels", "--script",
                       "s.txt", "--seconds", "2.5", "--dump", "d.json"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.userDir, "/tmp/u");
    EXPECT_EQ(o.platform, "ios");
    EXPECT_EQ(o.scene, "UI03 Levels");
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.dump, "d.json");
    EXPECT_EQ(o.stats, StatsMode::Off);
}

TEST(OptionsTest, TheWindowPlaysScriptsForSecondsAndReportsStats) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse({"--script", "s.txt", "--seconds", "3", "--stats=live"}, o, error)) << error;
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.seconds, 3);
    EXPECT_EQ(o.stats, StatsMode::Live);
    ASSERT_TRUE(parse({"--headless", "--stats"}, o, error)) << error;
    EXPECT_EQ(o.stats, StatsMode::Summary);
}

TEST(OptionsTest, MistakesAreRefusedWithAMessage) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--platform", "windows"}, "--platform must be ios, android or other"},
        {{"--headless", "--seconds", "-1"}, "--seconds needs a number of seconds, 0 or more"},
        {{"--headless", "--seconds", "1s"}, "--seconds needs a number of seconds, 0 or more"},
        {{"--headless", "--user-dir"}, "--user-dir needs a value"},
        {{"--dump", "d.json"}, "--dump needs --headless"},
        {{"--check-levels", "--stats"}, "--stats is for the window and --headless, not --check-levels"},
        {{"--headles"}, "unknown option --headles"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace app
