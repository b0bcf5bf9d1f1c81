// Cost of the frame loop itself: 1,000 objects, each with a behaviour using every per-frame and
// per-step hook. Reported per object per frame.
#include <benchmark/benchmark.h>

#include "platform/Engine.h"
#include "platform/Registry.h"

namespace {

class Busy final : public vel::Behaviour {
public:
    static void describe(vel::Describe<Busy>& d) { d.operation("Tick", &Busy::Tick); }
    void start() override { value = 1; }
    void fixedUpdate() override { value += transform().position().x * 0.5f; }
    void update() override {
        vel::Vec3 p = transform().localPosition();
        p.x += 0.001f;
        transform().setLocalPosition(p);
    }
    void Tick() { value = 0; }
    float value = 0;
};

void BM_EngineFrame_1000Objects(benchmark::State& state) {
    vel::registry().add<Busy>("Busy");
    vel::Engine engine({});
    const int n = 1000;
    for (int i = 0; i < n; ++i) {
        vel::GameObject& o = engine.createObject("Busy " + std::to_string(i));
        o.addComponent<Busy>();
    }
    engine.runFrames(3);  // past the start hooks
    for (auto _ : state) {
        // 0.02 s frames: every frame runs one physics step, so every hook runs once per object.
        engine.frame(vel::TimeState::kFixedStep);
    }
    state.counters["ns_per_object_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineFrame_1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
