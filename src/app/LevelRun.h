#pragma once
// One run of a level in a world of its own, as the level checker plays it: a fresh in-memory store,
// fresh shared state, the in-memory services and a new engine on a 1280 x 720 screen. Whatever ran
// before in this process leaves no trace in it, so a run gives the same result wherever it is played.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/SolutionPlay.h"
#include "level/LevelSolution.h"
#include "platform/Math.h"
#include "platform/Prefs.h"
#include "platform/physics/PhysicsTypes.h"

namespace vel {
class Engine;
}

namespace app {

class Runner;

/// How long a bare level may run without clearing, and any other run may take to clear, in game seconds.
constexpr double kCheckSeconds = 30.0;

/// A level loaded in a world of its own, its intro closed: the level at rest, as a player first
/// touches it. Put back the process-wide store and services when it goes.
/// Fresh process-wide state for one world of its own: a store, the shared level fields, the log,
/// the services and a 1280 x 720 screen; the store and services are let go again at its end.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

private:
    vel::PrefsStore store_;
};

class LevelWorld {
public:
    /// Throws vel::DataError when the level's data is bad.
    LevelWorld(const std::filesystem::path& data, const std::string& level);
    ~LevelWorld();
    LevelWorld(const LevelWorld&) = delete;
    LevelWorld& operator=(const LevelWorld&) = delete;

    vel::Engine& engine() { return *engine_; }
    Runner& runner() { return *runner_; }
    /// Closing the intro failed: why (the level stays covered); "" when it is open to play.
    const std::string& introError() const { return introError_; }

private:
    Sandbox sandbox_;  // first made, last gone: the engine and runner live inside it
    std::unique_ptr<vel::Engine> engine_;
    std::unique_ptr<Runner> runner_;
    std::string introError_;
};

/// A shortcut attempt's try of one shelf part: the spots in turn until the game takes a drop.
struct PartTry {
    int slot = 0;
    bool flipH = false, flipV = false;
    std::vector<vel::Vec2> spots;
};

/// What one run plays after the intro.
struct RunPlan {
    enum class Kind { Bare, Placements, Shortcut };
    Kind kind = Kind::Bare;
    level::SolutionEntry placements;    // Placements: played in order
    std::vector<PlacementShift> shifts;  // Placements: how far each one is off
    std::vector<PartTry> tries;         // Shortcut: the parts, in order
};

struct RunOutcome {
    std::string error;     // the run could not be played as planned
    bool refused = false;  // a drop or flip of the placements was refused
    /// Shortcut: the start button did not take the press (a placed part's grab area over it): the
    /// attempt says nothing about the level. `error` says what happened.
    bool unstarted = false;
    bool completed = false;
    double clearSeconds = 0;  // from the start press to the completion
    int coins = 0;            // at the clear
    double closest = -1;      // a target's nearest approach to a goal; -1 when there is no target
    double gameSeconds = 0;
    double wallSeconds = 0;
    std::vector<level::SolutionPlacement> placed;  // Shortcut: what the game took, by template name

    /// As one line of JSON, to come back from a worker process; and back.
    std::string toJson() const;
    static RunOutcome fromJson(const std::string& text);
};

RunOutcome runLevel(const std::filesystem::path& data, const std::string& level, const RunPlan& plan);

/// A shelf slot's part, as the checker's random placements need it.
struct ShelfSlot {
    std::string part;
    bool hFlipOption = false, vFlipOption = false;
    bool turns = false;
};

/// What the checker reads from a level before it plans its runs.
struct LevelSurvey {
    std::string error;  // the level cannot be loaded or opened
    bool hasSolution = false;
    bool hasAds = false;  // the "AdsScripts" controller the skip button's video needs
    std::string idea;
    std::vector<level::SolutionEntry> solutions, wrong, shortcuts;
    std::vector<ShelfSlot> shelf;
    vel::Bounds2D view;  // what the camera shows on the checker's screen
    /// Coins that every clear takes because they sit on a goal, one sentence each.
    std::vector<std::string> coinsOnGoal;
};

LevelSurvey surveyLevel(const std::filesystem::path& data, const std::string& level);

}  // namespace app
