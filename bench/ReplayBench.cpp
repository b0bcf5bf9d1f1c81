// What recording a replay costs the game: the digest of a level's data, taken once at each level's
// set-up, and the pose hash, taken every 10 physics steps of a run (on level 8, the busiest).
#include <benchmark/benchmark.h>

#include "app/Replay.h"
#include "app/RunWatch.h"
#include "game/Registration.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"
#include "platform/Registry.h"

namespace {

void BM_LevelDataHash(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(app::levelDataHash(VELLINOR_SOURCE_DATA_DIR, "8"));
}
BENCHMARK(BM_LevelDataHash)->Unit(benchmark::kMicrosecond);

void BM_PoseHash(benchmark::State& state) {
    vel::registerEngineTypes(vel::registry());
    game::registerGameTypes(vel::registry());
    vel::PrefsStore store;
    vel::Prefs::use(&store);
    {
        vel::Engine engine({VELLINOR_SOURCE_DATA_DIR});
        game::startUp(engine);
        engine.loadSceneNow("8");
        engine.runFrames(2);
        for (auto _ : state) benchmark::DoNotOptimize(app::poseHash(engine));
    }
    vel::Prefs::use(nullptr);
}
BENCHMARK(BM_PoseHash)->Unit(benchmark::kMicrosecond);

}  // namespace
