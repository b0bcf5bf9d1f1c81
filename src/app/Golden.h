#pragma once
// Golden hashes: for every solution of every level, where each body stands every 10 physics steps of
// the run and at its clear, kept in data/golden/N.json beside the level. Any change to the engine or
// the data that moves a body by one bit shows there (docs/automation.md).
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/Replay.h"

namespace app {

/// One solution's run as the golden file keeps it.
struct GoldenRun {
    std::string note;
    int clear = 0;
    int coins = 0;
    uint64_t hash = 0;
    std::vector<uint64_t> trace;
};

struct GoldenFile {
    std::string level;
    std::vector<GoldenRun> solutions;
};

/// data/golden/<level>.json in `dataDir`.
std::filesystem::path goldenPath(const std::filesystem::path& dataDir, const std::string& level);
/// The level scenes to check: the named ones, or every level of the build order whose scene exists.
/// Sets `bad` and says why on `out` when a named one does not exist or there is none.
std::vector<std::string> goldenLevels(const std::filesystem::path& dataDir, const std::vector<std::string>& names,
                                      std::ostream& out, bool& bad);
/// The file's text, one line per hash (so a change is a diff a reviewer reads).
std::string goldenJson(const GoldenFile& file);
/// Throws ReplayError naming what is wrong.
GoldenFile parseGolden(const std::string& text);

/// `--check-golden [NAME ...]`: plays every solution of each level (every level of the build order
/// whose scene exists, or the named ones) as the checker does and compares the run with its golden
/// file; then plays the run's replay, which must be the same run. A missing file fails the level. Writes a line per level; returns 0 when all matched, 1 when
/// one did not, 2 when a named level does not exist.
int checkGolden(const std::filesystem::path& dataDir, const std::vector<std::string>& names, std::ostream& out);

/// `--accept-golden [NAME ...]`: writes each level's golden file afresh from its solutions as they
/// play now, saying what changed. Returns 0, 1 when a solution cannot be played or does not clear
/// (its file is left alone), 2 when a named level does not exist or a file cannot be written.
int acceptGolden(const std::filesystem::path& dataDir, const std::vector<std::string>& names, std::ostream& out);

}  // namespace app
