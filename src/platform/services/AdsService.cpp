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
    if (!ready_) readyAt_ = now_ + kReadyDelay;
}

bool LocalAds::isReady(const std::string& placement) const {
    return ready_ && !showing_ && knownPlacement(placement);
}

void LocalAds::show(const std::string& placement) {
    if (showing_) return refuse(placement, "another video is playing");
    if (!ready_) return refuse(placement, "the service is not ready");
    if (!knownPlacement(placement)) return refuse(placement, "unknown placement \"" + placement + "\"");
    showing_ = placement;
    finishAt_ = now_ + kVideoLength;
    postReport([this, placement] {
        if (listener_) listener_->onStart(placement);
    });
}

void LocalAds::refuse(const std::string& placement, const std::string& why) {
    postReport([this, placement, why] {
        if (!listener_) return;
        listener_->onError("Cannot show " + placement + ": " + why);
        if (listener_) listener_->onFinish(placement, kAdFailed);
    });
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
    if (showing_ && now_ >= finishAt_) {
        std::string placement = *showing_;
        showing_.reset();
        postReport([this, placement, result = outcome_] {
            if (listener_) listener_->onFinish(placement, result);
        });
    }
}

}  // namespace vel
