#pragma once
// Rewarded video: the game registers a listener, initialises with its game id and shows a placement.
#include <optional>
#include <string>

#include "platform/services/Service.h"

namespace vel {

/// Outcome codes of a shown video, as the advertising service reports them.
enum AdResult : int { kAdFailed = 0, kAdSkipped = 1, kAdFinished = 2 };

/// Reports of the advertising service, always delivered on the main thread through the queue.
class AdsListener {
public:
    virtual ~AdsListener() = default;
    virtual void onReady(const std::string& placement) = 0;
    virtual void onStart(const std::string& placement) = 0;
    virtual void onError(const std::string& message) = 0;
    /// Exactly one per show(); `result` is an AdResult code.
    virtual void onFinish(const std::string& placement, int result) = 0;
};

class AdsService : public Service {
public:
    /// The one listener that gets the reports; replaces the previous one.
    virtual void setListener(AdsListener* listener) = 0;
    /// Unregisters `listener` if it is still the current one (a listener about to die calls this).
    virtual void removeListener(AdsListener* listener) = 0;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isReady(const std::string& placement) const = 0;
    virtual void show(const std::string& placement) = 0;
};

/// A stand-in for the ad network on the desktop. The rewarded placements "Rewarded_iOS" and
/// "Rewarded_Android" are reported ready 0.5 s of real time after initialize(); a shown video reports
/// its start, then 1 s later its finish with the configured outcome. A show that cannot play reports
/// an error and a failed finish. The overlay the player sees is drawn by the interface layer.
class LocalAds final : public AdsService {
public:
    static constexpr double kReadyDelay = 0.5;
    static constexpr double kVideoLength = 1.0;

    void setListener(AdsListener* listener) override { listener_ = listener; }
    void removeListener(AdsListener* listener) override;
    void initialize(const std::string& gameId, bool testMode) override;
    bool isReady(const std::string& placement) const override;
    void show(const std::string& placement) override;
    void update(double realTime) override;

    void setOutcome(AdResult outcome) { outcome_ = outcome; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    /// The placement whose video is playing now, if any.
    const std::optional<std::string>& showing() const { return showing_; }

private:
    void refuse(const std::string& placement, const std::string& why);

    AdsListener* listener_ = nullptr;
    AdResult outcome_ = kAdFinished;
    std::string gameId_;
    bool testMode_ = false;
    bool ready_ = false;
    double now_ = 0;
    std::optional<double> readyAt_;
    std::optional<std::string> showing_;
    double finishAt_ = 0;
};

}  // namespace vel
