#pragma once
// How a level is won: the scene object "Solution" carries one or more solutions, each a list of
// placements of shelf parts. Set-up deactivates the object; the level checker and the runner's
// `solve` read it and play it through the pointer, as a player would (docs/data-format.md).
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace level {

/// One shelf part put into the level: which one, where its centre goes, and how it is flipped.
struct SolutionPlacement {
    std::string part;  // the shelf part's template name ("Plank"); empty when `slot` says which
    int slot = -1;     // the shelf slot, 0 to 9; -1 when `part` says which
    vel::Vec2 at;      // world point for the part's centre
    bool flipH = false;  // mirrored left-right at the end (one press of its flip button)
    bool flipV = false;  // mirrored upside down at the end

    /// How a report names it: "Plank" or "slot 2".
    std::string label() const;
};

/// One way to win the level.
struct SolutionEntry {
    std::string note;  // what the player does, in a few words, for designers
    std::vector<SolutionPlacement> placements;
    int coins = -1;           // coins this solution takes, checked when 0 to 3; -1: not checked
    float tolerance = 0.1f;   // each placement may be this far off in x or in y and still win
};

class LevelSolution final : public vel::Behaviour {
public:
    /// The level's one idea, in a few words, for the level-quality report ("Bridge a gap").
    std::string idea;
    std::vector<SolutionEntry> solutions;
    /// Placements that must not win (a part left out, a wrong flip): each keeps the puzzle honest.
    std::vector<SolutionEntry> wrong;
    /// Wins with fewer parts than every solution that the designer accepts, each with its reason in
    /// `note`; a win the checker's shortcut search finds within `tolerance` of one is not a fault.
    std::vector<SolutionEntry> shortcuts;

    static void describe(vel::Describe<LevelSolution>& d);
};

// Read by the data loader for the list fields above (found by argument-dependent lookup).
void readField(const vel::Json& j, SolutionPlacement& out, vel::LoadContext& ctx);
void readField(const vel::Json& j, SolutionEntry& out, vel::LoadContext& ctx);

}  // namespace level
