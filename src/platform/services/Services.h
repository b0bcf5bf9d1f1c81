#pragma once
// The outside services, reachable from all game code. Until something else is installed each one is
// the local stand-in kept in memory only (nothing on disk, no program started).
#include <filesystem>
#include <memory>

#include "platform/services/AdsService.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/DialogService.h"
#include "platform/services/LeaderboardService.h"
#include "platform/services/LinkService.h"
#include "platform/services/PlatformService.h"

namespace vel {

struct Settings;

class Services {
public:
    static PlatformService& platform();
    static LeaderboardService& leaderboard();
    static AnalyticsService& analytics();
    static AdsService& ads();
    static DialogService& dialog();
    static LinkService& links();

    /// Replaces one service (tests, runner). nullptr puts back its in-memory stand-in.
    static void install(std::unique_ptr<PlatformService> service);
    static void install(std::unique_ptr<LeaderboardService> service);
    static void install(std::unique_ptr<AnalyticsService> service);
    static void install(std::unique_ptr<AdsService> service);
    static void install(std::unique_ptr<DialogService> service);
    static void install(std::unique_ptr<LinkService> service);

    /// The desktop game's set: leaderboard.json and analytics.jsonl in `userDir`, links through
    /// xdg-open, the ad outcome from the settings.
    static void installDesktop(const std::filesystem::path& userDir, const Settings& settings);
    /// Every service back to its in-memory stand-in.
    static void reset();

    /// Once per frame before behaviours: every service's update, then the main-thread queue's reports.
    static void update(double realTime);
};

}  // namespace vel
