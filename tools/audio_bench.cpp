// What the audio costs at start-up: reading and synthesizing every effect recipe, and reading
// every note file, as ClipLibrary::load does once when the game starts.
#include <benchmark/benchmark.h>

#include "platform/audio/ClipLibrary.h"
#include "platform/audio/SoundRecipe.h"
#include "platform/audio/Synth.h"

namespace {

void BM_ClipLibraryLoad(benchmark::State& state) {
    for (auto _ : state) {
        vel::ClipLibrary clips;
        clips.load(VELLINOR_SOURCE_DATA_DIR);
        benchmark::DoNotOptimize(clips);
    }
}
BENCHMARK(BM_ClipLibraryLoad)->Unit(benchmark::kMillisecond);

void BM_SynthesizeAirshipLoop(benchmark::State& state) {
    vel::SoundRecipe r = vel::loadSoundRecipe(
        std::string(VELLINOR_SOURCE_DATA_DIR) + "/sounds/airship-engine.json", "sounds/airship-engine.json");
    for (auto _ : state) benchmark::DoNotOptimize(vel::Synth::render(r));
}
BENCHMARK(BM_SynthesizeAirshipLoop)->Unit(benchmark::kMillisecond);

}  // namespace
