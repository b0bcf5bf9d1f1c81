#pragma once
// Replays: a level's run kept as what the player did (each drag of a part with where it came to rest,
// each press of a flip, back-to-shelf and start button, at the physics step it came) and what the
// run did (the step of the clear, its coins, the pose hashes on the way). The format is in
// docs/data-format.md; playing one back is ReplayPlay.h.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace vel {
class Engine;
}
namespace level {
struct SolutionEntry;
}
namespace parts {
class Part;
}

namespace app {

/// The game's version, as replays carry it.
std::string gameVersion();

struct ReplayAction {
    enum class Kind { Drag, Flip, Shelf, Start, Stop, Press };
    Kind kind = Kind::Start;
    /// Physics steps since the level's set-up when it happened: a drag's release, a button's press.
    int step = 0;
    int slot = -1;     // Drag, Flip, Shelf: the shelf slot of the part (0 to 9)
    std::string part;  // its template, as the recording saw the slot
    // Drag: the press on the part and the finger's place when the part last followed it, in window
    // pixels (origin top-left); and what came of it: its resting place, or back on the shelf.
    int pressStep = 0;
    vel::Vec2 press, release;
    bool home = false;
    vel::Vec2 at;
    // The screen's size at this action when it differed from the replay's (the window was resized).
    int screenWidth = 0, screenHeight = 0;
};

/// "drag", "flip", "shelf", "start", "stop", "press".
const char* kindName(ReplayAction::Kind kind);

struct Replay {
    std::string game;       // the version that recorded it
    std::string level;      // the level scene's name, "7"
    std::string levelData;  // levelDataHash of the level when it was recorded
    int screenWidth = 1280, screenHeight = 720;  // the screen at the level's set-up, pixels
    std::vector<ReplayAction> actions;
    // What came of it. The run's steps count from the first press of start: step n is the n-th
    // physics step after it.
    int clear = 0;       // the run step in which the last target reached the goal
    int coins = 0;       // at the clear
    uint64_t hash = 0;   // every body's pose after that step (poseHash)
    std::vector<uint64_t> trace;  // the pose hash after run steps 10, 20, ... before the clear
};

/// A replay file that cannot be used: not JSON, cut short, nested absurdly deep, a number out of
/// range, an unknown key. The message names the key at fault.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Refuses (ReplayError) a text whose lists and objects nest deeper than `maxDepth`, before any
/// parser recurses into it.
void checkNesting(const std::string& text, int maxDepth);

/// The file's text, one action a line.
std::string replayJson(const Replay& replay);
/// Reads and checks a replay; throws ReplayError, and nothing else, on anything wrong with it.
Replay parseReplay(const std::string& text);
/// Reads the file and parses it; throws ReplayError naming the file.
Replay loadReplay(const std::filesystem::path& file);
/// Writes the file atomically (a crash leaves the old file or the new one, whole), making its folder
/// when missing. Returns "" or why it could not.
std::string saveReplay(const std::filesystem::path& file, const Replay& replay);

/// A digest of everything that decides how a level plays: its scene file, and every template,
/// picture (pictures give colliders their outlines) and animation it names, directly or through a
/// template. 16 hex digits.
std::string levelDataHash(const std::filesystem::path& dataDir, const std::string& level);

/// Whether `a` is a better clear than `b`: more coins, then a shorter run.
bool betterClear(const Replay& a, const Replay& b);
/// Keeps the player's best clear of each level as `folder`/<level>.json: `replay` replaces the file
/// when it is better, or when the file is damaged (kept aside as .corrupt-N) or was recorded on other
/// level data or by another version of the game, which it could no longer replay. Returns "" or
/// why the file could not be written; `*saved` tells whether it was.
std::string keepBestReplay(const std::filesystem::path& folder, const Replay& replay, bool* saved = nullptr);

/// The shelf part set-up made for `slot` in the level on screen, or nullptr.
parts::Part* slotPart(const vel::Engine& engine, int slot);
/// The shelf slot of a shelf part, or -1.
int slotOf(const vel::Engine& engine, const parts::Part& part);
/// The template of a shelf slot ("Plank"); "" for an empty slot or outside a level.
std::string slotTemplateName(const vel::Engine& engine, int slot);

/// The solutions the level's "Solution" object holds (none when it has no such object), read in a
/// world of its own. Throws vel::DataError on bad data.
std::vector<level::SolutionEntry> levelSolutions(const std::filesystem::path& dataDir, const std::string& level);

/// Plays `placements` on `level` as the level checker plays a solution, each run in a world of its
/// own (a fresh store, shared state and services, a 1280 x 720 screen), and records it as a replay
/// up to the clear. False with the reason in `error` when it cannot be played or does not clear
/// within 30 s of game time. The level checker writes one for every shortcut it finds:
///     Replay r; std::string why;
///     if (recordPlacements(data, "7", shortcut, r, why)) why = saveReplay(file, r);
bool recordPlacements(const std::filesystem::path& dataDir, const std::string& level,
                      const level::SolutionEntry& placements, Replay& out, std::string& error);

}  // namespace app
