#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/TempDir.h"

namespace vel {
namespace {
namespace fs = std::filesystem;

size_t warningCount() {
    size_t n = 0;
    for (const LogLine& l : Log::lines()) n += l.level == LogLevel::Warning;
    return n;
}

class PrefsTest : public testing::Test {
protected:
    void SetUp() override { Log::clear(); }
    void TearDown() override { Log::clear(); }

    PrefsStore reopen() {
        PrefsStore s;
        s.open(file);
        return s;
    }

    TempDir dir;
    fs::path file = dir / "prefs.json";
    fs::path backup = dir / "prefs.json.bak";
};

TEST_F(PrefsTest, EveryTypeSurvivesTheFileExactly) {
    PrefsStore s;
    s.open(file);
    const float floats[] = {1.01f, 0.1f, -2.5f, 0.0f, FLT_MAX, FLT_TRUE_MIN, 1e-30f, 16777216.0f};
    auto key = [](size_t i) { return std::string("f") += std::to_string(i); };
    for (size_t i = 0; i < std::size(floats); ++i) s.setFloat(key(i), floats[i]);
    s.setInt("TL", 52);
    s.setInt("min", INT_MIN);
    s.setInt("max", INT_MAX);
    s.setString("PreviousScene", "UI02 Game Title");
    s.setString("empty", "");
    s.setString("odd", "quote\" brace} \\ newline\n tab\t ünï");
    s.setInt("weird key \"}\n", 7);
    ASSERT_TRUE(s.flush());

    PrefsStore back = reopen();
    EXPECT_EQ(back.entries(), s.entries());
    for (size_t i = 0; i < std::size(floats); ++i) EXPECT_EQ(back.getFloat(key(i)), floats[i]);
    EXPECT_EQ(warningCount(), 0u);

    // Typed on disk, and floats written in their short form.
    auto doc = nlohmann::json::parse(readFile(file));
    EXPECT_EQ(doc["format"], 1);
    EXPECT_EQ(doc["values"]["TL"], nlohmann::json({{"int", 52}}));
    EXPECT_EQ(doc["values"]["empty"], nlohmann::json({{"string", ""}}));
    EXPECT_NE(readFile(file).find("\"float\": 1.01\n"), std::string::npos);
}

TEST_F(PrefsTest, MissingAndWrongTypedKeysReadAsMissing) {
    PrefsStore s;
    s.setInt("i", 3);
    s.setFloat("f", 1.5f);
    s.setString("s", "x");
    EXPECT_EQ(s.getInt("none"), 0);
    EXPECT_EQ(s.getFloat("none"), 0.0f);
    EXPECT_EQ(s.getString("none"), "");
    EXPECT_EQ(s.getFloat("i"), 0.0f);
    EXPECT_EQ(s.getString("i"), "");
    EXPECT_EQ(s.getInt("f"), 0);
    EXPECT_EQ(s.getInt("s"), 0);
    EXPECT_EQ(s.getFloat("s"), 0.0f);
    EXPECT_TRUE(s.hasKey("s"));
    EXPECT_FALSE(s.hasKey("none"));

    // A set of another type replaces the value.
    s.setString("i", "now a string");
    EXPECT_EQ(s.getInt("i"), 0);
    EXPECT_EQ(s.getString("i"), "now a string");
    EXPECT_EQ(s.entries().size(), 3u);
    s.deleteKey("i");
    EXPECT_FALSE(s.hasKey("i"));
}

TEST_F(PrefsTest, WritesOnlyWhenSomethingChanged) {
    PrefsStore memory;  // no file: flushing is harmless
    memory.setInt("a", 1);
    EXPECT_TRUE(memory.flush());
    EXPECT_FALSE(memory.dirty());

    PrefsStore s;
    s.open(file);
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(fs::exists(file));
    s.setInt("a", 1);
    ASSERT_TRUE(s.flush());
    fs::remove(file);
    s.setInt("a", 1);     // same value
    s.deleteKey("none");  // nothing to delete
    EXPECT_FALSE(s.dirty());
    s.flush();
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(PrefsTest, BackupHoldsThePreviousFile) {
    PrefsStore s;
    s.open(file);
    s.setInt("music", 1);
    s.flush();
    EXPECT_FALSE(fs::exists(backup));  // nothing to back up yet
    const std::string first = readFile(file);
    s.setInt("music", 0);
    s.flush();
    EXPECT_EQ(readFile(backup), first);
    EXPECT_EQ(reopen().getInt("music"), 0);
}

TEST_F(PrefsTest, DamagedFileIsKeptAsideAndTheBackupUsed) {
    PrefsStore good;
    good.setInt("1", 2);
    good.setInt("music", 1);
    const std::string valid = PrefsStore::serialize(good.entries());

    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"empty", ""},
        {"garbage", std::string("\x7f"
                                "ELF\0\x01\x02 not json at all",
                                24)},
        {"array", "[1, 2, 3]"},
        {"no values", R"({"format":1})"},
        {"unknown format", R"({"format":2,"values":{}})"},
        {"extra member", R"({"format":1,"values":{},"x":0})"},
        {"int as string", R"({"format":1,"values":{"a":{"int":"1"}}})"},
        {"int with fraction", R"({"format":1,"values":{"a":{"int":1.5}}})"},
        {"int out of range", R"({"format":1,"values":{"a":{"int":3000000000}}})"},
        {"float as string", R"({"format":1,"values":{"a":{"float":"1.0"}}})"},
        {"float out of range", R"({"format":1,"values":{"a":{"float":1e300}}})"},
        {"string as number", R"({"format":1,"values":{"a":{"string":5}}})"},
        {"two types", R"({"format":1,"values":{"a":{"int":1,"float":1.0}}})"},
        {"unknown type", R"({"format":1,"values":{"a":{"bool":true}}})"},
        {"bare value", R"({"format":1,"values":{"a":1}})"},
        {"number beyond a double", R"({"format":1,"values":{"a":{"float":1e400}}})"},
        {"int beyond a double", R"({"format":1,"values":{"a":{"int":-1e400}}})"},
        {"nested too deep", R"({"format":1,"values":{"a":)" + std::string(50000, '[') + std::string(50000, ']') + "}}"},
        {"deep under a good key", R"({"format":1,"values":{"a":{"int":)" + std::string(50000, '[') +
                                      std::string(50000, ']') + "}}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool withBackup : {true, false}) {
            TempDir d;
            const fs::path f = d / "prefs.json";
            writeFile(f, c.content);
            if (withBackup) writeFile(d / "prefs.json.bak", valid);
            Log::clear();

            PrefsStore s;
            s.open(f);
            EXPECT_EQ(warningCount(), 1u);
            // One short line: a damaged value is quoted, never dumped whole.
            EXPECT_LT(Log::lines().back().text.size(), 600u) << Log::lines().back().text.substr(0, 600);
            EXPECT_EQ(s.getInt("1"), withBackup ? 2 : 0);
            EXPECT_EQ(s.entries().size(), withBackup ? 2u : 0u);
            EXPECT_EQ(readFile(d / "prefs.json.corrupt-1"), c.content);
            // The restored values are on disk at once, before anything else runs.
            EXPECT_FALSE(s.dirty());
            if (withBackup) {
                EXPECT_EQ(readFile(f), valid);
            }
            s.setInt("sound", 1);
            ASSERT_TRUE(s.flush());
            PrefsStore back;
            back.open(f);
            EXPECT_EQ(back.getInt("1"), withBackup ? 2 : 0);
            EXPECT_EQ(back.getInt("sound"), 1);
        }
    }
}

TEST_F(PrefsTest, DamagedBackupIsKeptAsideTooAndEarlierCopiesAreNotOverwritten) {
    writeFile(file, "{broken");
    writeFile(backup, "{also broken");
    writeFile(dir / "prefs.json.corrupt-1", "from an earlier start");
    PrefsStore s;
    s.open(file);
    EXPECT_EQ(warningCount(), 1u);
    EXPECT_TRUE(s.entries().empty());
    EXPECT_EQ(readFile(dir / "prefs.json.corrupt-1"), "from an earlier start");
    EXPECT_EQ(readFile(dir / "prefs.json.corrupt-2"), "{broken");
    EXPECT_EQ(readFile(dir / "prefs.json.bak.corrupt-1"), "{also broken");
}

TEST_F(PrefsTest, MissingFileBesideABackupRecoversFromTheBackup) {
    PrefsStore good;
    good.setInt("1", 2);
    good.setInt("7c", 3);
    const std::string valid = PrefsStore::serialize(good.entries());
    writeFile(backup, valid);
    PrefsStore s;
    s.open(file);
    EXPECT_EQ(warningCount(), 1u);
    EXPECT_EQ(s.entries(), good.entries());
    EXPECT_EQ(readFile(file), valid);  // written back before anything else runs
    EXPECT_EQ(readFile(backup), valid);

    // A missing file with a damaged backup starts empty and keeps the backup aside.
    TempDir d;
    writeFile(d / "prefs.json.bak", "{\"format\":1,");
    Log::clear();
    PrefsStore empty;
    empty.open(d / "prefs.json");
    EXPECT_EQ(warningCount(), 1u);
    EXPECT_TRUE(empty.entries().empty());
    EXPECT_EQ(readFile(d / "prefs.json.bak.corrupt-1"), "{\"format\":1,");
}

// The run that restores the backup dies before its first save; the next runs save twice. The
// progress must still be there, in the file and in its backup.
TEST_F(PrefsTest, ProgressSurvivesARecoveryKilledBeforeItsFirstSave) {
    PrefsStore good;
    good.setInt("1", 2);
    good.setInt("2", 1);
    good.setInt("totalSolvedLevels", 1);
    writeFile(backup, PrefsStore::serialize(good.entries()));
    writeFile(file, "{\"format\":1,\"values\":{\"1\":{\"int\":1e400}}}");

    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        PrefsStore crashing;
        crashing.open(file);
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    for (int save = 0; save < 2; ++save) {
        PrefsStore s = reopen();
        EXPECT_EQ(s.getInt("1"), 2) << "start " << save;
        s.setInt("sound", save);
        ASSERT_TRUE(s.flush());
    }
    PrefsStore last = reopen();
    EXPECT_EQ(last.getInt("1"), 2);
    EXPECT_EQ(last.getInt("totalSolvedLevels"), 1);
    fs::copy_file(backup, dir / "check.json");
    PrefsStore b;
    b.open(dir / "check.json");
    EXPECT_EQ(b.getInt("1"), 2);
}

// Every step of a save and of a recovery where a crash can land, for the kill tests.
struct KillPoint {
    const char* name;
    int nth;
};
const KillPoint kKillPoints[] = {
    {"", 0},  // not killed: the run ends normally
    {"prefs.movedAside", 1},       {"prefs.backupMovedAside", 1}, {"prefs.restored", 1},
    {"prefs.backupSaved", 1},      {"prefs.saved", 1},            {"prefs.saved", 2},
    {"atomic.written", 1},         {"atomic.synced", 1},          {"atomic.renamed", 1},
    {"atomic.written", 2},         {"atomic.synced", 2},          {"atomic.renamed", 2},
    {"atomic.written", 3},         {"atomic.renamed", 3},
};

// One start of the game in a child process: open, two saves of new progress, killed at `at`.
void runKilledAt(const fs::path& file, const KillPoint& at) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (at.nth > 0) armCrashPoint(at.name, at.nth);
        PrefsStore s;
        s.open(file);
        for (int save = 0; save < 2; ++save) {
            s.setInt("runs", s.getInt("runs") + 1);
            s.flush();
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) || WTERMSIG(status) == SIGKILL) << status;
}

// Killed at every step, twice in a row (the second start killed at every step too), from a good
// store, a damaged one beside a good backup and a missing one beside a good backup: the level
// progress is never lost from the file that the next start reads, and never torn.
TEST_F(PrefsTest, KilledAtEveryStepOfASaveOrARecoveryTwiceLosesNothing) {
    PrefsStore good;
    good.setInt("1", 2);
    good.setInt("totalSolvedLevels", 1);
    const std::string valid = PrefsStore::serialize(good.entries());
    enum Start { Good, Damaged, Missing };
    for (Start start : {Good, Damaged, Missing}) {
        for (const KillPoint& first : kKillPoints) {
            for (const KillPoint& second : kKillPoints) {
                if (start == Good && second.nth > 0 && first.nth > 0 && &second != &kKillPoints[0] &&
                    std::string(first.name) != std::string(second.name))
                    continue;  // a good start needs no pairs beyond the same step twice
                SCOPED_TRACE(std::string("start ") + std::to_string(start) + ", killed at " + first.name + " " +
                             std::to_string(first.nth) + ", then at " + second.name + " " + std::to_string(second.nth));
                TempDir d;
                const fs::path f = d / "prefs.json";
                if (start == Good) writeFile(f, valid);
                if (start != Good) writeFile(d / "prefs.json.bak", valid);
                if (start == Damaged) writeFile(f, "{\"format\":1,\"values\":{\"1\":{\"int\":");
                runKilledAt(f, first);
                runKilledAt(f, second);

                // Then a start that runs to its end, saving twice.
                Log::clear();
                PrefsStore s;
                s.open(f);
                ASSERT_EQ(s.getInt("1"), 2);
                ASSERT_EQ(s.getInt("totalSolvedLevels"), 1);
                s.setInt("sound", 1);
                ASSERT_TRUE(s.flush());
                s.setInt("sound", 0);
                ASSERT_TRUE(s.flush());
                Log::clear();
                PrefsStore last;
                last.open(f);
                ASSERT_EQ(warningCount(), 0u);
                ASSERT_EQ(last.getInt("1"), 2);
                fs::copy_file(d / "prefs.json.bak", d / "check.json");
                PrefsStore b;
                b.open(d / "check.json");
                ASSERT_EQ(warningCount(), 0u);
                ASSERT_EQ(b.getInt("1"), 2);
            }
        }
    }
    Log::clear();
}

TEST_F(PrefsTest, UnreadableFileIsMovedAsideNotLost) {
    fs::create_directory(file);  // a folder where the file should be cannot be read
    writeFile(file / "inside", "kept");
    PrefsStore s;
    s.open(file);
    EXPECT_EQ(warningCount(), 1u);
    EXPECT_EQ(readFile(dir / "prefs.json.corrupt-1" / "inside"), "kept");
    s.setInt("a", 1);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(reopen().getInt("a"), 1);
}

TEST_F(PrefsTest, RefusesValuesTheFileCannotHold) {
    PrefsStore s;
    s.setFloat("f", 2.0f);
    s.setString("s", "ok");
    s.setFloat("f", NAN);
    s.setFloat("f", INFINITY);
    s.setString("s", "\xff\xfe");
    s.setInt("\xc3", 1);
    EXPECT_EQ(warningCount(), 4u);
    EXPECT_EQ(s.getFloat("f"), 2.0f);
    EXPECT_EQ(s.getString("s"), "ok");
    EXPECT_EQ(s.entries().size(), 2u);
}

TEST_F(PrefsTest, FailedWriteWarnsOnceAndRetriesUntilItWorks) {
    const fs::path later = dir / "later" / "prefs.json";
    PrefsStore s;
    s.open(later);
    s.setInt("a", 1);
    EXPECT_FALSE(s.flush());
    s.setInt("a", 2);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(warningCount(), 1u);
    EXPECT_TRUE(s.dirty());
    fs::create_directory(dir / "later");
    EXPECT_TRUE(s.flush());
    PrefsStore back;
    back.open(later);
    EXPECT_EQ(back.getInt("a"), 2);
}

TEST_F(PrefsTest, OpenRemovesTempFilesOfAnInterruptedWrite) {
    writeFile(dir / "prefs.json.tmp-Ab12Cd", "half");
    writeFile(dir / "prefs.json.bak.tmp-Xy34Zw", "half");
    writeFile(dir / "prefs.json.tmp-notours", "someone else's");
    reopen();
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp-Ab12Cd"));
    EXPECT_FALSE(fs::exists(dir / "prefs.json.bak.tmp-Xy34Zw"));
    EXPECT_TRUE(fs::exists(dir / "prefs.json.tmp-notours"));
}

TEST_F(PrefsTest, FacadeReachesTheChosenStore) {
    PrefsStore mine;
    Prefs::use(&mine);
    Prefs::setInt("sound", 1);
    Prefs::setFloat("version", 1.01f);
    Prefs::setString("CurrentScene", "7");
    EXPECT_EQ(&Prefs::current(), &mine);
    EXPECT_EQ(mine.getInt("sound"), 1);
    EXPECT_EQ(Prefs::getFloat("version"), 1.01f);
    EXPECT_EQ(Prefs::getString("CurrentScene"), "7");
    Prefs::deleteKey("sound");
    EXPECT_FALSE(Prefs::hasKey("sound"));

    Prefs::use(nullptr);  // back to the built-in store, which never saw these keys
    EXPECT_NE(&Prefs::current(), &mine);
    EXPECT_FALSE(Prefs::hasKey("CurrentScene"));
}

TEST_F(PrefsTest, DefaultUserDirFollowsXdgThenHome) {
    auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");

    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    fs::path d = defaultUserDir();
    EXPECT_EQ(d, dir / "data" / "tallowick" / "vellinor" / "");
    EXPECT_TRUE(fs::is_directory(d));

    ::setenv("HOME", (dir / "home").c_str(), 1);
    for (const char* unusable : {"", "relative/data"}) {
        ::setenv("XDG_DATA_HOME", unusable, 1);
        EXPECT_EQ(defaultUserDir(), dir / "home" / ".local" / "share" / "tallowick" / "vellinor" / "");
    }
    EXPECT_EQ(fs::status(d).permissions() & fs::perms::all, fs::perms::owner_all);

    xdg ? ::setenv("XDG_DATA_HOME", xdg->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    home ? ::setenv("HOME", home->c_str(), 1) : ::unsetenv("HOME");
}

// A writer saving a counter n under every key in a loop is killed at random moments. Each time the
// file must load cleanly with every key holding the same n, never less than before.
TEST_F(PrefsTest, KillDuringWritesLeavesOldOrNewValues) {
    constexpr int kCycles = 1000;
    const char* const intKeys[] = {"1", "1c", "TL", "music", "totalSolvedLevels"};
    // Kill within the first three flushes or so, however fast this machine writes and syncs.
    auto start = std::chrono::steady_clock::now();
    PrefsStore probe;
    probe.open(dir / "probe.json");
    for (int i = 1; i <= 20; ++i) {
        probe.setInt("counter", i);
        probe.flush();
    }
    const auto flushUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count() /
        20;
    std::mt19937 rng(1234567);
    // The window widens when the kills keep landing before any write: a machine loaded by other
    // work (other tests writing and syncing at the same time) saves slower than the probe did.
    long killWindowUs = std::max<long>(3 * flushUs, 300);
    int stalled = 0;
    int last = 0, advanced = 0;

    for (int cycle = 0; cycle < kCycles; ++cycle) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            PrefsStore w;
            w.open(file);
            // Tell the parent the writing starts now, so the kill delay does not depend on how slow fork is.
            (void)!::write(ready[1], "x", 1);
            for (int n = w.getInt("counter") + 1;; ++n) {
                for (const char* k : intKeys) w.setInt(k, n);
                w.setFloat("version", static_cast<float>(n) + 0.5f);
                w.setString("CurrentScene", "scene " + std::to_string(n));
                w.setInt("counter", n);
                w.flush();
            }
        }
        char byte;
        ::close(ready[1]);
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<long>(0, killWindowUs)(rng)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);

        Log::clear();
        PrefsStore s = reopen();
        ASSERT_EQ(warningCount(), 0u) << "cycle " << cycle << ": " << Log::lines()[0].text;
        const int n = s.getInt("counter");
        ASSERT_GE(n, last) << "cycle " << cycle;
        if (n > 0) {
            ASSERT_EQ(s.entries().size(), 8u) << "cycle " << cycle;
            for (const char* k : intKeys) ASSERT_EQ(s.getInt(k), n) << "cycle " << cycle << " key " << k;
            ASSERT_EQ(s.getFloat("version"), static_cast<float>(n) + 0.5f) << "cycle " << cycle;
            ASSERT_EQ(s.getString("CurrentScene"), "scene " + std::to_string(n)) << "cycle " << cycle;
        }
        if (fs::exists(backup)) {  // the backup is whole too, one step behind
            fs::copy_file(backup, dir / "check.json", fs::copy_options::overwrite_existing);
            PrefsStore b;
            b.open(dir / "check.json");
            ASSERT_EQ(warningCount(), 0u) << "cycle " << cycle;
            ASSERT_LE(b.getInt("counter"), n);
        }
        advanced += n > last;
        if (n > last) {
            stalled = 0;
        } else if (++stalled >= 3) {
            killWindowUs = std::min<long>(2 * killWindowUs, 200000);
            stalled = 0;
        }
        last = n;
    }
    // The kills must have landed between many different writes, not only before the first one.
    EXPECT_GT(advanced, kCycles / 4);
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

// The soak: cycle after cycle a writer saves a counter n under every key, and is killed, half the
// time at a random moment and half the time at one of the steps above in turn; every third cycle
// first damages the file, every third deletes it (beside its backup), so kills land in recoveries
// too. After each kill the store must load whole: every key holding one n, never below what the
// last good file held. CI runs a short form; scripts/kill-test.sh runs 10,000 cycles
// (VELLINOR_KILL_CYCLES).
TEST_F(PrefsTest, KillSoakAcrossSavesAndRecoveries) {
    const char* env = std::getenv("VELLINOR_KILL_CYCLES");
    const int cycles = env ? std::atoi(env) : 150;
    ASSERT_GT(cycles, 0);
    const char* const keys[] = {"1", "1c", "TL", "music", "totalSolvedLevels"};
    // Kills within the first few saves or so, however fast this machine (or this build) saves.
    auto start = std::chrono::steady_clock::now();
    PrefsStore probe;
    probe.open(dir / "probe.json");
    for (int i = 1; i <= 10; ++i) {
        probe.setInt("counter", i);
        probe.flush();
    }
    const long saveUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count() / 10;
    std::mt19937 rng(7654321);
    long killWindowUs = std::max<long>(3000, 4 * saveUs);  // widens as in the test above
    int stalled = 0;
    const long pointWaitUs = std::max<long>(20000, 20 * saveUs);
    int floor = 0, advanced = 0, recoveries = 0;

    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        // Damage only what a backup can make good: the backup holds the save before the last.
        const int scenario = fs::exists(backup) ? cycle % 3 : 0;
        if (scenario != 0) {
            PrefsStore b;
            fs::copy_file(backup, dir / "floor.json", fs::copy_options::overwrite_existing);
            b.open(dir / "floor.json");
            floor = b.getInt("counter");
            if (scenario == 1) writeFile(file, readFile(file).substr(0, 20) + "\x01 damaged");
            if (scenario == 2) fs::remove(file);
        }
        const bool atPoint = cycle % 2 == 1;
        const size_t point = static_cast<size_t>(cycle / 2) % std::size(kKillPoints);

        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (atPoint && kKillPoints[point].nth > 0) armCrashPoint(kKillPoints[point].name, kKillPoints[point].nth);
            (void)!::write(ready[1], "x", 1);
            PrefsStore w;
            w.open(file);
            for (int n = w.getInt("counter") + 1;; ++n) {
                for (const char* k : keys) w.setInt(k, n);
                w.setString("CurrentScene", "scene " + std::to_string(n));
                w.setInt("counter", n);
                w.flush();
            }
        }
        char byte;
        ::close(ready[1]);
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        // A point the run never passes (a recovery step in a plain save) ends like a random kill.
        const long killAfterUs = std::uniform_int_distribution<long>(0, killWindowUs)(rng);
        ::usleep(static_cast<useconds_t>(atPoint ? pointWaitUs : killAfterUs));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);

        Log::clear();
        PrefsStore s = reopen();
        recoveries += warningCount() > 0;
        const int n = s.getInt("counter");
        // Once anything was saved, nothing is ever lost: the floor is above 0 from then on.
        ASSERT_GE(n, floor) << "the progress went back beyond the last good file";
        if (n > 0) {
            ASSERT_EQ(s.entries().size(), 7u);
            for (const char* k : keys) ASSERT_EQ(s.getInt(k), n) << "a torn store: key " << k;
            ASSERT_EQ(s.getString("CurrentScene"), "scene " + std::to_string(n));
        }
        advanced += n > floor;
        if (n > floor) {
            stalled = 0;
        } else if (!atPoint && ++stalled >= 3) {
            killWindowUs = std::min<long>(2 * killWindowUs, 200000);
            stalled = 0;
        }
        floor = n;
    }
    EXPECT_GT(advanced, cycles / 8);  // the kills landed between many writes, not all before the first
    if (cycles >= 100) {
        EXPECT_GT(recoveries, 0);
    }
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    if (env) {
        std::printf("kill soak: %d cycles, %d advanced, %d recoveries seen at the next start\n", cycles, advanced,
                    recoveries);
    }
}

}  // namespace
}  // namespace vel
