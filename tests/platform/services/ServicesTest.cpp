/*
 * Covers the static Services holder, which gives the game one instance of each platform service.
 * Services::update() first updates the services and then drains MainThreadQueue, so their reports
 * arrive in the same call. Being static, the holder keeps installed services from one test to the
 * next, so the fixture resets it on both sides.
 */
#include <gtest/gtest.h>

#include "platform/MainThreadQueue.h"
#include "platform/Settings.h"
#include "platform/TempDir.h"
#include "platform/services/Services.h"

namespace vel {
namespace {

class ServicesTest : public testing::Test {
protected:
    void SetUp() override {
        MainThreadQueue::clear();
        Services::reset();
    }
    void TearDown() override {
        // Services go first and the queue second, so nothing they left behind remains queued.
        Services::reset();
        MainThreadQueue::clear();
    }
};

// Counts ready reports only; the other callbacks are empty because the interface requires them.
struct ReadyCounter : AdsListener {
    int ready = 0;
    void onReady(const std::string&) override { ++ready; }
    void onStart(const std::string&) override {}
    void onError(const std::string&) override {}
    void onFinish(const std::string&, int) override {}
};

TEST_F(ServicesTest, UpdateRunsEveryServiceThenDeliversItsReportsInTheSameFrame) {
    ReadyCounter listener;
    // Gives the ad service its starting time of 0, so the ready delay ends at 0.5 and the update
    // at 0.4 is too early.
    Services::update(0);
    Services::ads().setListener(&listener);
    Services::ads().initialize("4812056", false);
    Services::update(0.4);
    EXPECT_EQ(listener.ready, 0);
    Services::update(0.5);
    // One report for each of the two placements.
    EXPECT_EQ(listener.ready, 2);

    bool answered = false;
    // The scripted answer belongs to LocalDialog, not to the interface. The cast holds because
    // SetUp has put the default service back.
    auto& dialog = static_cast<LocalDialog&>(Services::dialog());
    dialog.setScriptedAnswer(DialogButton::Neutral);
    dialog.create("t", "m");
    dialog.addNeutralButton("NO", [&] { answered = true; });
    dialog.show();
    // The update chooses the answer and the drain in the same call runs its action, so one call is
    // enough.
    Services::update(0.6);
    EXPECT_TRUE(answered);
}

TEST_F(ServicesTest, StandInsTouchNothingOutsideTheProcess) {
    EXPECT_EQ(Services::platform().id(), Platform::Other);
    Services::links().open("https://example.com/");
    // The default link service records the address and starts no process.
    EXPECT_EQ(static_cast<DesktopLinks&>(Services::links()).running(), 0u);
    Services::analytics().customEvent("levelStarted", {{"levelStarted", 1}});
    EXPECT_EQ(static_cast<LocalAnalytics&>(Services::analytics()).events().size(), 1u);
}

TEST_F(ServicesTest, InstalledServiceIsUsedUntilReplacedOrReset) {
    Services::install(std::make_unique<LocalPlatform>(Platform::IOS));
    EXPECT_EQ(Services::platform().id(), Platform::IOS);
    // A null pointer brings the default back. It needs its type, since a bare nullptr would not
    // say which service is meant.
    Services::install(std::unique_ptr<PlatformService>());
    EXPECT_EQ(Services::platform().id(), Platform::Other);
    EXPECT_EQ(parsePlatform("android"), Platform::Android);
    // Names are matched with their case, so "iOS" gives no platform.
    EXPECT_EQ(parsePlatform("iOS"), std::nullopt);
}

TEST_F(ServicesTest, DesktopSetKeepsItsFilesInTheUserFolder) {
    TempDir dir;
    Settings settings;
    settings.localAdOutcome = kAdSkipped;
    Services::installDesktop(dir.path(), settings);
    Services::analytics().customEvent("rateYes", {{"rateYes", 1}});
    Services::leaderboard().submitScore("com.tallowick.vellinorleaderboard", 4);
    // Checked while the services are still installed, so both files must be written during the
    // calls above and not at shutdown.
    EXPECT_TRUE(std::filesystem::exists(dir / "analytics.jsonl"));
    EXPECT_TRUE(std::filesystem::exists(dir / "leaderboard.json"));
}

}  // namespace
}  // namespace vel
