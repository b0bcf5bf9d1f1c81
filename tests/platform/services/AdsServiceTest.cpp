#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MainThreadQueue.h"
#include "platform/services/AdsService.h"

namespace vel {
namespace {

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
        MainThreadQueue::clear();
        ads.setListener(&listener);
    }
    void TearDown() override { MainThreadQueue::clear(); }

    // One engine frame: the service's update, then the queue.
    std::vector<std::string> frame(double t) {
        listener.reports.clear();
        ads.update(t);
        MainThreadQueue::drain();
        return listener.reports;
    }
    void initializeAndWaitReady() {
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
    EXPECT_TRUE(frame(10.49).empty());
    EXPECT_FALSE(ads.isReady("Rewarded_Android"));
    EXPECT_EQ(frame(10.5), (Reports{"ready Rewarded_iOS", "ready Rewarded_Android"}));
    EXPECT_TRUE(ads.isReady("Rewarded_Android"));
    EXPECT_FALSE(ads.isReady("Interstitial"));
    EXPECT_TRUE(frame(11.0).empty());  // reported once
}

class AdsOutcomeTest : public AdsServiceTest, public testing::WithParamInterface<AdResult> {};

TEST_P(AdsOutcomeTest, ShownVideoReportsStartThenOneFinishWithTheOutcome) {
    ads.setOutcome(GetParam());
    initializeAndWaitReady();

    frame(1.0);
    ads.show("Rewarded_Android");
    EXPECT_TRUE(listener.reports.empty());  // never inside show()
    EXPECT_EQ(frame(1.0), Reports{"start Rewarded_Android"});
    EXPECT_FALSE(ads.isReady("Rewarded_Android"));
    EXPECT_TRUE(frame(1.0 + LocalAds::kVideoLength - 0.01).empty());
    EXPECT_EQ(frame(1.0 + LocalAds::kVideoLength),
              Reports{"finish Rewarded_Android " + std::to_string(GetParam())});
    EXPECT_TRUE(frame(5.0).empty());
    EXPECT_TRUE(ads.isReady("Rewarded_Android"));  // ready for another go, without a new report
}

INSTANTIATE_TEST_SUITE_P(Outcomes, AdsOutcomeTest, testing::Values(kAdFinished, kAdSkipped, kAdFailed));

TEST_F(AdsServiceTest, ShowThatCannotPlayReportsAnErrorAndAFailedFinish) {
    frame(0);
    ads.show("Rewarded_iOS");  // before initialize
    Reports r = frame(0.1);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].rfind("error ", 0), 0u);
    EXPECT_EQ(r[1], "finish Rewarded_iOS 0");

    ads.initialize("4812057", false);
    frame(1.0);
    ads.show("Banner");
    EXPECT_EQ(frame(1.1).back(), "finish Banner 0");

    ads.show("Rewarded_iOS");
    ads.show("Rewarded_iOS");  // while the first is playing
    r = frame(1.2);
    EXPECT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], "start Rewarded_iOS");
    EXPECT_EQ(r[2], "finish Rewarded_iOS 0");
    EXPECT_EQ(frame(2.2), Reports{"finish Rewarded_iOS 2"});  // the first still ends normally
}

TEST_F(AdsServiceTest, ReportsPendingForAGoneListenerOrServiceAreDropped) {
    initializeAndWaitReady();
    ads.show("Rewarded_Android");
    ads.removeListener(&listener);
    EXPECT_TRUE(frame(1.0).empty());

    {
        LocalAds shortLived;
        shortLived.setListener(&listener);
        shortLived.update(0);
        shortLived.initialize("4812056", false);
        shortLived.update(1.0);  // ready reports queued, then the service goes away
    }
    listener.reports.clear();
    MainThreadQueue::drain();
    EXPECT_TRUE(listener.reports.empty());
}

}  // namespace
}  // namespace vel
