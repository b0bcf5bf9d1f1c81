#pragma once
// The level checker (`vellinor --check-levels`): every level proven winnable through the game's own
// pointer input and not won bare, its solutions robust to an imprecise hand, no cheap shortcut, its
// coins worth earning (docs/automation.md).
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// How far the jitter moves each placement in x and in y, and turns the parts that turn, at most.
constexpr float kJitterReach = 0.15f;
constexpr float kJitterTurn = 3.0f;  // degrees
/// A solution must clear in this share of its jittered runs whose drops were all taken...
constexpr double kJitterWinGoal = 0.9;
/// ...and may have a drop refused in at most this share of them.
constexpr double kJitterRefusedLimit = 0.5;
/// A shortcut attempt tries each of its parts at this many random spots before it leaves it out.
constexpr int kSpotTries = 8;
/// The fast form CTest runs for every level (cmake/Levels.cmake), and `--check-levels` without numbers.
constexpr int kFastJitter = 4;
constexpr int kFastShortcuts = 4;

struct CheckOptions {
    std::vector<std::string> levels;  // empty: every level of the build order whose scene exists
    int jitter = kFastJitter;          // runs of each solution with its placements moved
    int shortcuts = kFastShortcuts;    // random attempts per level
    int jobs = 1;                      // worker processes
    uint64_t seed = 1;
    std::string report;  // a Markdown table of the results, written here when given
    std::string shortcutReplays = "shortcut-replays";  // a replay of every shortcut found goes here
};

/// What the checker found for one level: its line, its problems and the numbers of the report.
struct LevelResult {
    std::string level;
    bool ok = true;
    std::string line;
    std::vector<std::string> problems;  // why it failed
    std::vector<std::string> found;     // wins the shortcut search found that are no fault, to read
    std::string idea;
    std::vector<std::string> parts;  // the shelf
    std::string jitterText;          // per solution: clears among accepted runs, refused runs
    std::optional<double> threeCoinShare;  // of all jittered clears; none without one
    std::optional<int> plainCoins;         // fewest coins of a solution that clears with under three
    int shortcutsFound = 0;                // wins with fewer parts than every solution, not accepted
    int shortcutsAccepted = 0;
    int otherWins = 0;               // random wins with as many parts as a solution, or more
    std::string screenShapes = "-";  // the screen shapes the level passed
    double gameSeconds = 0;
    double wallSeconds = 0;  // as one job spends them
};

/// Checks the levels as docs/automation.md says, each run in a world of its own, on `jobs` worker
/// processes; prints a line per level in level order (the same for any number of jobs), then a
/// summary. Returns 0 when all passed, 1 when one failed, 2 when a named level does not exist or the
/// report cannot be written.
int checkLevels(const std::filesystem::path& dataDir, const CheckOptions& options, std::ostream& out);

/// A digest of what decides how a level plays: its scene file and every template it uses, directly
/// or through another template. The report carries it, so a test knows when the report is out of date.
std::string levelFingerprint(const std::filesystem::path& dataDir, const std::string& level);

/// The goal for the levels from 5 on, with the count and whether it is met, in words.
std::string plainGoal(const std::vector<LevelResult>& results);

/// The command that writes the report with these options, as the report's first lines name it.
std::string reportCommand(const CheckOptions& options);

/// Writes the report (docs/level-quality.md is one); false with the reason when it cannot.
bool writeReport(const std::filesystem::path& dataDir, const CheckOptions& options,
                 const std::vector<LevelResult>& results, std::string& error);

}  // namespace app
