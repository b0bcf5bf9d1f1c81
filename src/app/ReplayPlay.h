#pragma once
// Playing a replay back: each action through the game's own pointer input at the physics step it
// was recorded, then a comparison of the run with the recorded one (docs/automation.md).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Replay.h"
#include "app/Runner.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"

namespace app {

/// How a replay went.
struct ReplayVerdict {
    std::string error;               // the replay could not be played on: why ("" when it could)
    std::vector<std::string> notes;  // what went otherwise than recorded on the way
    bool completed = false;
    bool cleared = false;
    int clear = 0;  // the run step of the completion
    int coins = 0;
    uint64_t hash = 0;
    std::vector<uint64_t> trace;

    /// The same clear at the same step with the same coins and poses as the recording.
    bool same(const Replay& recorded) const;
    /// The first run step at which the poses differ from the recording's (the clear's step when only
    /// the last hash differs), or -1 when nothing that both runs hashed differs.
    int firstDifference(const Replay& recorded) const;
};

/// Plays `replay` on the level the engine has loaded, right after its set-up, with a RunWatch in
/// the engine: the intro's Play, every action at its step, then the run up to its clear (or 30 s
/// after the last start without one). Frames go through `runner`, so a frame hook there shows them.
ReplayVerdict playReplay(vel::Engine& engine, Runner& runner, const Replay& replay);

/// What the verdict means, in a line or a few, for the player or a test log.
std::string describeVerdict(const Replay& replay, const ReplayVerdict& verdict);

/// A world of its own to play a replay in: an in-memory store and services (the player's progress,
/// scores and events are never touched), the replay's screen (or the one given), an engine with a
/// RunWatch, the title loaded and then the replay's level, as a player comes to it. Puts the
/// process-wide store and services back when it goes. Throws ReplayError when the level is not in
/// the data, vel::DataError on bad data.
class ReplayStage {
public:
    ReplayStage(const std::filesystem::path& dataDir, const Replay& replay, int screenWidth = 0, int screenHeight = 0);
    ~ReplayStage();
    ReplayStage(const ReplayStage&) = delete;
    ReplayStage& operator=(const ReplayStage&) = delete;

    vel::Engine& engine() { return *engine_; }
    Runner& runner() { return *runner_; }
    /// Why the replay does not fit the level (a slot holds another part than it moves), or "".
    const std::string& misfit() const { return fits_; }

private:
    void close();
    vel::PrefsStore store_;
    std::unique_ptr<vel::Engine> engine_;
    std::unique_ptr<Runner> runner_;
    std::string fits_;
};

/// Plays the replay headless on a stage of its own, as `--headless --replay` does.
ReplayVerdict replayHeadless(const std::filesystem::path& dataDir, const Replay& replay);

/// `vellinor --replay FILE [--headless] [--screenshot PNG] [--screen WxH]`: checks the file, plays it
/// in a world of its own (an in-memory store and services: the player's progress is never touched)
/// in the window or headless, and says whether it ended in the recorded clear. With --screenshot, a
/// picture of the screen once the clear screen has settled, and the window then closes. Returns 0
/// for the recorded clear, 1 for another outcome, 2 for a file that cannot be played.
int replayCommand(const Options& options, const std::filesystem::path& dataDir);

}  // namespace app
