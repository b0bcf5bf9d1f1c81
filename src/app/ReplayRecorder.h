#pragma once
// Records what the player does in a level, through the game's own pointer input, as a replay: every
// press of the pointing finger with the frame it went down, where it stood in each frame it was held
// and the frame it came up, and what it was (a drag of a shelf part and where it left it, a press of
// a part's flip or back-to-shelf button, of the start button, of an interface button...). At the
// clear the replay is complete, and the best clear of each level is kept in the player's folder
// (Replay.h).
#include <filesystem>
#include <optional>

#include "app/Replay.h"
#include "platform/Engine.h"
#include "platform/Refs.h"
#include "platform/input/PointerInput.h"

namespace parts {
class Part;
}

namespace app {

class RunWatch;

class ReplayRecorder final : public vel::Subsystem {
public:
    /// Makes the pointer input and the run watch first, so it sees each frame's presses after they
    /// were handed out and the run as the watch measured it.
    explicit ReplayRecorder(vel::Engine& engine);

    /// Where the best clear of each level is kept; empty (the default): nowhere, only lastClear().
    void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }

    void sceneLoaded() override;
    void frameBegin() override;
    void pointerPhase() override;
    void endOfFrame() override;

    /// Whether a clear was recorded since the scene was loaded, and its replay.
    bool hasClear() const { return hasClear_; }
    const Replay& lastClear() const { return lastClear_; }

private:
    // The press going on, and a drag whose part has not yet judged its drop.
    struct Open {
        ReplayAction action;
        vel::ObjectRef part;
    };

    void begin(const vel::PointerInput::PressRecord& press, int frame);
    void hold(const vel::PointerInput& input);
    void release(vel::Vec2 px, int frame);
    /// Fills in where each released drag left its part once the part judged its drop (`now`: as
    /// things stand; `pressed`: only the drop of that part, which a new press on it just judged).
    void judge(bool now, const vel::GameObject* pressed = nullptr);
    void finish();

    vel::Engine& engine_;
    RunWatch& watch_;
    std::filesystem::path folder_;
    bool recording_ = false;
    uint64_t baseFrame_ = 0;
    Replay draft_;
    std::optional<Open> open_;                  // held now
    std::vector<std::pair<size_t, vel::ObjectRef>> drops_;  // drags released, their drops not judged yet
    bool startedBefore_ = false;
    bool hasClear_ = false;
    Replay lastClear_;
};

}  // namespace app
