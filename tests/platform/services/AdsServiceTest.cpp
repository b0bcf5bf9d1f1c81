/*
 * Runs LocalAds through simulated ad sessions and compares the reports its listener gets, in order
 * and as text. Time is just the number a test passes to update(), so delays of seconds are checked
 * without sleeping. The service puts its reports on MainThreadQueue, and drain() then hands them
 * to the Recorder. That queue is static and outlives a test, so the fixture empties it before and
 * after each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MainThreadQueue.h"
#include "platform/services/AdsService.h"

namespace vel {
namespace {

// Turns each callback into one string, so a single comparison checks the kind, the arguments and
// the order. A finish ends in its numeric result: "finish Rewarded_iOS 1".
struct Recorder : AdsListener {
    std::vector<std::string> reports;
    void onReady(const std::string& p) override { reports.push_back("ready " + p); }
    void onStart(const std::string& p) override { reports.push_back("start " + p); }
    void onError(const std::string& m) override { reports.push_back("error " + m); }
    void onFinish(const std::string& p, int r) override {
        reports.push_back("finish " + p + " " + std::to_string(r));
    }
};

class AdsServiceTest : public testing::Test {
protected:
    void SetUp() override {
        // Without this, a report left by an earlier test would be delivered in this test's first
        // frame.
        MainThreadQueue::clear();
        ads.setListener(&listener);
    }
    // Runs before the members are destroyed, so no queued report is left to refer to them.
    void TearDown() override { MainThreadQueue::clear(); }

    // One engine frame: the service's update, then the queue.
    std::vector<std::string> frame(double t) {
        // Cleared first, so the result holds only what this frame delivered. Calling frame() again
        // with the same time delivers what was queued in between, for instance by show().
        listener.reports.clear();
        ads.update(t);
        MainThreadQueue::drain();
        return listener.reports;
    }
    void initializeAndWaitReady() {
        // Sets the service's clock to 0 before initialize(), which takes no time of its own; the
        // ready delay is then counted from 0.
        frame(0);
        ads.initialize("4812056", false);
        frame(LocalAds::kReadyDelay);
    }

    LocalAds ads;
    Recorder listener;
    using Reports = std::vector<std::string>;
};

TEST_F(AdsServiceTest, PlacementsReportReadyHalfASecondAfterInitialize) {
    frame(10.0);
    ads.initialize("4812056", false);
    EXPECT_EQ(ads.gameId(), "4812056");
    // The delay counts from the last update before initialize(): 10.0 + 0.5 = 10.5, so 10.49 is
    // still too early.
    EXPECT_TRUE(frame(10.49).empty());
    EXPECT_FALSE(ads.isReady("Rewarded_Android"));
    EXPECT_EQ(frame(10.5), (Reports{"ready Rewarded_iOS", "ready Rewarded_Android"}));
    EXPECT_TRUE(ads.isReady("Rewarded_Android"));
    EXPECT_FALSE(ads.isReady("Interstitial"));
    EXPECT_TRUE(frame(11.0).empty());  // reported once
}

// One way for a viewer to end a video, with the result code onFinish must then carry.
struct CloseCase {
    const char* what;
    double closeAt;  // seconds after the show
    int result;
};

// The base fixture already derives from testing::Test, so only the parameter interface is added
// here.
class AdsCloseTest : public AdsServiceTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(AdsCloseTest, AVideoPlaysUntilTheViewerSkipsItOrClosesItAfterItsEnd) {
    using Phase = LocalAds::Phase;
    const CloseCase& c = GetParam();
    initializeAndWaitReady();
    const double shown = 1.0;
    frame(shown);
    ads.show("Rewarded_Android");
    // The frame above emptied the list, so anything in it now would have been delivered from
    // within show().
    EXPECT_TRUE(listener.reports.empty()) << c.what;  // never inside show()
    EXPECT_EQ(frame(shown), Reports{"start Rewarded_Android"}) << c.what;
    // An assertion that stops the test, since the next line dereferences the video.
    ASSERT_TRUE(ads.video()) << c.what;
    EXPECT_EQ(ads.video()->phase, Phase::Playing) << c.what;
    EXPECT_FALSE(ads.isReady("Rewarded_Android")) << c.what;
    // An ended video waits for the viewer: no report comes by itself.
    EXPECT_TRUE(frame(shown + LocalAds::kVideoLength - 0.01).empty()) << c.what;
    EXPECT_EQ(ads.video()->phase, Phase::Playing) << c.what;
    // Only the case closing at kVideoLength + 2.0 passes the end. There the phase turns to Ended
    // while the video stays up, with nothing reported.
    if (c.closeAt > LocalAds::kVideoLength) {
        EXPECT_TRUE(frame(shown + LocalAds::kVideoLength).empty()) << c.what;
        EXPECT_EQ(ads.video()->phase, Phase::Ended) << c.what;
    }
    frame(shown + c.closeAt);
    EXPECT_TRUE(ads.closeVideo()) << c.what;
    // The video is gone as soon as closeVideo() returns, but its finish report waits for the next
    // drain.
    EXPECT_FALSE(ads.video()) << c.what;
    EXPECT_FALSE(ads.closeVideo()) << c.what;  // one report per video
    EXPECT_EQ(frame(shown + c.closeAt), Reports{"finish Rewarded_Android " + std::to_string(c.result)}) << c.what;
    EXPECT_TRUE(frame(shown + 20).empty()) << c.what;
    EXPECT_TRUE(ads.isReady("Rewarded_Android")) << c.what;  // ready for another go, without a new report
}

INSTANTIATE_TEST_SUITE_P(Viewer, AdsCloseTest,
                         testing::Values(CloseCase{"skipped while it plays", 1.0, kAdSkipped},
                                         CloseCase{"closed once it ended", LocalAds::kVideoLength + 2.0, kAdFinished}));

TEST_F(AdsServiceTest, TheSkippedOutcomeClosesEachVideoHalfwayByItself) {
    ads.setOutcome(kAdSkipped);
    initializeAndWaitReady();
    // The clock stands at kReadyDelay here, so the video's time runs from there and not from the
    // frame at 1.0 that delivers the start report. Halfway is therefore kReadyDelay + kVideoLength
    // * 0.5.
    ads.show("Rewarded_iOS");
    EXPECT_EQ(frame(1.0), Reports{"start Rewarded_iOS"});
    EXPECT_TRUE(frame(LocalAds::kReadyDelay + LocalAds::kVideoLength * 0.5 - 0.01).empty());
    // The 1 is kAdSkipped, the outcome set above; no closeVideo() call was needed.
    EXPECT_EQ(frame(LocalAds::kReadyDelay + LocalAds::kVideoLength * 0.5), Reports{"finish Rewarded_iOS 1"});
    EXPECT_FALSE(ads.video());
}

// Runs the same steps for both causes of a failed load, which must look alike to the listener.
class AdsOfflineTest : public AdsServiceTest, public testing::WithParamInterface<bool> {};

TEST_P(AdsOfflineTest, WithoutANetworkAVideoTriesToLoadThenCanOnlyBeClosedAsFailed) {
    using Phase = LocalAds::Phase;
    const bool bySettings = GetParam();  // the settings' "failed", or the network taken away
    if (bySettings)
        ads.setOutcome(kAdFailed);
    else
        ads.setOnline(false);
    frame(0);
    ads.initialize("4812056", false);
    EXPECT_TRUE(frame(LocalAds::kReadyDelay + 1).empty()) << bySettings;  // nothing loads
    EXPECT_FALSE(ads.isReady("Rewarded_Android")) << bySettings;

    // Showing a placement that is not ready still opens a video once the service is initialized;
    // it begins in the Loading phase.
    ads.show("Rewarded_Android");
    EXPECT_TRUE(frame(2.0).empty()) << bySettings;
    ASSERT_TRUE(ads.video()) << bySettings;
    EXPECT_EQ(ads.video()->phase, Phase::Loading) << bySettings;
    EXPECT_FALSE(ads.closeVideo()) << bySettings;  // nothing to close while it tries
    // The show came at kReadyDelay + 1, which is 1.5, so by 2.0 + kLoadTime the loading time has
    // run out.
    Reports r = frame(2.0 + LocalAds::kLoadTime);
    ASSERT_EQ(r.size(), 1u) << bySettings;
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // wording of the message free.
    EXPECT_EQ(r[0].rfind("error ", 0), 0u) << bySettings;
    // The error does not end the video. It stays up as Unavailable, and the finish with result 0
    // comes only after closeVideo().
    EXPECT_EQ(ads.video()->phase, Phase::Unavailable) << bySettings;
    EXPECT_TRUE(frame(10).empty()) << bySettings;
    EXPECT_TRUE(ads.closeVideo()) << bySettings;
    EXPECT_EQ(frame(10), Reports{"finish Rewarded_Android 0"}) << bySettings;
}

INSTANTIATE_TEST_SUITE_P(Network, AdsOfflineTest, testing::Bool());

TEST_F(AdsServiceTest, WhenTheNetworkComesBackThePlacementsReportReadyAgain) {
    initializeAndWaitReady();
    ads.setOnline(false);
    // Readiness is lost at once, with no update in between.
    EXPECT_FALSE(ads.isReady("Rewarded_iOS"));
    // Moves the clock to 3 before the network returns, so the new delay runs from there and ends
    // at 3.5.
    EXPECT_TRUE(frame(3).empty());
    ads.setOnline(true);
    EXPECT_TRUE(frame(3 + LocalAds::kReadyDelay - 0.01).empty());
    EXPECT_EQ(frame(3 + LocalAds::kReadyDelay), (Reports{"ready Rewarded_iOS", "ready Rewarded_Android"}));
}

TEST_F(AdsServiceTest, ShowThatCannotPlayReportsAnErrorAndAFailedFinish) {
    frame(0);
    ads.show("Rewarded_iOS");  // before initialize
    // A show refused outright gives both reports in one frame, the error first and then the
    // finish, and leaves no video open.
    Reports r = frame(0.1);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].rfind("error ", 0), 0u);
    EXPECT_EQ(r[1], "finish Rewarded_iOS 0");
    EXPECT_FALSE(ads.video());

    ads.initialize("4812057", false);
    // Initialized at 0.1, the placements are ready by 0.6. This frame takes their ready reports
    // out of the way.
    frame(1.0);
    ads.show("Banner");
    // Only the last report is compared, so the text of any error before it does not matter.
    EXPECT_EQ(frame(1.1).back(), "finish Banner 0");

    ads.show("Rewarded_iOS");
    ads.show("Rewarded_iOS");  // while the first is up
    r = frame(1.2);
    // One start for the first show, then an error and a failed finish for the second. Both carry
    // the same placement name, so only the order and the result tell them apart.
    EXPECT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], "start Rewarded_iOS");
    EXPECT_EQ(r[2], "finish Rewarded_iOS 0");
    // The first video was shown with the clock at 1.1, so this is the moment it ends.
    frame(1.1 + LocalAds::kVideoLength);
    EXPECT_TRUE(ads.closeVideo());
    EXPECT_EQ(frame(1.1 + LocalAds::kVideoLength), Reports{"finish Rewarded_iOS 2"});  // the first still ends normally
}

TEST_F(AdsServiceTest, ReportsPendingForAGoneListenerOrServiceAreDropped) {
    initializeAndWaitReady();
    ads.show("Rewarded_Android");
    // The start report is already queued at this point; removing the listener must stop it from
    // being delivered.
    ads.removeListener(&listener);
    EXPECT_TRUE(frame(1.0).empty());

    {
        LocalAds shortLived;
        shortLived.setListener(&listener);
        shortLived.update(0);
        shortLived.initialize("4812056", false);
        // Calls update() directly because frame() would also drain the queue, and the reports have
        // to be still waiting when the service is destroyed.
        shortLived.update(1.0);  // ready reports queued, then the service goes away
    }
    listener.reports.clear();
    // The queued entries outlive the service that made them, so they must notice that it is gone
    // instead of using it.
    MainThreadQueue::drain();
    EXPECT_TRUE(listener.reports.empty());
}

}  // namespace
}  // namespace vel
