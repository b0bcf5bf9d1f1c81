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
        {{"--headless", "--seconds", "-1"}, "--seconds needs a number of seconds, 0 or more"},
        {{"--headless", "--seconds", "1s"}, "--seconds needs a number of seconds, 0 or more"},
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
