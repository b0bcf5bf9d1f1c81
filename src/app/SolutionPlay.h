#pragma once
// A level's parts placed as a player places them: a press on the shelf part, a drag through the
// game's own pointer input, a short rest, the release, then presses of the flip button. The runner's
// `solve` and every run of the level checker go through here (docs/automation.md).
#include <string>
#include <vector>

#include "app/Runner.h"
#include "platform/Math.h"

namespace vel {
class Engine;
}
namespace core {
class LevelManager;
}
namespace level {
struct SolutionEntry;
}
namespace parts {
class Part;
}

namespace app {

/// How far one placement lands off its written point, and how much it is turned: a player's hand is
/// never exact. The turn applies only to parts that turn (`turns`).
struct PlacementShift {
    vel::Vec2 offset;
    float angle = 0;  // degrees, added to the part's angle while it is held
};

/// What became of one part: placed where asked, refused by the game (the drop or the flip), out of
/// the finger's reach (the press landed on something in front of it), or not playable at all (a
/// flip the part cannot make...).
// FlipMissed: the press on the part's flip button was taken by something else there (another
// part's button, the panel): no finger can flip the part at that spot.
enum class PlaceStatus { Placed, DropRefused, FlipUndone, FlipMissed, PressMissed, Failed };

struct PlaceResult {
    PlaceStatus status = PlaceStatus::Placed;
    std::string message;
    bool ok() const { return status == PlaceStatus::Placed; }
};

/// The shelf part set-up made for `slot`, or nullptr.
parts::Part* shelfPart(const vel::Engine& engine, const core::LevelManager& lm, int slot);
/// The template name of a shelf slot; "" for an empty slot.
std::string slotTemplate(const core::LevelManager& lm, int slot);
/// Parts whose angle a player's placement can be off by: those that flip (a mirrored part shows its
/// angle) and those that turn by themselves.
bool turns(const parts::Part& part);

/// Takes the shelf part of `slot` to `at`, turned by `angle` degrees when it turns, and flips it as
/// asked. Needs the level at rest with no screen over it.
PlaceResult placePart(vel::Engine& engine, Runner& runner, int slot, vel::Vec2 at, float angle, bool flipH, bool flipV);

/// Plays solution `index` (0-based) of the level and presses start. Fails, naming the placement,
/// when a press lands on something else, a drop or a flip is refused (then `*refused` is set, when
/// given), or the machine does not start. `shifts[k]` moves placement k.
RunResult playSolution(vel::Engine& engine, Runner& runner, int index, const std::vector<PlacementShift>& shifts = {},
                       bool* refused = nullptr);
/// The same for a list of placements given directly (a copy of the level's data, one of its
/// "wrong" entries, a shortcut).
RunResult playPlacements(vel::Engine& engine, Runner& runner, const level::SolutionEntry& solution,
                         const std::vector<PlacementShift>& shifts = {}, bool* refused = nullptr);
/// After the last placement: a hand's way to the start button, and the press.
RunResult pressStart(vel::Engine& engine, Runner& runner);

/// "-1.45 1.38", for messages.
std::string formatPoint(vel::Vec2 p);
std::string formatNumber(double v);

}  // namespace app
