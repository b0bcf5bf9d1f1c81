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
}

TEST(OptionsTest, MistakesAreRefusedWithAMessage) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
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
        {{"--script", "s.txt"}, "--script needs --headless"},
        {{"--dump", "d.json"}, "--dump needs --headless"},
        {{"--seconds", "0"}, "--seconds needs --headless"},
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
