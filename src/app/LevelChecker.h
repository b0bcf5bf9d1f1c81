#pragma once
// The level checker (`vellinor --check-levels`) and the runner's `solve`: a level's solutions,
// played through the game's own pointer input as a player would play them (docs/automation.md).
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "platform/Math.h"
#include "platform/Prefs.h"

namespace vel {
class Engine;
}
namespace level {
struct SolutionEntry;
}

namespace app {

/// Moves one placement of a solution off its written point, to test that the puzzle is not
/// won only to the millimetre.
struct Nudge {
    int placement = -1;  // index in the solution's placements; -1: none moved
    vel::Vec2 offset;
};

/// Plays solution `index` (0-based) of the level on screen and presses start: every placement is
/// a press on its shelf part, a drag to its point, a short hold and a release, then presses of the
/// part's flip button until its flips are as written. Needs the level at rest with no screen over
/// it (after the intro's Play). Fails, naming the placement, when a press lands on something else,
/// a drop or a flip is refused (then `*refused` is set, when given), or the machine does not start.
RunResult playSolution(vel::Engine& engine, Runner& runner, int index, const Nudge& nudge = {},
                       bool* refused = nullptr);
/// The same for a list of placements given directly (a copy of the level's data, or one of its
/// "wrong" entries).
RunResult playPlacements(vel::Engine& engine, Runner& runner, const level::SolutionEntry& solution,
                         const Nudge& nudge = {}, bool* refused = nullptr);

/// A level loaded in a world of its own, as the checker plays it: a fresh in-memory store, fresh
/// shared state (core::resetSharedState()), the in-memory services and a new engine on a
/// 1280 × 720 screen; the player's folder is never touched. The benchmarks and the performance
/// test play levels through it too. One at a time: the store and the services are the process's.
class LevelWorld {
public:
    /// Loads the level; throws vel::DataError on bad data.
    LevelWorld(const std::filesystem::path& dataDir, const std::string& level);
    ~LevelWorld();
    LevelWorld(const LevelWorld&) = delete;
    LevelWorld& operator=(const LevelWorld&) = delete;

    vel::Engine& engine() { return *engine_; }
    Runner& runner() { return *runner_; }
    /// Clicks the intro's Play, waits 0.3 s, then plays `placements` as playPlacements does, or,
    /// without, presses start on the bare level. Fails when the machine does not start.
    RunResult start(const level::SolutionEntry* placements, const Nudge& nudge = {}, bool* refused = nullptr);

private:
    // Made first and let go last: the process-wide store and services around the engine.
    struct Process {
        explicit Process(vel::PrefsStore& store);
        ~Process();
    };
    vel::PrefsStore store_;
    Process process_;
    std::unique_ptr<vel::Engine> engine_;
    std::unique_ptr<Runner> runner_;
};

/// How long a bare level may run without clearing, and a solution may take to clear, in game seconds.
constexpr double kCheckSeconds = 30.0;

/// `--check-levels [NAME ...]`: every level of the build order whose scene exists (or the named
/// ones), each in a fresh engine, store and shared state, checked as docs/automation.md says.
/// Writes a line per level to `out`; returns 0 when all passed, 1 when one failed, 2 when a named
/// level does not exist.
int checkLevels(const std::filesystem::path& dataDir, const std::vector<std::string>& names, std::ostream& out);

}  // namespace app
