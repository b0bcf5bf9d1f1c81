// The app's wiring around the engine: the user folder, the store, the services, the log's echo, and
// the frame subsystem that updates services first and writes the store last.
#include "app/Session.h"

#include <gtest/gtest.h>

#include "app/AppFrame.h"
#include "platform/Log.h"
#include "platform/MainThreadQueue.h"
#include "platform/TempDir.h"
#include "platform/services/Services.h"
#include "support/TestEngine.h"

namespace app {
namespace {
namespace fs = std::filesystem;

// Each test builds its own Session from these options. The services and the log are global, so
// they are reset on both sides of a test.
class SessionTest : public testing::Test {
protected:
    void SetUp() override {
        vel::Log::clear();
        vel::MainThreadQueue::clear();
        vel::Services::reset();
        options.headless = true;
        // Two folder levels that do not exist yet, so starting a session has to create them before
        // the store can be written.
        options.userDir = (dir / "nested" / "user").string();
    }
    void TearDown() override {
        vel::Services::reset();
        vel::Log::clear();
    }
    vel::TempDir dir;
    Options options;
};

// Looks at a session from inside and then after its end. The inner block matters: the store's file
// and the reset of the globals are checked once the session is destroyed.
TEST_F(SessionTest, TheUserFolderHoldsTheStoreAndTheServicesFiles) {
    options.platform = "android";
    {
        Session session(options, test::gameDataDir());
        EXPECT_EQ(session.userDir(), fs::path(options.userDir));
        EXPECT_EQ(&vel::Prefs::current(), &session.prefs());
        EXPECT_EQ(vel::Prefs::current().file(), fs::path(options.userDir) / "prefs.json");
        EXPECT_EQ(session.settings().androidAdsGameId.size(), 7u);
        EXPECT_EQ(vel::Services::platform().id(), vel::Platform::Android);

        vel::Prefs::setInt("TL", 4);
        vel::Services::analytics().customEvent("levelStarted", {{"levelStarted", 4}});
        vel::Services::leaderboard().submitScore("board", 4);
        // Headless, an address is only recorded: no browser starts.
        vel::Services::links().open("https://example.com/");
        // The cast is to a reference, so it throws and fails the test if another kind of link
        // service is installed.
        auto& links = dynamic_cast<vel::DesktopLinks&>(vel::Services::links());
        EXPECT_EQ(links.opened(), std::vector<std::string>{"https://example.com/"});
        EXPECT_EQ(links.running(), 0u);
    }
    // Closing the session writes the store and puts the stand-ins back.
    vel::PrefsStore back;
    // A separate store reads the file from disk, so the value cannot come from the memory of the
    // closed session.
    back.open(fs::path(options.userDir) / "prefs.json");
    EXPECT_EQ(back.getInt("TL"), 4);
    EXPECT_TRUE(fs::exists(fs::path(options.userDir) / "analytics.jsonl"));
    EXPECT_TRUE(fs::exists(fs::path(options.userDir) / "leaderboard.json"));
    EXPECT_NE(&vel::Prefs::current(), &back);
    // The current store has no file again, so later writes to preferences cannot reach the user
    // folder.
    EXPECT_EQ(vel::Prefs::current().file(), fs::path());
    EXPECT_EQ(vel::Services::platform().id(), vel::Platform::Other);
}

// Of the three combinations only a windowed run without quiet prints. The capture covers the line
// logged after the session too, so it also shows that the echo ends with the session.
TEST_F(SessionTest, TheLogEchoesOnlyInTheWindowedGameWithoutQuiet) {
    struct Case {
        bool headless, quiet;
        const char* stderrText;
    };
    for (const Case& c : {Case{true, false, ""}, Case{false, true, ""}, Case{false, false, "LEVEL LOAD\n"}}) {
        options.headless = c.headless;
        options.quiet = c.quiet;
        testing::internal::CaptureStderr();
        {
            Session session(options, test::gameDataDir());
            vel::Log::debug("LEVEL LOAD");
        }
        vel::Log::debug("after the session");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText) << c.headless << c.quiet;
        // One line from inside the session and one from after it. The log is cleared after each
        // case, or the next would count four.
        EXPECT_EQ(vel::Log::lines().size(), 2u);  // kept in memory either way
        vel::Log::clear();
    }
}

// Three ways a start can fail, each in the constructor, and each must name its cause: a bad field,
// a missing settings file, or a user folder that is really a file.
TEST_F(SessionTest, BadSettingsAndUnusableUserFoldersStopTheStart) {
    fs::create_directories(dir / "data");
    std::string settings = vel::readFile(test::gameDataDir() / "settings.json");
    // The 10 is the length of "finished" with its two quotes. If the settings no longer held that
    // word, find would give npos and replace would throw, so the test could not pass on unchanged
    // settings.
    vel::writeFile(dir / "data" / "settings.json",
                   settings.replace(settings.find("\"finished\""), 10, "\"maybe\""));
    try {
        Session session(options, dir / "data");
        ADD_FAILURE() << "bad settings accepted";
    } catch (const vel::SettingsError& e) {
        EXPECT_EQ(e.field(), "localAdOutcome");
    }
    EXPECT_THROW({ Session s(options, dir / "nowhere"); }, vel::SettingsError);

    vel::writeFile(dir / "a-file", "x");
    options.userDir = (dir / "a-file").string();
    try {
        Session session(options, test::gameDataDir());
        ADD_FAILURE() << "a file taken for the user folder";
    } catch (const StartupError& e) {
        EXPECT_NE(std::string(e.what()).find("a-file"), std::string::npos) << e.what();
    }
    // A destructor does not run for an object whose constructor threw, so a failed start must
    // itself leave no store in use.
    EXPECT_EQ(vel::Prefs::current().file(), fs::path());
}

// Journals every update, so its place in the frame shows.
class JournalPlatform final : public vel::PlatformService {
public:
    vel::Platform id() const override { return vel::Platform::Other; }
    // Writes the real time as a frame number at 60 a second: the first frame below is 0.02 s,
    // which is 1.2 frames and rounds to "services 1". The report is posted, not run here, so its
    // own entry shows when it is delivered.
    void update(double realTime) override {
        test::journal().push_back("services " + std::to_string(static_cast<int>(std::lround(realTime * 60))));
        postReport([] { test::journal().push_back("report"); });
    }
};

// Reads the order of a frame from the journal. First come the services, then their reports, then
// the pointer, and then the behaviours, so a behaviour already sees what a service reported in the
// same frame.
TEST_F(SessionTest, TheFrameUpdatesServicesBeforeAnythingAndWritesTheStoreLast) {
    vel::PrefsStore store;
    store.open(dir / "prefs.json");
    vel::Prefs::use(&store);
    vel::Services::install(std::make_unique<JournalPlatform>());
    auto engine = test::makeEngine();
    engine->system<AppFrame>();
    engine->system<test::PhaseRecorder>();
    engine->loadSceneNow("Hooks");
    engine->find("Placed")->getComponent<test::Recorder>()->quiet = true;
    // Drops what loading the scene wrote, so that index 0 is the first entry of the frame under
    // test.
    test::journal().clear();

    engine->frame(0.02f);
    ASSERT_GE(test::journal().size(), 4u);
    EXPECT_EQ(test::journal()[0], "services 1");
    EXPECT_EQ(test::journal()[1], "report");  // delivered before behaviours run
    EXPECT_EQ(test::journal()[2], "pointer");
    EXPECT_EQ(test::journal()[3], "A:start");

    vel::Prefs::setInt("TL", 9);
    // Setting a value changes only memory. The file appears when the next frame ends, which the
    // two checks after runFrames confirm.
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));
    engine->runFrames(1);
    EXPECT_FALSE(store.dirty());
    EXPECT_NE(vel::readFile(dir / "prefs.json").find("\"TL\""), std::string::npos);
    // The store is local to this test, so the engine goes first and the global pointer is cleared
    // before the store is destroyed on return.
    engine.reset();
    vel::Prefs::use(nullptr);
}

}  // namespace
}  // namespace app
