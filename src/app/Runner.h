#pragma once
// The headless runner: plays checked script commands against an engine, frame by frame at 1/60 s,
// checks expectations and writes what it saw as JSON (docs/automation.md).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Script.h"
#include "platform/Math.h"

namespace vel {
class Engine;
class GameObject;
}  // namespace vel

namespace app {

/// How a run ended, with the process exit status as its value.
enum class RunStatus : int { Passed = 0, Failed = 1, BadInput = 2 };

struct RunResult {
    RunStatus status = RunStatus::Passed;
    int line = 0;         // the script line at fault, 0 when none
    std::string source;   // that line as written
    std::string message;  // a failure: what was seen; bad input: what is wrong
    bool ok() const { return status == RunStatus::Passed; }
};

class Runner {
public:
    /// Pointer actions press, move and release with this finger; `touches N` adds the others.
    static constexpr int kTouchId = 0;
    /// Frames a `drag` spends moving between its press and its release.
    static constexpr int kDragFrames = 10;

    explicit Runner(vel::Engine& engine);

    /// Runs the commands in order and stops at the first failed expectation or bad command.
    RunResult run(const std::vector<Command>& script);
    /// Runs one command; `run` is this in a loop.
    RunResult execute(const Command& c);

    /// Frames of exactly 1/60 s; `seconds` is rounded to whole frames.
    void runFrames(int frames);
    void runSeconds(double seconds);
    /// Called after every frame the runner runs (a window shows the frame and keeps pace there). Once
    /// it returns false the runner runs no more frames: stopped() tells.
    void setFrameHook(std::function<bool()> hook) { frameHook_ = std::move(hook); }
    bool stopped() const { return stopped_; }

    /// Everything a dump holds, as JSON text (format in docs/automation.md).
    std::string dumpJson() const;
    /// Writes dumpJson() to `file`; false with a message when it cannot.
    bool writeDump(const std::filesystem::path& file, std::string* error) const;

    int expectationsHeld() const { return held_; }

private:
    RunResult expect(const Command& c);
    RunResult expectOverlay(const Command& c) const;
    RunResult pointer(const Command& c);
    RunResult click(const Command& c);
    std::optional<vel::Vec2> windowPoint(vel::Vec2 world) const;

    vel::Engine& engine_;
    size_t logMark_ = 0;
    size_t eventMark_ = 0;
    size_t soundMark_ = 0;
    int held_ = 0;
    bool pressed_ = false;
    vel::Vec2 pointerPx_;  // where the runner's finger is, window pixels
    std::function<bool()> frameHook_;
    bool stopped_ = false;
};

/// The first object named `name`, inactive ones included, searching every root depth first; for a
/// name with '/' that no object carries, the end of that child path ("Frame Alert/Side Top") from
/// the first object with the path's first name that has it.
vel::GameObject* findAnyObject(const vel::Engine& engine, const std::string& name);

}  // namespace app
