#pragma once
// Runs after a stop: a level's machine started, stopped (every device and part put back) and
// started again must run exactly as it ran the first time. Plays each solution of a level, stops
// its run just before the completion, starts it again twice and compares the pose hash of every
// physics step of each run with the first (docs/automation.md).
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace level {
struct SolutionEntry;
}

namespace app {

/// One run of the machine, from a start press: the pose hash after every physics step of it.
struct RerunTrace {
    uint64_t rest = 0;             // the poses at rest, after the last step before the start press
    std::vector<uint64_t> steps;   // steps[n - 1]: after run step n
    int completion = 0;            // the run step that completed the level; 0 when it did not
    uint64_t completionHash = 0;
};

/// What became of one solution: its first run played to the clear in a world of its own, then
/// in another world the same placements started `runs` times, each stop just before the
/// completion, the last run to its end.
struct RerunResult {
    std::string error;              // the solution could not be played as planned
    RerunTrace first;               // the lone first run
    std::vector<RerunTrace> runs;   // the runs of the stop-start world, first one included
    int stopAt = 0;                 // the run step after which each but the last run was stopped
};

/// Plays `solution` of `level` as above; `runs` is at least 2.
RerunResult playReruns(const std::filesystem::path& dataDir, const std::string& level,
                       const level::SolutionEntry& solution, int runs = 3);

/// The first step (1-based) at which `run` differs from `first` within its first `steps` steps
/// (all of them and the completion when `steps` is 0); 0 when it is the same run there.
int firstRerunDifference(const RerunTrace& run, const RerunTrace& first, int steps);

/// `--check-reruns [NAME ...]`: playReruns for every solution of each level (or the named ones),
/// a line per solution. Returns 0 when every rerun matched its first run, 1 when one did not or a
/// solution could not be played, 2 when a named level does not exist.
int checkReruns(const std::filesystem::path& dataDir, const std::vector<std::string>& names, std::ostream& out);

}  // namespace app
