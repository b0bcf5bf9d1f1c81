/*
 * Checks how DesktopLinks hands an address to an external program. A small shell script plays that
 * program and writes what it was given to a file the tests read back. The program runs as a child
 * process, so a test has to keep calling update() until running() drops to 0 before it looks at
 * the results.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/Log.h"
#include "platform/TempDir.h"
#include "platform/services/LinkService.h"

namespace vel {
namespace {
namespace fs = std::filesystem;

class LinkServiceTest : public testing::Test {
protected:
    void SetUp() override {
        Log::clear();
        // A stand-in opener that records its argument count and arguments, NUL-separated.
        writeFile(opener,
                  "#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" > \"$(dirname \"$0\")/argv\"\nexit "
                  "\"${EXIT_CODE:-0}\"\n");
        // Writing the file does not make it executable, and without that permission it could not
        // be started.
        fs::permissions(opener, fs::perms::owner_all);
    }
    void TearDown() override { Log::clear(); }

    // Polls about every millisecond, up to 10000 times, so a stuck child fails the test after some
    // ten seconds instead of hanging it. Each update() lets the service collect children that have
    // exited.
    void waitForOpeners(DesktopLinks& links) {
        for (int i = 0; i < 10000 && links.running() > 0; ++i) {
            ::usleep(1000);
            links.update(0);
        }
        ASSERT_EQ(links.running(), 0u);
    }

    TempDir dir;
    fs::path opener = dir / "opener";
};

TEST_F(LinkServiceTest, AddressIsPassedAsOneArgumentWithoutAShell) {
    const std::string addresses[] = {
        "https://play.google.com/store/apps/details?id=com.tallowick.vellinor",
        "https://example.com/a b;touch " + (dir / "pwned").string() + ";$(touch x)`id`'\"&|>",
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        DesktopLinks links(opener.string());
        links.open(address);
        waitForOpeners(links);
        using namespace std::string_literals;
        // The s suffix keeps the NUL bytes, where a plain literal would stop at the first. The
        // expected content is the count 1, a NUL, the address and a NUL.
        EXPECT_EQ(readFile(dir / "argv"), "1\0"s + address + "\0"s);
        EXPECT_EQ(links.opened(), std::vector<std::string>{address});
    }
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_TRUE(Log::lines().empty());
}

TEST_F(LinkServiceTest, MissingOpenerLogsOneLineAndNothingElse) {
    DesktopLinks links("vellinor-no-such-opener");
    links.open("https://apps.apple.com/app/id6739201517?action=write-review");
    EXPECT_EQ(Log::lines().size(), 1u);
    EXPECT_EQ(links.running(), 0u);
    // An address counts as opened only if the program could be started.
    EXPECT_TRUE(links.opened().empty());
}

TEST_F(LinkServiceTest, RefusesWhatIsNotAWebAddress) {
    DesktopLinks links(opener.string());
    for (const char* address :
         {"--help", "-h https://x.org", "file:///etc/passwd", "javascript:alert(1)", ""}) {
        links.open(address);
    }
    // One line for each of the five refused strings, and no process started for any of them.
    EXPECT_EQ(Log::lines().size(), 5u);
    EXPECT_EQ(links.running(), 0u);
    EXPECT_FALSE(fs::exists(dir / "argv"));
}

TEST_F(LinkServiceTest, FailingOpenerIsNotedWhenReaped) {
    ::setenv("EXIT_CODE", "3", 1);
    DesktopLinks links(opener.string());
    // The child gets its copy of the environment when it starts, so EXIT_CODE can be unset right
    // after this call.
    links.open("https://example.com/");
    ::unsetenv("EXIT_CODE");
    waitForOpeners(links);
    ASSERT_EQ(Log::lines().size(), 1u);
    // The exit code is known only once the child has been collected, so the message comes from
    // update() and not from open().
    EXPECT_NE(Log::lines()[0].text.find("exit code 3"), std::string::npos);
}

TEST_F(LinkServiceTest, WithoutAProgramAddressesAreOnlyRecorded) {
    DesktopLinks links("");
    links.open("https://example.com/");
    EXPECT_EQ(links.opened(), std::vector<std::string>{"https://example.com/"});
    EXPECT_EQ(links.running(), 0u);
}

}  // namespace
}  // namespace vel
