// The command line: the runner's options and the mistakes it refuses before anything starts.
#include "app/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

// Feeds argument lists to parseOptions and checks either the fields it fills in or the exact text
// of its refusal. The helper puts a program name in front, because argv[0] is not an option, so
// the tests list just the words typed after it. The list is taken by value and the insertion
// leaves the caller's own untouched, which lets the table of mistakes be const. The const_cast
// only fits the char** of main's signature: the strings are literals and must not be written to.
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
    // 2.5 has an exact binary form, so plain equality holds whether the field is a float or a
    // double.
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.dump, "d.json");
    // No --stats was among the arguments, so this is the value an Options has by default.
    EXPECT_EQ(o.stats, StatsMode::Off);
}

TEST(OptionsTest, TheWindowPlaysScriptsForSecondsAndReportsStats) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse({"--script", "s.txt", "--seconds", "3", "--stats=live"}, o, error)) << error;
    // --script and --seconds are accepted without --headless, unlike --dump, which the table of
    // mistakes shows refused.
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.seconds, 3);
    EXPECT_EQ(o.stats, StatsMode::Live);
    // Parses into the same o, which the lines above left at Live, so Summary can come only from
    // this second call.
    ASSERT_TRUE(parse({"--headless", "--stats"}, o, error)) << error;
    EXPECT_EQ(o.stats, StatsMode::Summary);
}

TEST(OptionsTest, TheSafeAreaAndTheHitAreasAreRead) {
    Options o;
    std::string error;
    // 0 and 4096 are both ends of the accepted range; the table of mistakes goes past them with -1
    // and 5000.
    ASSERT_TRUE(parse({"--safe-area", "12,0,90,4096", "--show-hit-areas"}, o, error)) << error;
    EXPECT_TRUE(o.safeAreaGiven);
    EXPECT_EQ(o.safeArea, (vel::SafeInsets{12, 0, 90, 4096}));
    EXPECT_TRUE(o.showHitAreas);
}

// Shared by the five --safe-area rows of the table below. It is compared whole, so it has to match
// the parser's message character for character.
constexpr const char* kBadSafeArea =
    "--safe-area needs four pixel counts, left,top,right,bottom, such as 0,0,90,0 (each 0 to 4096)";

TEST(OptionsTest, TheCheckersOptionsAreRead) {
    Options o;
    std::string error;
    // --check-levels takes the plain words after it as level names and stops at the next option: 4
    // and 5 become names, while 20 belongs to --jitter.
    ASSERT_TRUE(parse({"--check-levels", "4", "5", "--jitter", "20", "--shortcuts", "200", "--jobs", "3", "--seed", "77",
                       "--report", "q.md"},
                      o, error))
        << error;
    EXPECT_TRUE(o.checkLevels);
    EXPECT_EQ(o.levelNames, (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(o.jitter, 20);
    EXPECT_EQ(o.shortcuts, 200);
    EXPECT_EQ(o.jobs, 3);
    EXPECT_EQ(o.seed, 77);
    EXPECT_EQ(o.report, "q.md");
}

TEST(OptionsTest, TheReplayAndGoldenOptionsAreRead) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse({"--replay", "replays/2.json", "--screenshot", "c.png", "--screen", "1024x768"}, o, error)) << error;
    EXPECT_EQ(o.replay, "replays/2.json");
    EXPECT_EQ(o.screenshot, "c.png");
    EXPECT_FALSE(o.headless) << "a replay plays in the window unless told otherwise";
    // A fresh Options, since --replay and --accept-golden exclude each other and o already holds a
    // replay.
    Options g;
    ASSERT_TRUE(parse({"--accept-golden", "3", "4"}, g, error)) << error;
    EXPECT_TRUE(g.acceptGolden);
    EXPECT_EQ(g.levelNames, (std::vector<std::string>{"3", "4"}));
}

TEST(OptionsTest, MistakesAreRefusedWithAMessage) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    // Several rows hold text that a lax number reader would take. 4294967456 is 2^32 + 160, which
    // wraps to the allowed width 160 in 32 bits; 0x500 is 1280 in hexadecimal; strtod would read
    // 0x10 as 16, skip the blank in " 5" and stop quietly at the s of "1s". The rows about
    // combinations use values that are fine by themselves, so that the combination is the one
    // thing to refuse.
    const Case cases[] = {
        {{"--platform", "windows"}, "--platform must be ios, android or other"},
        {{"--headless", "--seconds", "-1"}, "--seconds needs a number of seconds, 0 to 1000000"},
        {{"--headless", "--seconds", "1s"}, "--seconds needs a number of seconds, 0 to 1000000"},
        // Numbers are decimal, finite and within range: nothing else runs one frame and passes.
        {{"--headless", "--seconds", "inf"}, "--seconds needs a number of seconds, 0 to 1000000"},
        {{"--headless", "--seconds", "nan"}, "--seconds needs a number of seconds, 0 to 1000000"},
        {{"--headless", "--seconds", "1e30"}, "--seconds needs a number of seconds, 0 to 1000000"},
        {{"--headless", "--seconds", "0x10"}, "--seconds needs a number of seconds, 0 to 1000000"},
        {{"--headless", "--seconds", " 5"}, "--seconds needs a number of seconds, 0 to 1000000"},
        {{"--screen", "4294967456x720"}, "--screen needs a size such as 1560x720 (160x120 to 8192x8192)"},
        {{"--screen", "1280x720x"}, "--screen needs a size such as 1560x720 (160x120 to 8192x8192)"},
        {{"--screen", "+1280x720"}, "--screen needs a size such as 1560x720 (160x120 to 8192x8192)"},
        {{"--screen", "0x500x720"}, "--screen needs a size such as 1560x720 (160x120 to 8192x8192)"},
        {{"--headless", "--user-dir"}, "--user-dir needs a value"},
        {{"--dump", "d.json"}, "--dump needs --headless"},
        {{"--check-levels", "--stats"}, "--stats is for the window and --headless, not --check-levels"},
        {{"--headles"}, "unknown option --headles"},
        {{"--safe-area", "0,0,90"}, kBadSafeArea},
        {{"--safe-area", "0,0,90,0,"}, kBadSafeArea},
        {{"--safe-area", "0,-1,90,0"}, kBadSafeArea},
        {{"--safe-area", "0, 0,90,0"}, kBadSafeArea},
        {{"--safe-area", "0,0,5000,0"}, kBadSafeArea},
        {{"--check-levels", "--jitter", "-2"}, "--jitter needs a whole number from 0 to 100000"},
        {{"--check-levels", "--jobs", "0"}, "--jobs needs a whole number from 1 to 256"},
        {{"--check-levels", "--shortcuts", "12x"}, "--shortcuts needs a whole number from 0 to 100000"},
        {{"--jitter", "20"}, "--jitter needs --check-levels"},
        {{"--report", "q.md"}, "--report needs --check-levels"},
        {{"--screenshot", "c.png"}, "--screenshot needs --replay (a script takes pictures with its screenshot command)"},
        {{"--replay", "r.json", "--check-golden"}, "--check-levels, --check-golden, --accept-golden, --check-reruns and --replay go one at a time"},
        {{"--headless", "--replay", "r.json", "--script", "s.txt"},
         "--replay plays the replay's level to its clear: --script, --dump, --seconds and --scene do not go with it"},
    };
    for (const Case& c : cases) {
        // New for each row, so that an option set before one refusal cannot cause or hide the
        // next.
        Options o;
        std::string error;
        // EXPECT rather than ASSERT lets the remaining rows run, and the printed message tells
        // which row was wrongly accepted.
        EXPECT_FALSE(parse(c.args, o, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace app
