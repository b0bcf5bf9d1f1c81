#pragma once
// A shipped level's running machine, timed: its first solution placed and started as the level
// checker plays it, then some frames of the run. Shared by the level benchmarks and the
// performance test, so both measure the same thing.
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/LevelRun.h"
#include "app/Runner.h"
#include "app/SolutionPlay.h"
#include "game/Registration.h"
#include "level/LevelSolution.h"
#include "platform/Engine.h"
#include "platform/Registry.h"
#include "platform/physics/PhysicsWorld.h"

namespace test {

struct LevelTiming {
    std::string error;                   // the level could not be played; nothing was timed
    vel::PhysicsWorld::StepCost physics;  // the run's physics steps: ours and Box2D's inside them
    double playSeconds = 0;              // the frames as a player sees them, 60 a second
    double cpuSeconds = 0;               // this thread's CPU time for those frames
    /// Seconds of play simulated per second of CPU.
    double realTimes() const { return cpuSeconds > 0 ? playSeconds / cpuSeconds : 0; }
};

inline double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/// The levels of a data folder: its scenes named by a number, in order.
inline std::vector<std::string> levelNames(const std::filesystem::path& data) {
    std::vector<int> numbers;
    for (const auto& e : std::filesystem::directory_iterator(data / "scenes")) {
        const std::string stem = e.path().stem().string();
        if (!stem.empty() && stem.size() <= 3 && stem.find_first_not_of("0123456789") == std::string::npos)
            numbers.push_back(std::stoi(stem));
    }
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> out;
    for (int n : numbers) out.push_back(std::to_string(n));
    return out;
}

/// Plays `level`'s first solution, presses start, then times `frames` frames of the run.
inline LevelTiming timeLevelRun(const std::filesystem::path& data, const std::string& level, int frames) {
    vel::registerEngineTypes(vel::registry());
    game::registerGameTypes(vel::registry());
    LevelTiming t;
    app::LevelWorld world(data, level);
    const vel::GameObject* o = app::findAnyObject(world.engine(), "Solution");
    const auto* solution = o ? o->getComponent<level::LevelSolution>() : nullptr;
    if (!solution || solution->solutions.empty()) {
        t.error = "level " + level + " has no solution";
        return t;
    }
    if (!world.introError().empty()) {
        t.error = "level " + level + ": " + world.introError();
        return t;
    }
    app::RunResult r = app::playPlacements(world.engine(), world.runner(), solution->solutions.front());
    if (!r.ok()) {
        t.error = "level " + level + ": " + r.message;
        return t;
    }
    vel::PhysicsWorld& physics = world.engine().system<vel::PhysicsWorld>();
    physics.measureSteps(&t.physics);
    const double begun = threadCpuSeconds();
    world.runner().runFrames(frames);
    t.cpuSeconds = threadCpuSeconds() - begun;
    physics.measureSteps(nullptr);
    t.playSeconds = frames / 60.0;
    return t;
}

}  // namespace test
