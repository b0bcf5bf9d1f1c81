#pragma once
// What a level's run did, step by step: a hash of every body's pose every few physics steps from the
// first press of the start button, the step of the completion and the coins at the clear. Replays
// and the golden hashes compare these (docs/automation.md).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace app {

/// A hash of the world pose (x, y and angle, to the bit) of every active object with a rigid body,
/// in scene order: two runs hash the same only when every body stands exactly where it stood.
uint64_t poseHash(const vel::Engine& engine);
/// 16 hex digits.
std::string hashText(uint64_t hash);
/// The hash from hashText, or false when `text` is not 16 hex digits.
bool parseHash(const std::string& text, uint64_t& out);

/// Watches each level scene from its set-up. It makes sure the physics world is there first, so
/// that its step comes after the world's: the poses it hashes are those the step left.
class RunWatch final : public vel::Subsystem {
public:
    /// A pose hash is kept every this many physics steps of the run.
    static constexpr int kTraceEvery = 10;

    explicit RunWatch(vel::Engine& engine);

    void sceneLoaded() override;
    void physicsStep(float dt) override;
    void endOfFrame() override;

    /// A level scene ("Level Manager" with its LevelManager) is loaded.
    bool inLevel() const { return inLevel_; }
    /// Physics steps since the level's set-up, counted between steps (a press now comes before the
    /// step after this many).
    int stepsSinceSetUp() const;
    /// Frames since the level's set-up: the first frame after it is frame 1.
    int framesSinceSetUp() const;
    /// Whether the start button has been pressed since the set-up, and after how many steps.
    bool started() const { return started_; }
    int startStep() const { return startStep_; }

    /// Steps of the run: from the first start press on; step n is the n-th physics step after it.
    /// trace()[i] is the pose hash after run step kTraceEvery × (i + 1), up to the completion.
    const std::vector<uint64_t>& trace() const { return trace_; }
    bool completed() const { return completed_; }
    int completionStep() const { return completionStep_; }  // the run step that completed the level
    uint64_t completionHash() const { return completionHash_; }
    /// The clear followed the completion (its screen is up); the coins then.
    bool cleared() const { return cleared_; }
    int coinsAtClear() const { return coins_; }

private:
    vel::Engine& engine_;
    bool inLevel_ = false;
    uint64_t base_ = 0;
    uint64_t baseFrame_ = 0;
    bool started_ = false;
    int startStep_ = 0;
    std::vector<uint64_t> trace_;
    bool completed_ = false;
    int completionStep_ = 0;
    uint64_t completionHash_ = 0;
    bool cleared_ = false;
    int coins_ = 0;
};

}  // namespace app
