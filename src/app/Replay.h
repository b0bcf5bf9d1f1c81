#pragma once
// Replays: a level's run kept as what the player did (every press of the finger, at the frame it
// came, with where it stood in every frame it was held; what each was: a drag of a part and where it
// left it, a press of a flip, back-to-shelf or start button...) and what the run did (the step of the
// clear, its coins, the pose hashes on the way). Fed again at the same frames from the same clock,
// the presses give the same run to the bit. The format is in docs/data-format.md; playing one back
// is ReplayPlay.h.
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

/// A stretch of frames in which the pressing finger stood at one pixel.
struct ReplayHold {
    vel::Vec2 px;     // window pixels, origin top-left
    int frames = 1;
    int fingers = 1;  // fingers on the screen then (a second one holds a dragged part still)
};

/// One press of the pointing finger, from the frame it went down to the frame it came up, and what
/// it was, as the recording saw it.
struct ReplayAction {
    enum class Kind { Drag, Flip, Shelf, Start, Stop, Press, Button, Other };
    Kind kind = Kind::Other;
    int frame = 0;  // frames since the level's set-up when it went down
    int up = 0;     // ... and when it came up
    vel::Vec2 press, release;      // where it went down and came up, window pixels
    std::vector<ReplayHold> path;  // where it stood in each frame between, in order
    int slot = -1;     // Drag, Flip, Shelf: the shelf slot of the part (0 to 9)
    std::string part;  // its template, as the recording saw the slot
    // Drag: where it left the part: at its resting place `at`, or on the shelf (`home`).
    bool home = false;
    vel::Vec2 at;
    std::string on;  // Button: the interface button's object; Other: what it landed on ("": nothing)
    // The screen's size at this press when it differed from the replay's (the window was resized).
    int screenWidth = 0, screenHeight = 0;

    /// Frames the finger was held between its press and its release.
    int heldFrames() const;
};

/// "drag", "flip", "shelf", "start", "stop", "press", "button", "other".
const char* kindName(ReplayAction::Kind kind);

struct Replay {
    std::string game;       // the version that recorded it
    std::string level;      // the level scene's name, "7"
    std::string levelData;  // levelDataHash of the level when it was recorded
    int screenWidth = 1280, screenHeight = 720;  // the screen at the level's set-up, pixels
    // The clock at the level's set-up: game time, and the time owed to the physics steps. With both
    // as they were, every frame of a replay steps as the recording's did.
    double time = 0, stepPhase = 0;
    std::vector<ReplayAction> actions;  // every press, in order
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

/// The file's text, one press a line.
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
