#pragma once
// Records what the player does in a level, through the game's own pointer input, as a replay: each
// drag of a shelf part that placed it or sent it home, each press of a part's flip and back-to-shelf
// buttons and of the start button, at the physics step it came. At the clear the replay is complete,
// and the best clear of each level is kept in the player's folder (Replay.h).
#include <array>
#include <filesystem>

#include "app/Replay.h"
#include "platform/Engine.h"
#include "platform/Refs.h"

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
    struct Entry {
        ReplayAction action;
        bool pending = false;  // a drag released but not yet judged by its part
        bool dropped = false;  // a drag that changed nothing
    };
    struct Drag {
        bool active = false;
        bool released = false;
        int pressStep = 0;
        vel::Vec2 pressPx, lastPx;
        int screenWidth = 0, screenHeight = 0;
        bool usedBefore = false;
        vel::Vec2 restBefore;
        size_t entry = 0;  // its place among the actions, taken at the release
    };

    void push(ReplayAction action);
    void follow(int slot, Drag& drag, int step);
    void resolve(const parts::Part& part, Drag& drag);
    void finish();

    vel::Engine& engine_;
    RunWatch& watch_;
    std::filesystem::path folder_;
    bool recording_ = false;
    Replay draft_;
    std::vector<Entry> entries_;
    std::array<Drag, 10> drags_{};
    bool startedBefore_ = false;
    bool hasClear_ = false;
    Replay lastClear_;
};

}  // namespace app
