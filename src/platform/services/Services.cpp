/*
 * Owns the current instance of each service and hands out references to it. An accessor fills an
 * empty slot with a local default, install() and installDesktop() replace what is there, and
 * reset() empties every slot. Replacing or resetting destroys the old service, so a reference must
 * not be kept across those calls. update() runs the services first and then drains the main-thread
 * queue they post to.
 */
#include "platform/services/Services.h"

#include "platform/MainThreadQueue.h"
#include "platform/Settings.h"

namespace vel {
namespace {

struct Installed {
    std::unique_ptr<PlatformService> platform;
    std::unique_ptr<LeaderboardService> leaderboard;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<AdsService> ads;
    std::unique_ptr<DialogService> dialog;
    std::unique_ptr<LinkService> links;
};

// The static is built on first use, so a call during another file's static initialisation still
// finds it ready.
Installed& installed() {
    static Installed s;
    return s;
}

// Fills an empty slot with its stand-in, so game code never meets a missing service.
template <class Interface, class Local, class... Args>
Interface& slot(std::unique_ptr<Interface>& p, Args&&... args) {
    // The arguments count only when the slot is empty; an installed service is returned as it is.
    if (!p) p = std::make_unique<Local>(std::forward<Args>(args)...);
    return *p;
}

}  // namespace

PlatformService& Services::platform() {
    return slot<PlatformService, LocalPlatform>(installed().platform);
}
LeaderboardService& Services::leaderboard() {
    // Without a path the scores live in memory only, so nothing reaches the disk until a service
    // with a file is installed.
    return slot<LeaderboardService, LocalLeaderboard>(installed().leaderboard);
}
AnalyticsService& Services::analytics() {
    return slot<AnalyticsService, LocalAnalytics>(installed().analytics);
}
AdsService& Services::ads() {
    return slot<AdsService, LocalAds>(installed().ads);
}
DialogService& Services::dialog() {
    return slot<DialogService, LocalDialog>(installed().dialog);
}
LinkService& Services::links() {
    // The empty program name makes the default record addresses without starting a browser.
    return slot<LinkService, DesktopLinks>(installed().links, "");
}

void Services::install(std::unique_ptr<PlatformService> s) {
    installed().platform = std::move(s);
}
void Services::install(std::unique_ptr<LeaderboardService> s) {
    installed().leaderboard = std::move(s);
}
void Services::install(std::unique_ptr<AnalyticsService> s) {
    installed().analytics = std::move(s);
}
void Services::install(std::unique_ptr<AdsService> s) {
    installed().ads = std::move(s);
}
void Services::install(std::unique_ptr<DialogService> s) {
    installed().dialog = std::move(s);
}
void Services::install(std::unique_ptr<LinkService> s) {
    installed().links = std::move(s);
}

void Services::installDesktop(const std::filesystem::path& userDir, const Settings& settings) {
    Installed& s = installed();
    s.platform = std::make_unique<LocalPlatform>();
    s.leaderboard = std::make_unique<LocalLeaderboard>(userDir / "leaderboard.json");
    s.analytics = std::make_unique<LocalAnalytics>(userDir / "analytics.jsonl");
    auto ads = std::make_unique<LocalAds>();
    // setOutcome() is not part of AdsService, so it is called before the pointer goes into the
    // slot.
    ads->setOutcome(settings.localAdOutcome);
    s.ads = std::move(ads);
    s.dialog = std::make_unique<LocalDialog>();
    s.links = std::make_unique<DesktopLinks>("xdg-open");
}

void Services::reset() {
    // Destroying the services also drops their reports still in the queue, because postReport()
    // checks that the sender is alive. The next accessor call creates a fresh default.
    installed() = Installed{};
}

void Services::update(double realTime) {
    platform().update(realTime);
    leaderboard().update(realTime);
    analytics().update(realTime);
    ads().update(realTime);
    dialog().update(realTime);
    links().update(realTime);
    // Drained last, so reports posted by the updates above need not wait for the next frame.
    MainThreadQueue::drain();
}

}  // namespace vel
