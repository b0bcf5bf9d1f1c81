// The shipped levels as they run, each in a world of its own as the level checker plays it
// (tests/support/LevelTiming.h): the first solution placed and started, then 10 s of the run.
//   BM_LevelPhysics/N     "ratio": our physics step ÷ Box2D's work inside it (its step and the hand
//                         moves handed to it), in the very same steps (goal: at most 1.3);
//                         "ratio_to_step": against Box2D's step alone; "step", "box2d_step":
//                         microseconds a step.
//   BM_LevelSimulation/N  "x_real_time": seconds of play (60 frames a second) per second of CPU,
//                         everything the game does in a headless frame (goal: at least 1000).
//   BM_CheckAllLevels     the whole level check of every level in its fast form (--check-levels
//                         --jobs 1), one job; "levels" is how many there are, "per_52_levels" the
//                         time scaled to 52 (goal: 10 s).
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/LevelChecker.h"
#include "support/LevelTiming.h"

namespace {

constexpr int kRunFrames = 600;

const std::filesystem::path& dataDir() {
    static const std::filesystem::path d = VELLINOR_SOURCE_DATA_DIR;
    return d;
}

void BM_LevelPhysics(benchmark::State& state, const std::string& level) {
    vel::PhysicsWorld::StepCost cost;
    for (auto _ : state) {
        test::LevelTiming t = test::timeLevelRun(dataDir(), level, kRunFrames);
        if (!t.error.empty()) {
            state.SkipWithError(t.error.c_str());
            return;
        }
        state.SetIterationTime(t.physics.whole);
        cost.whole += t.physics.whole;
        cost.box2d += t.physics.box2d;
        cost.moves += t.physics.moves;
        cost.steps += t.physics.steps;
    }
    state.counters["ratio"] = cost.ratio();
    state.counters["ratio_to_step"] = cost.stepRatio();
    state.counters["step"] = cost.whole / static_cast<double>(cost.steps) * 1e6;
    state.counters["box2d_step"] = cost.box2d / static_cast<double>(cost.steps) * 1e6;
}

void BM_LevelSimulation(benchmark::State& state, const std::string& level) {
    double play = 0, cpu = 0;
    for (auto _ : state) {
        test::LevelTiming t = test::timeLevelRun(dataDir(), level, kRunFrames);
        if (!t.error.empty()) {
            state.SkipWithError(t.error.c_str());
            return;
        }
        state.SetIterationTime(t.cpuSeconds);
        play += t.playSeconds;
        cpu += t.cpuSeconds;
    }
    state.counters["x_real_time"] = cpu > 0 ? play / cpu : 0;
}

void BM_CheckAllLevels(benchmark::State& state) {
    vel::registerEngineTypes(vel::registry());
    game::registerGameTypes(vel::registry());
    const double levels = static_cast<double>(test::levelNames(dataDir()).size());
    for (auto _ : state) {
        std::ostringstream out;
        app::CheckOptions options;  // the fast form CTest runs, one job
        options.jobs = 1;
        if (app::checkLevels(dataDir(), options, out) != 0)
            state.SkipWithError(("the check failed:\n" + out.str()).c_str());
    }
    state.counters["levels"] = levels;
    state.counters["per_52_levels"] = benchmark::Counter(static_cast<double>(state.iterations()) * levels / 52.0,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const int registered = [] {
    for (const std::string& n : test::levelNames(dataDir())) {
        benchmark::RegisterBenchmark(("BM_LevelPhysics/" + n).c_str(), BM_LevelPhysics, n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LevelSimulation/" + n).c_str(), BM_LevelSimulation, n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_CheckAllLevels", BM_CheckAllLevels)->Unit(benchmark::kSecond)->Iterations(3);
    return 0;
}();

}  // namespace
