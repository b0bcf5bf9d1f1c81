// Script lines are read and checked before anything runs: words, quotes, comments, values and
// every command's arguments, with bad lines named by number.
#include "app/Script.h"

#include <gtest/gtest.h>

namespace app {
namespace {

Command parseOne(const std::string& line) {
    Command c;
    EXPECT_TRUE(parseLine(line, 7, c)) << line;
    return c;
}

// Goes through the commands by the fields they fill. One Command type serves them all, so the same
// field means different things: `count` is a number of frames, touches or a solution's index, and
// 0 or 1 for the network being off or on.
TEST(ScriptTest, CommandsTakeTheirArguments) {
    Command c = parseOne("  tap \"Start Button\"   # the title's play button");
    EXPECT_EQ(c.op, Op::Tap);
    EXPECT_EQ(c.name, "Start Button");
    EXPECT_EQ(c.line, 7);
    // The source is kept for messages, without the indentation and the comment after it. The
    // quotes stay as written.
    EXPECT_EQ(c.source, "tap \"Start Button\"");

    c = parseOne("drag Crate -1.5 2e1");
    EXPECT_EQ(c.op, Op::Drag);
    EXPECT_EQ(c.name, "Crate");
    EXPECT_EQ(c.x, -1.5f);
    // Exponents are accepted for decimal numbers: 2e1 is 20. For whole numbers they are refused,
    // as `frames 1e3` shows further down.
    EXPECT_EQ(c.y, 20.0f);

    c = parseOne("expect position \"Frame Alert/Side Top\" 1 2");
    EXPECT_EQ(c.op, Op::ExpectPosition);
    EXPECT_EQ(c.name, "Frame Alert/Side Top");
    // The tolerance is optional, and the default is filled in while parsing, so the runner always
    // finds one in the command.
    EXPECT_EQ(c.tolerance, kDefaultPositionTolerance);
    EXPECT_EQ(parseOne("expect position Ball 1 2 0.5").tolerance, 0.5f);

    c = parseOne("expect event levelCompleted levelCompleted 3 coinsCollected -2");
    EXPECT_EQ(c.name, "levelCompleted");
    ASSERT_EQ(c.fields.size(), 2u);
    // The pairs keep the order of the script, and negative values are allowed.
    EXPECT_EQ(c.fields[1].name, "coinsCollected");
    EXPECT_EQ(c.fields[1].value, -2);

    // Inside quotes a backslash escapes a quote or another backslash, and # is ordinary text.
    // Outside quotes the # would have started a comment.
    c = parseOne(R"(expect log "say \"hi\" # not a comment \\ ok")");
    EXPECT_EQ(c.name, R"(say "hi" # not a comment \ ok)");

    EXPECT_EQ(parseOne("wait 0.5").seconds, 0.5);
    EXPECT_EQ(parseOne("frames 0").count, 0);
    EXPECT_EQ(parseOne("touches 2").count, 2);
    EXPECT_EQ(parseOne("key Escape").name, "Escape");
    EXPECT_EQ(parseOne("key Back").op, Op::Key);
    EXPECT_EQ(parseOne("solve").count, 1);  // the level's first solution
    EXPECT_EQ(parseOne("solve 3").count, 3);
    // A script saved with Windows line endings leaves a carriage return on each line; it must not
    // count as an argument, since `release` takes none.
    EXPECT_EQ(parseOne("release\r").op, Op::Release);
    EXPECT_TRUE(parseOne("expect sound click").isExpectation());
    EXPECT_EQ(parseOne("network off").count, 0);
    EXPECT_EQ(parseOne("network on").count, 1);
    c = parseOne("expect overlay video \"Reward in\"");
    EXPECT_TRUE(c.isExpectation());
    EXPECT_EQ(c.name, "video");
    // The overlay's kind goes into the name and the text to look for into the value.
    EXPECT_EQ(c.value, ScriptValue(std::string("Reward in")));
    EXPECT_EQ(parseOne("expect overlay none").value, ScriptValue(std::string()));
    EXPECT_FALSE(parseOne("mark").isExpectation());
}

// The spelling alone decides the type, and the type matters later because the runner compares
// strictly. 1.0 has a point and is a float, "12" in quotes is a string, and 3000000000 is above
// the int limit of 2147483647 and so becomes a float.
TEST(ScriptTest, ValuesAreIntsThenFloatsThenStringsAndQuotesForceAString) {
    struct Case {
        const char* line;
        ScriptValue want;
    };
    // The words true and false become bools only in `state` commands. In a `pref` command, or in
    // quotes, the same words are strings.
    const Case cases[] = {
        {"set pref TL 52", 52},
        {"set pref TL -7", -7},
        {"set pref Volume 0.25", 0.25f},
        {"set pref Volume 1.0", 1.0f},
        {"set pref Big 3000000000", 3e9f},  // too big for an int
        {"set pref Scene UI03", std::string("UI03")},
        {"set pref Quoted \"12\"", std::string("12")},
        {"set pref Empty \"\"", std::string("")},
        {"set pref Odd nan", std::string("nan")},  // the store cannot hold it as a number
        {"set pref Flag true", std::string("true")},  // prefs hold no bools
        {"set state levelDone true", true},
        {"expect state levelDone false", false},
        {"expect state title \"true\"", std::string("true")},
        {"expect state coins 3", 3},
    };
    for (const Case& c : cases) {
        Command cmd = parseOne(c.line);
        EXPECT_EQ(cmd.value, c.want) << c.line << " gave " << describeValue(cmd.value);
    }
    // Values are described with their type first, and a float by its short decimal form; the
    // runner's "seen" messages have the same shape.
    EXPECT_EQ(describeValue(ScriptValue(0.1f)), "float 0.1");
    EXPECT_EQ(describeValue(ScriptValue(std::string("a b"))), "string \"a b\"");
}

// Each reason has to tell the author what was expected, so the table checks a piece of the text
// and not just that the line was refused.
TEST(ScriptTest, BadLinesAreNamedByNumberWithTheReason) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // The range cases go just past what can be stored or is allowed: 1e39 does not fit a float,
    // 1e400 not even a double, 99999999999 not an int, and -2e5 is beyond the coordinate limit of
    // -100000. A number out of range is an error and does not fall back to a string, unlike the
    // word nan above.
    const Case cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"expect colour Ball red", "unknown command \"expect colour\""},
        {"set", "unknown command \"set\" alone"},
        {"wait", "needs 1 argument, has 0"},
        {"wait soon", "SECONDS must be a number"},
        {"wait -1", "must not be negative"},
        {"frames 2.5", "N must be a whole number"},
        {"touches 11", "N must be a whole number from 0 to 10"},
        {"key Space", "the key must be Escape or Back"},
        {"key", "needs 1 argument, has 0"},
        {"press 1", "needs 2 arguments, has 1"},
        {"press 1 inf", "Y must be a number"},
        {"release now", "takes no arguments"},
        {"tap Start Button", "needs 1 argument, has 2"},
        {"tap \"Start Button", "no closing \""},
        {"tap \"A\"B", "closing \" must be followed by a space"},
        {"tap A\"B\"", "may only start a name"},
        {"tap \"\"", "the name is empty"},
        {"expect position Ball 1 2 -1", "TOLERANCE must not be negative"},
        {"expect position Ball 1", "needs 3 or 4 arguments"},
        {"expect event levelCompleted coins", "FIELD VALUE pairs"},
        {"expect event levelCompleted coins two", "must be a whole number"},
        {"expect log LEVEL LOAD", "quote text with spaces"},
        {"set pref TL", "needs 2 arguments, has 1"},
        {"solve 0", "N must be a whole number from 1"},
        {"solve 1 2", "needs at most 1 argument, has 2"},
        {"network down", "the network is on or off"},
        {"expect overlay popup", "none, dialog, video or leaderboard"},
        {"expect overlay none \"YES\"", "no overlay has no text"},
        {"expect overlay", "needs 1 or 2 arguments, has 0"},
        // Numbers are decimal, finite and within their range.
        {"wait 1e30", "SECONDS must be a number from 0 to 1000000"},
        {"wait 0x10", "SECONDS must be a number"},
        {"wait nan", "SECONDS must be a number"},
        {"frames 0x10", "N must be a whole number"},
        {"frames 1e3", "N must be a whole number"},
        {"press 1e39 0", "X must be a number from -100000 to 100000"},
        {"drag Ball 0 -2e5", "Y must be a number from -100000 to 100000"},
        {"expect position Ball 1 2 1e30", "TOLERANCE must be a number from 0 to 100000"},
        {"set pref TL 1e400", "VALUE \"1e400\" is a number out of range"},
        {"expect state speed -1e39", "VALUE \"-1e39\" is a number out of range"},
        {"expect event levelCompleted coins 99999999999", "must be a whole number"},
    };
    for (const Case& c : cases) {
        std::string script = "# a header\n\nmark\n" + std::string(c.line) + "\nframes 1\n";
        try {
            parseScript(script);
            // Reached only when the parser throws nothing. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << c.line << ": accepted";
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line(), 4) << c.line;
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.line << ": " << e.reason();
        }
    }
}

TEST(ScriptTest, BlankAndCommentLinesCountButMakeNoCommands) {
    // Six lines, of which the fourth and the sixth hold commands. The fourth ends in a carriage
    // return, and the last has no line break after it.
    std::vector<Command> s = parseScript("# setup\n   \n\t# indented\nwait 1\r\n\nexpect scene \"UI02 Game Title\"");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].line, 4);
    EXPECT_EQ(s[1].line, 6);
    EXPECT_EQ(s[1].name, "UI02 Game Title");
    // A script without commands is valid and gives an empty list, not an error.
    EXPECT_TRUE(parseScript("").empty());
}

}  // namespace
}  // namespace app
