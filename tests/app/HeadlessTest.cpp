// The game binary's headless runner end to end: exit statuses, messages naming the line, the user
// folder and the dump file.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/Prefs.h"
#include "platform/TempDir.h"
#include "support/TestEngine.h"

namespace {
namespace fs = std::filesystem;

// The status stays -1 when the program could not be started or did not exit by itself, for example
// when a signal ended it. No test expects -1, so a crash cannot pass for one of the exit statuses
// 0, 1 or 2.
struct Outcome {
    int status = -1;
    std::string output;  // stdout and stderr together
};

class HeadlessTest : public testing::Test {
protected:
    // Runs the game headless on the test data's runner scene with a fresh user folder.
    Outcome run(const std::string& args, const std::string& script = "") {
        // The caller's arguments come last because several tests give --data, --scene or
        // --user-dir a second time and count on the later value winning. Paths stand in single
        // quotes so that spaces survive the shell; a path containing a single quote would break
        // the command.
        std::string cmd = std::string(VELLINOR_EXE) + " " + mode + " --data '" + test::testDataDir().string() +
                          "' --scene Runner --user-dir '" + userDir.string() + "' " + args;
        // Each script goes to the same script.txt, so messages name that file and a later run in
        // the same test replaces the earlier script. An empty script means no --script option at
        // all.
        if (!script.empty()) {
            vel::writeFile(dir / "script.txt", script);
            cmd += " --script '" + (dir / "script.txt").string() + "'";
        }
        // popen captures stdout alone, so stderr is joined to it; otherwise the error messages
        // would be missing from the output.
        cmd += " 2>&1";
        Outcome o;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return o;
        char buf[512];
        while (fgets(buf, sizeof buf, p)) o.output += buf;
        // pclose waits for the game to end, so the files it writes can be read once run() returns.
        // It gives a wait status, not the exit code: an exit with 2 has to be unpacked by
        // WEXITSTATUS.
        int status = pclose(p);
        o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return o;
    }
    bool contains(const Outcome& o, const std::string& text) { return o.output.find(text) != std::string::npos; }

    // Must stay declared before userDir, whose initialiser uses it. The user folder itself is not
    // created here; that is left to the game.
    vel::TempDir dir;
    fs::path userDir = dir / "user";
    std::string mode = "--headless";
};

TEST_F(HeadlessTest, AScriptThatHoldsExitsZeroAndLeavesTheStoreInTheUserFolder) {
    // The 90 frames are 60 for --seconds 1 and 30 for the script's half second, at 60 frames a
    // second.
    Outcome o = run("--seconds 1", "set pref RunnerKey 7\nwait 0.5\nexpect pref RunnerKey 7\nexpect position Peg 1.5 2\n");
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(contains(o, "2 expectations held, 90 frames")) << o.output;
    vel::PrefsStore back;
    back.open(userDir / "prefs.json");
    EXPECT_EQ(back.getInt("RunnerKey"), 7);
}

TEST_F(HeadlessTest, AFailedExpectationExitsOneNamingItsLineAndWhatWasSeen) {
    Outcome o = run("--dump '" + (dir / "dump.json").string() + "'",
                    "# a comment\nset pref RunnerKey 7\nexpect pref RunnerKey 8\nexpect scene Nowhere\n");
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_TRUE(contains(o, "script.txt:3: failed: expect pref RunnerKey 8\n    saw: int 7")) << o.output;
    EXPECT_FALSE(contains(o, "Nowhere")) << "the run stops at the first failure";
    // The dump is still written, to show what the game was doing.
    EXPECT_EQ(nlohmann::json::parse(vel::readFile(dir / "dump.json"))["prefs"]["RunnerKey"], 7);
}

TEST_F(HeadlessTest, BadScriptsArgumentsAndDataExitTwoBeforeAnythingRuns) {
    Outcome o = run("", "set pref RunnerKey 7\nwait 1\npress here now\n");
    EXPECT_EQ(o.status, 2) << o.output;
    EXPECT_TRUE(contains(o, "script.txt:3: X must be a number, is \"here\"")) << o.output;
    vel::PrefsStore back;
    back.open(userDir / "prefs.json");
    EXPECT_FALSE(back.hasKey("RunnerKey"));

    o = run("", "frames 1\nscene Nowhere\n");
    EXPECT_EQ(o.status, 2) << o.output;
    EXPECT_TRUE(contains(o, "script.txt:2: scene Nowhere: no scene named \"Nowhere\"")) << o.output;

    o = run("--script '" + (dir / "missing.txt").string() + "'");
    EXPECT_EQ(o.status, 2) << o.output;
    EXPECT_TRUE(contains(o, "cannot read the script")) << o.output;

    o = run("--platform windows");
    EXPECT_EQ(o.status, 2) << o.output;
    EXPECT_TRUE(contains(o, "--platform must be ios, android or other")) << o.output;

    // A plain file stands where the folder should be, so no directory can be made or opened there.
    vel::writeFile(dir / "a-file", "");
    o = run("--user-dir '" + (dir / "a-file").string() + "'");
    EXPECT_EQ(o.status, 2) << o.output;
    EXPECT_TRUE(contains(o, "as the user folder")) << o.output;

    // A data copy with a bad settings value.
    fs::copy(test::testDataDir(), dir / "data", fs::copy_options::recursive);
    std::string settings = vel::readFile(dir / "data" / "settings.json");
    // Swaps the seven-digit id for one of five digits. Should the test data lose that id, find
    // gives npos and replace throws, so the test fails instead of running on good settings.
    vel::writeFile(dir / "data" / "settings.json", settings.replace(settings.find("4812057"), 7, "48120"));
    o = run("--data '" + (dir / "data").string() + "'");
    EXPECT_EQ(o.status, 2) << o.output;
    EXPECT_TRUE(contains(o, "settings.json: field \"iosAdsGameId\": must be seven decimal digits")) << o.output;
}

TEST_F(HeadlessTest, ABrokenSceneLoadedByTheScriptNamesTheLineAndTheField) {
    fs::copy(test::testDataDir(), dir / "data", fs::copy_options::recursive);
    // Unlike a scene name that does not exist, this scene is found, and its fault lies in the
    // content. The message therefore carries both the script's line and the object and field in
    // the scene file.
    vel::writeFile(dir / "data" / "scenes" / "Broken.json", R"({"format":1,"objects":[{"name":"Ledge","layer":40}]})");
    Outcome o = run("--data '" + (dir / "data").string() + "'", "wait 0.1\nscene Broken\n");
    EXPECT_EQ(o.status, 2) << o.output;
    EXPECT_TRUE(contains(o, "script.txt:2: scene Broken: data error: scenes/Broken.json: object \"Ledge\": field \"layer\""))
        << o.output;
}

TEST_F(HeadlessTest, SecondsZeroRunsTheStartUpAndOneFrameAndDumps) {
    Outcome o = run("--seconds 0 --dump '" + (dir / "dump.json").string() + "'");
    EXPECT_EQ(o.status, 0) << o.output;
    // With no script and no --stats a good run prints nothing, so any stray warning on stdout or
    // stderr fails here.
    EXPECT_EQ(o.output, "");
    auto d = nlohmann::json::parse(vel::readFile(dir / "dump.json"));
    EXPECT_EQ(d["scene"], "Runner");
    EXPECT_EQ(d["objects"].size(), 8u);
    EXPECT_TRUE(fs::is_directory(userDir));
}

TEST_F(HeadlessTest, StatsReportTheFramesTheirCostByPhaseAndTheMemory) {
    Outcome o = run("--seconds 1 --stats");
    EXPECT_EQ(o.status, 0) << o.output;
    // The first frame ends the start; the figures are of the 59 after it.
    EXPECT_TRUE(contains(o, "vellinor: stats (headless) in all: 59 frames in ")) << o.output;
    for (const char* part : {" fps, CPU ", " ms a frame", "x real time", "peak memory ", "first frame ", "input ",
                             "behaviours ", "physics ", "animation ", "draw-list ", "paint ", "present ", "other "})
        EXPECT_TRUE(contains(o, part)) << part << "\n" << o.output;
    EXPECT_FALSE(contains(o, " at 5 s")) << "live lines only with --stats=live";
}

TEST_F(HeadlessTest, TheWindowPlaysAScriptAtItsOwnPaceAndQuitsAfterItsSeconds) {
    // The test environment's dummy video driver: a real window loop, nothing on a screen.
    mode = "";
    // Set in the test's own process, because the child started by popen inherits its environment.
    // The values stay set for later tests in the same process.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string shot = (dir / "shown.png").string();
    Outcome o = run("--quiet --seconds 0.2 --stats",
                    "set pref RunnerKey 7\nwait 0.5\nexpect position Peg 1.5 2\nscreenshot \"" + shot + "\"\n");
    EXPECT_EQ(o.status, 0) << o.output;
    // Half a second of waiting is 30 frames at 60 a second. The time from --seconds is not added
    // to the count here, as it is in the headless run.
    EXPECT_TRUE(contains(o, "1 expectations held, 30 frames")) << o.output;
    EXPECT_TRUE(contains(o, "vellinor: stats (window 1280x720")) << o.output;
    // The window's shot is what it shows: its own size.
    SDL_Surface* picture = IMG_Load(shot.c_str());
    ASSERT_TRUE(picture) << IMG_GetError();
    EXPECT_EQ(picture->w, 1280);
    EXPECT_EQ(picture->h, 720);
    SDL_FreeSurface(picture);
    vel::PrefsStore back;
    back.open(userDir / "prefs.json");
    EXPECT_EQ(back.getInt("RunnerKey"), 7);

    o = run("--quiet", "expect scene Elsewhere\n");
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_TRUE(contains(o, "script.txt:1: failed: expect scene Elsewhere")) << o.output;
}

}  // namespace

namespace {

// Out-of-range numbers in the player's files are damage like any other: the game starts on the
// backup; in a data file they are a data error naming the field (exit 2). Neither aborts.
TEST_F(HeadlessTest, NumbersNoDoubleHoldsNeverAbortTheGame) {
    // No game has run yet to create the folder, and the files below need it.
    fs::create_directories(userDir);
    vel::PrefsStore good;
    good.setInt("RunnerKey", 5);
    vel::writeFile(userDir / "prefs.json.bak", vel::PrefsStore::serialize(good.entries()));
    // 1e400 is well-formed JSON but lies above the largest double, about 1.8e308, so it fails as a
    // number out of range and not as a syntax error. The backup's 5 is what the script must then
    // see.
    vel::writeFile(userDir / "prefs.json", R"({"format":1,"values":{"RunnerKey":{"int":1e400}}})");
    vel::writeFile(userDir / "leaderboard.json", R"({"format":1,"scores":{"b":1e400}})");
    Outcome o = run("", "expect pref RunnerKey 5\n");
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(fs::exists(userDir / "prefs.json.corrupt-1"));
    EXPECT_TRUE(fs::exists(userDir / "leaderboard.json.corrupt-1"));

    fs::copy(test::testDataDir(), dir / "data", fs::copy_options::recursive);
    vel::writeFile(dir / "data" / "scenes" / "Broken.json", R"({"format":1,"objects":[{"name":"L","position":[1e400,0]}]})");
    o = run("--data '" + (dir / "data").string() + "'", "scene Broken\n");
    EXPECT_EQ(o.status, 2) << o.output;
    EXPECT_TRUE(contains(o, "scenes/Broken.json: field \"objects/0/position/0\": number out of range: 1e400")) << o.output;
    // Scene entries are counted from zero, so the second one is reported as scenes/1. The broken
    // scene file is still in this copy, but the build order is what the message must name.
    vel::writeFile(dir / "data" / "build-order.json", R"({"format":1,"scenes":["Runner", 1e400]})");
    o = run("--data '" + (dir / "data").string() + "'");
    EXPECT_EQ(o.status, 2) << o.output;
    EXPECT_TRUE(contains(o, "build-order.json: field \"scenes/1\": number out of range")) << o.output;
}

}  // namespace

namespace {

// The monkey plays the same game from the same seed, another from another seed, and reports a
// screen with nothing to touch as stuck, with the line that repeats it.
TEST_F(HeadlessTest, TheMonkeyRepeatsBySeedAndReportsAStuckScreen) {
    // On the game's own data, through the title, the level select and the levels.
    auto dumpOf = [&](const std::string& seed, const std::string& name) {
        // Without this the second run would start from the first one's saved progress, and equal
        // seeds could give different dumps.
        fs::remove_all(userDir);
        // Built by hand because run() would add the test data and the Runner scene.
        std::string cmd = std::string(VELLINOR_EXE) + " --headless --user-dir '" + userDir.string() + "' --monkey " +
                          seed + " --seconds 20 --dump '" + (dir / name).string() + "' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[512];
        while (p && fgets(buf, sizeof buf, p)) out += buf;
        // If popen failed, -1 does not count as a normal exit either, so the check below sees -1
        // and fails.
        int status = p ? pclose(p) : -1;
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << out;
        EXPECT_NE(out.find("vellinor: monkey " + seed + ": "), std::string::npos) << out;
        EXPECT_NE(out.find("no fault"), std::string::npos) << out;
        return vel::readFile(dir / name);
    };
    const std::string a = dumpOf("7", "a.json"), b = dumpOf("7", "b.json"), c = dumpOf("8", "c.json");
    // The dumps are compared as whole text, so anything in them that varies from run to run, such
    // as a clock time, would break this.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);

    Outcome o = run("--scene 'Dead End' --monkey 3 --seconds 90");
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_TRUE(contains(o, "fault at frame ")) << o.output;
    EXPECT_TRUE(contains(o, "on the scene \"Dead End\" (stuck)")) << o.output;
    EXPECT_TRUE(contains(o, "repeat: vellinor --headless --monkey 3 --seconds 90 --screen 1024x768 --scene 'Dead End' --data "))
        << o.output;

    // A negative seed, 2 to the power of 32 (one more than 32 unsigned bits hold), a seed in
    // exponent form, and a monkey together with a script are each refused with 2.
    for (const char* bad : {"--monkey -1", "--monkey 4294967296", "--monkey 1e3", "--monkey 1 --script s.txt"}) {
        o = run(bad);
        EXPECT_EQ(o.status, 2) << bad << ": " << o.output;
    }
}

}  // namespace
