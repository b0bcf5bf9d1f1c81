/*
 * Checks that a machine stopped and started again repeats its first run exactly. A solution is
 * played to the clear in one World, which is then torn down, and the same placements are played in
 * a second World where the runs before the last are stopped a few steps short of the completion.
 * StepHashes collects the pose hashes of each run, firstRerunDifference compares two such traces,
 * and checkReruns turns the outcome into report lines and an exit code. The two worlds must not
 * overlap, because LevelManager's flags are shared by the whole process.
 */
#include "app/Rerun.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

#include "app/AppFrame.h"
#include "app/Golden.h"
#include "app/LevelRun.h"
#include "app/Replay.h"
#include "app/ReplayRecorder.h"
#include "app/Runner.h"
#include "app/RunWatch.h"
#include "app/SolutionPlay.h"
#include "core/LevelManager.h"
#include "game/Registration.h"
#include "level/LevelSolution.h"
#include "platform/DataError.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/Services.h"

namespace app {

namespace fs = std::filesystem;
using core::LevelManager;

namespace {

// A player's pause between the stop and reaching for the start button again (pressStart adds the
// hand's way to the button).
constexpr int kStoppedFrames = 30;
// Each stop comes this many steps before the first run's completion: late, when the machine has
// done nearly all it does, and early enough that no stop lands on the completion itself.
constexpr int kStopBeforeCompletion = 5;

// The pose hash after every physics step of each run, as the run watch counts a run's steps: the
// step after the start press is run step 1.
class StepHashes final : public vel::Subsystem {
public:
    // Asking for the run watch also brings in the physics world ahead of this subsystem, so the
    // hashes are taken from the poses the step left.
    explicit StepHashes(vel::Engine& engine) : engine_(engine) { engine.system<RunWatch>(); }

    void physicsStep(float) override {
        // A run is open while either flag is set. A stop clears levelStarted, the next step closes
        // the run, and a later start opens a new trace.
        const bool running = LevelManager::levelStarted || LevelManager::levelCompleted;
        if (running && !inRun_) {
            inRun_ = true;
            runs.push_back({});
            // last_ still holds the hash of the step before this one, when the machine stood, so
            // it has to be read before it is overwritten below. It is 0 if there was no such step.
            runs.back().rest = last_;
        }
        if (!running) inRun_ = false;
        const uint64_t h = poseHash(engine_);
        last_ = h;
        if (!inRun_) return;
        RerunTrace& run = runs.back();
        if (run.completion) return;
        if (LevelManager::levelCompleted) {
            // The completing step is not stored in steps: with 211 hashes there, the completion is
            // step 212 and its hash goes to completionHash. Later steps of the run are ignored.
            run.completion = static_cast<int>(run.steps.size()) + 1;
            run.completionHash = h;
            return;
        }
        run.steps.push_back(h);
    }

    std::vector<RerunTrace> runs;

private:
    vel::Engine& engine_;
    bool inRun_ = false;
    uint64_t last_ = 0;
};

// A level loaded as the golden hashes' recording loads it: fresh process-wide state, the recorder
// and the run watch, the intro closed and a moment's wait.
class World {
public:
    // The recorder and the step hashes are made before the scene is loaded, so that they are in
    // place from the level's set-up on.
    World(const fs::path& data, const std::string& level) {
        engine_ = std::make_unique<vel::Engine>(vel::EngineConfig{data});
        engine_->system<AppFrame>();
        engine_->system<ReplayRecorder>();
        hashes_ = &engine_->system<StepHashes>();
        game::startUp(*engine_);
        engine_->loadSceneNow(level);
        runner_ = std::make_unique<Runner>(*engine_);
    }
    // The runner refers to the engine and goes first. Both are gone before sandbox_, which as the
    // first member is destroyed last.
    ~World() {
        runner_.reset();
        engine_.reset();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The intro's Play, the wait, the placements and the start press; "" or what went wrong.
    std::string play(const level::SolutionEntry& solution) {
        Command c;
        c.op = Op::Click;
        c.name = "IntroPlay";
        RunResult r = runner_->execute(c);
        if (!r.ok()) return "the intro's Play: " + r.message;
        runner_->runFrames(18);
        r = playPlacements(*engine_, *runner_, solution);
        return r.ok() ? "" : r.message;
    }

    // Runs until the current run has had `steps` steps (0: until its completion and clear), at
    // most the checker's time; false when the time ran out first.
    bool runTo(int steps) {
        const int frames = static_cast<int>(std::lround(kCheckSeconds / static_cast<double>(vel::Engine::kHeadlessFrame)));
        for (int f = 0; f < frames; ++f) {
            const RerunTrace& run = hashes_->runs.back();
            // The count is looked at between frames, so it can already be past `steps` when a
            // frame held more than one physics step.
            if (steps > 0 && static_cast<int>(run.steps.size()) >= steps) return true;
            // The clear screen comes up some time after the completion, so waiting for the
            // completion alone would return too early.
            if (steps == 0 && run.completion && engine_->find("Level Clear(Clone)")) return true;
            runner_->runFrames(1);
        }
        return false;
    }

    // A press of the start button while the machine runs: its stop. "" or what went wrong.
    std::string stop() {
        vel::GameObject* start = engine_->find("CPanel Start");
        if (!start) return "the level shows no start button (\"CPanel Start\")";
        Command c;
        c.op = Op::Press;
        // Op::Press takes a world point and aims it through the camera itself, so the button's
        // world position is what it needs.
        const vel::Vec2 at = start->transform().position().xy();
        c.x = at.x;
        c.y = at.y;
        RunResult r = runner_->execute(c);
        if (!r.ok()) return r.message;
        // Asked while the pointer is still down, to learn what the press landed on.
        vel::GameObject* got = engine_->system<vel::PointerInput>().pressedObject();
        const bool took = got == start;
        // The release is carried out even when the press missed, so that the pointer is not left
        // pressed.
        c.op = Op::Release;
        r = runner_->execute(c);
        if (!r.ok()) return r.message;
        if (!took) return "the press on the stop button landed on \"" + std::string(got ? got->name : "nothing") + "\"";
        if (LevelManager::levelStarted) return "the stop button did not stop the machine";
        // Physics steps in these frames run with the machine standing; they close the run in
        // StepHashes and supply the resting pose of the next one.
        runner_->runFrames(kStoppedFrames);
        return "";
    }

    std::string start() {
        RunResult r = pressStart(*engine_, *runner_);
        return r.ok() ? "" : r.message;
    }

    const std::vector<RerunTrace>& runs() const { return hashes_->runs; }

private:
    Sandbox sandbox_;  // first made, last gone
    std::unique_ptr<vel::Engine> engine_;
    std::unique_ptr<Runner> runner_;
    StepHashes* hashes_ = nullptr;
};

std::string clearText(const RerunTrace& t) {
    return t.completion ? "completes at step " + std::to_string(t.completion) : "does not complete";
}

}  // namespace

RerunResult playReruns(const fs::path& dataDir, const std::string& level, const level::SolutionEntry& solution, int runs) {
    RerunResult out;
    // With a single run there would be no stop and nothing to compare.
    runs = std::max(runs, 2);
    try {
        {
            World lone(dataDir, level);
            out.error = lone.play(solution);
            if (!out.error.empty()) return out;
            if (!lone.runTo(0) || lone.runs().empty() || !lone.runs().back().completion) {
                out.error = "the first run does not clear within " + std::to_string(static_cast<int>(kCheckSeconds)) + " s";
                return out;
            }
            // Copied out, because lone and its hashes end with this block.
            out.first = lone.runs().front();
        }
        // A completion at step 212 gives a stop after step 207; one at step 3 would give -2 and is
        // raised to 1.
        out.stopAt = std::max(1, out.first.completion - kStopBeforeCompletion);
        World world(dataDir, level);
        out.error = world.play(solution);
        for (int k = 0; k < runs && out.error.empty(); ++k) {
            // play() has already pressed start for the first run, so only later ones need it here.
            if (k > 0) out.error = world.start();
            if (!out.error.empty()) break;
            const bool last = k == runs - 1;
            if (!world.runTo(last ? 0 : out.stopAt)) {
                if (!last) out.error = "run " + std::to_string(k + 1) + " ran out of time before its stop";
                break;  // the last run: its trace says how it ended
            }
            // A rerun that completes earlier than the lone run did leaves nothing to stop.
            if (!last && world.runs().back().completion) {
                out.error = "run " + std::to_string(k + 1) + " completed before its stop";
                break;
            }
            if (!last) out.error = world.stop();
        }
        // The breaks above lead here too, so the runs made before an error still reach the report.
        // A data error skips this and leaves runs empty.
        out.runs = world.runs();
    } catch (const vel::DataError& e) {
        out.error = std::string("data error: ") + e.what();
    }
    return out;
}

int firstRerunDifference(const RerunTrace& run, const RerunTrace& first, int steps) {
    const size_t limit = steps > 0 ? static_cast<size_t>(steps) : std::max(run.steps.size(), first.steps.size());
    for (size_t i = 0; i < limit; ++i) {
        const bool hasA = i < run.steps.size(), hasB = i < first.steps.size();
        // One trace ending early is a difference at its first absent step: with a limit of 207,
        // traces of 150 and 207 steps differ at 151. Two that both end at 150 count as the same.
        if (!hasA || !hasB) return hasA == hasB ? 0 : static_cast<int>(i + 1);
        if (run.steps[i] != first.steps[i]) return static_cast<int>(i + 1);
    }
    if (steps > 0) return 0;
    // Reached when the step hashes agree. The result is the earlier completion step, or the only
    // one there is: 212 against 0 gives 212. The same step with another hash gives that step, and
    // the lower bound of 1 keeps a difference from reading as 0.
    if (run.completion != first.completion || run.completionHash != first.completionHash)
        return std::max(1, std::min(run.completion ? run.completion : first.completion,
                                    first.completion ? first.completion : run.completion));
    return 0;
}

int checkReruns(const fs::path& dataDir, const std::vector<std::string>& names, std::ostream& out) {
    bool bad = false;
    const std::vector<std::string> levels = goldenLevels(dataDir, names, out, bad);
    if (bad) return 2;
    int failed = 0, solutionsChecked = 0;
    for (const std::string& level : levels) {
        std::vector<level::SolutionEntry> solutions;
        try {
            solutions = levelSolutions(dataDir, level);
        } catch (const vel::DataError& e) {
            out << "level " << level << ": FAIL  data error: " << e.what() << "\n";
            // A level whose solutions cannot be read counts as one failure, and the remaining
            // levels are still checked.
            ++failed;
            continue;
        }
        if (solutions.empty()) {
            out << "level " << level << ": no solutions\n";
            continue;
        }
        for (size_t i = 0; i < solutions.size(); ++i) {
            ++solutionsChecked;
            const RerunResult r = playReruns(dataDir, level, solutions[i]);
            std::string line = "level " + level + " solution " + std::to_string(i + 1) + ": ";
            std::vector<std::string> problems;
            if (!r.error.empty()) problems.push_back(r.error);
            for (size_t k = 0; k < r.runs.size(); ++k) {
                const RerunTrace& run = r.runs[k];
                // After an error the final trace belongs to a run that was cut short, so it is
                // compared only up to the stop and not to its end.
                const bool last = k + 1 == r.runs.size() && r.error.empty();
                const int at = firstRerunDifference(run, r.first, last ? 0 : r.stopAt);
                std::string what = "run " + std::to_string(k + 1);
                if (run.rest != r.runs.front().rest) what += " (its parts at rest stand elsewhere than before run 1)";
                // A differing step is reported together with any note on the resting poses; a
                // different rest is a problem even when the steps agree.
                if (at > 0)
                    problems.push_back(what + " differs from step " + std::to_string(at) +
                                       (last ? ", " + clearText(run) + " (run 1 " + clearText(r.first) + ")" : ""));
                else if (run.rest != r.runs.front().rest)
                    problems.push_back(what);
            }
            if (problems.empty()) {
                out << line << "PASS  " << r.runs.size() << " runs, stopped after step " << r.stopAt
                    << ", the same to the bit (" << clearText(r.first) << ")\n";
            } else {
                ++failed;
                out << line << "FAIL  stopped after step " << r.stopAt << "\n";
                for (const std::string& p : problems) out << "    " << p << "\n";
            }
            // Lets each finished solution show while the next one is still being played.
            out.flush();
        }
    }
    out << "vellinor: " << solutionsChecked << " solution" << (solutionsChecked == 1 ? "" : "s") << " of " << levels.size()
        << " level" << (levels.size() == 1 ? "" : "s") << " started again after a stop, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace app
