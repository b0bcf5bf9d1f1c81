#pragma once
// The ad controller on every level scene's "AdsScripts": connects to the advertising service when
// the level starts, shows the rewarded video the skip button asks for, mutes the music while it
// plays, and moves on to (and unlocks) the next level when the video was watched to its end.
#include <string>

#include "platform/Component.h"
#include "platform/services/AdsService.h"

namespace services {

class AdsScripts final : public vel::Behaviour, public vel::AdsListener {
public:
    /// The rewarded placement of the store we run on, chosen when the level starts.
    std::string rewardedAdUnit;
    /// The placement asked for now. While it holds one, every ready report for it shows the video.
    std::string myPlacementId;

    static constexpr int kRewardedVideo = 2;  // the advert type of ShowAd

    static void describe(vel::Describe<AdsScripts>& d);

    /// Connects: picks the store's game id and placement by the stored "platform", registers, initialises.
    void start() override;
    /// A controller whose level has gone must hear nothing more.
    void onDestroy() override;

    /// The skip button's request; `adType` 2 is the rewarded video. The outcome comes later.
    void ShowAd(int adType);

    // The advertising service's reports.
    void onReady(const std::string& placement) override;
    void onStart(const std::string& placement) override;
    void onError(const std::string& message) override;
    void onFinish(const std::string& placement, int result) override;

    const std::string& gameId() const { return gameId_; }
    bool rewardedRequested() const { return rewardedAd; }

private:
    void disableAudio();
    void enableAudio();
    void setMusicMuted(bool muted);

    std::string gameId_;
    bool testMode = false;  // always real adverts
    bool rewardedAd = false;
    bool registered_ = false;
};

}  // namespace services
