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

/// A stand-in for the ad network on the desktop, whose "video" the interface layer draws over
/// everything (platform/render/Overlay.h). While the network is up, the rewarded placements
/// "Rewarded_iOS" and "Rewarded_Android" are reported ready 0.5 s of real time after the first
/// initialize(). A shown video reports its start and plays for kVideoLength; the viewer may skip it
/// while it plays (finish: skipped) or close it once it has ended (finish: finished). Without a
/// network a shown video tries to load for kLoadTime, reports an error and can only be closed
/// (finish: failed). A show that cannot start at all (not ready yet, an unknown placement, another
/// video up) reports an error and a failed finish at once, with nothing on screen.
class LocalAds final : public AdsService {
public:
    static constexpr double kReadyDelay = 0.5;
    static constexpr double kVideoLength = 6.0;
    static constexpr double kLoadTime = 1.5;

    /// What the video on screen is doing.
    enum class Phase {
        Playing,      // the viewer may skip
        Ended,        // watched to the end: the viewer closes it
        Loading,      // no network: trying to load
        Unavailable,  // no network: gave up, the viewer closes it
    };
    struct Video {
        std::string placement;
        Phase phase = Phase::Playing;
        double startedAt = 0;  // real time of the show
    };

    void setListener(AdsListener* listener) override { listener_ = listener; }
    void removeListener(AdsListener* listener) override;
    void initialize(const std::string& gameId, bool testMode) override;
    bool isReady(const std::string& placement) const override;
    void show(const std::string& placement) override;
    void update(double realTime) override;

    /// From the settings: `finished` plays the videos; `skipped` closes each one itself halfway, as
    /// a viewer who skips would; `failed` acts as if there were no network.
    void setOutcome(AdResult outcome) { outcome_ = outcome; }
    /// The network (tests and the runner take it away). Back up, the placements report ready again.
    void setOnline(bool online);
    /// The network is up and the settings do not fail every video.
    bool online() const { return online_ && outcome_ != kAdFailed; }

    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    /// The video on screen, if any.
    const std::optional<Video>& video() const { return video_; }
    /// Seconds since the video on screen started; 0 without one.
    double videoTime() const { return video_ ? now_ - video_->startedAt : 0; }
    /// The viewer's close button: skips a playing video, or closes one that ended or failed. Each
    /// sends its one finish report. False when no video is up, or it is still loading.
    bool closeVideo();

private:
    void refuse(const std::string& placement, const std::string& why);
    void finish(AdResult result);

    AdsListener* listener_ = nullptr;
    AdResult outcome_ = kAdFinished;
    bool online_ = true;
    std::string gameId_;
    bool testMode_ = false;
    bool initialized_ = false;
    bool ready_ = false;
    double now_ = 0;
    std::optional<double> readyAt_;
    std::optional<Video> video_;
};

}  // namespace vel
