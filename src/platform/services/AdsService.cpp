/*
 * Simulates a rewarded video as a small state machine driven by real time. show() puts a video up
 * as Playing or Loading, update() moves it on to Ended or Unavailable, and finish() takes it down,
 * called from closeVideo() or from update() itself. Listener calls go through postReport(), so
 * they wait for a queue drain instead of running inside the call that caused them. Only update()
 * advances now_, so delays and start times count from the last update.
 */
#include "platform/services/AdsService.h"

namespace vel {
namespace {
constexpr const char* kPlacements[] = {"Rewarded_iOS", "Rewarded_Android"};

bool knownPlacement(const std::string& placement) {
    for (const char* p : kPlacements) {
        if (placement == p) return true;
    }
    return false;
}
}  // namespace

void LocalAds::removeListener(AdsListener* listener) {
    if (listener_ == listener) listener_ = nullptr;
}

void LocalAds::initialize(const std::string& gameId, bool testMode) {
    gameId_ = gameId;
    testMode_ = testMode;
    initialized_ = true;
    // A repeated call neither restarts a running countdown nor announces the placements again.
    // When offline, setOnline() starts the countdown later.
    if (!ready_ && !readyAt_ && online()) readyAt_ = now_ + kReadyDelay;
}

void LocalAds::setOnline(bool online) {
    online_ = online;
    // The member online() also looks at the outcome setting, so with kAdFailed even
    // setOnline(true) takes this branch.
    if (!this->online()) {
        // The loaded videos are gone with the network; they load again when it is back.
        ready_ = false;
        readyAt_.reset();
    } else if (initialized_ && !ready_ && !readyAt_) {
        readyAt_ = now_ + kReadyDelay;
    }
}

bool LocalAds::isReady(const std::string& placement) const {
    return ready_ && online() && !video_ && knownPlacement(placement);
}

void LocalAds::show(const std::string& placement) {
    if (video_) return refuse(placement, "another video is up");
    if (!knownPlacement(placement)) return refuse(placement, "unknown placement \"" + placement + "\"");
    // Tested before ready_, which going offline clears; the other way round, an offline show would
    // be refused at once and never reach Loading.
    if (!online()) {
        // The network gives way only after a while: the viewer sees the video trying to load.
        video_ = Video{placement, Phase::Loading, now_};
        return;
    }
    if (!ready_) return refuse(placement, "the service is not ready");
    video_ = Video{placement, Phase::Playing, now_};
    postReport([this, placement] {
        if (listener_) listener_->onStart(placement);
    });
}

void LocalAds::refuse(const std::string& placement, const std::string& why) {
    postReport([this, placement, why] {
        if (!listener_) return;
        listener_->onError("Cannot show " + placement + ": " + why);
        // onError() may have unregistered the listener, so it is checked again.
        if (listener_) listener_->onFinish(placement, kAdFailed);
    });
}

void LocalAds::finish(AdResult result) {
    // Needs a video to be up; the name is copied before reset() destroys it.
    std::string placement = video_->placement;
    video_.reset();
    postReport([this, placement, result] {
        if (listener_) listener_->onFinish(placement, result);
    });
}

bool LocalAds::closeVideo() {
    if (!video_) return false;
    switch (video_->phase) {
        case Phase::Playing: finish(kAdSkipped); return true;
        case Phase::Ended: finish(kAdFinished); return true;
        case Phase::Unavailable: finish(kAdFailed); return true;
        case Phase::Loading: return false;
    }
    return false;
}

void LocalAds::update(double realTime) {
    now_ = realTime;
    if (readyAt_ && now_ >= *readyAt_) {
        readyAt_.reset();
        ready_ = true;
        for (const char* p : kPlacements) {
            postReport([this, placement = std::string(p)] {
                if (listener_) listener_->onReady(placement);
            });
        }
    }
    if (!video_) return;
    const double t = now_ - video_->startedAt;
    // With a length of 6 s this closes the video at the first update where t reaches 3 s.
    if (video_->phase == Phase::Playing && outcome_ == kAdSkipped && t >= kVideoLength * 0.5) {
        finish(kAdSkipped);
    } else if (video_->phase == Phase::Playing && t >= kVideoLength) {
        video_->phase = Phase::Ended;
    } else if (video_->phase == Phase::Loading && t >= kLoadTime) {
        video_->phase = Phase::Unavailable;
        // Only the error goes out here; the finish report waits for closeVideo().
        postReport([this, placement = video_->placement] {
            if (listener_) listener_->onError("Cannot show " + placement + ": no network connection");
        });
    }
}

}  // namespace vel
