// One physics step of a level-sized scene (60 bodies of mixed shapes, 20 trigger colliders, 2 force
// areas; tests/support/LevelScene.h) through the physics layer, and the same bodies stepped in
// plain Box2D (sensors for triggers, force areas pushing what their sensors touch), in the same
// run. The layer's goal: at most 1.3 times plain Box2D's step.
//
// Each iteration builds the scene afresh (untimed) and times its first kSteps steps, so both sides
// go through the same falling, piling and stirring. The two sides part ways chaotically once bodies
// touch (contacts are listed in another order when sensors make none), so iterations cycle through
// kVariants slightly different piles and the "touching" and "awake" counters show the load each
// side carried. "step" is the time of one step.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "../tests/support/LevelScene.h"

namespace {

constexpr int kSteps = 200;
constexpr int kVariants = 4;

// What a coin or checkpoint does with its reports, so delivery is part of the cost.
class Listener final : public vel::Behaviour {
public:
    int heard = 0;
    void onTriggerEnter(vel::Collider2D&) override { ++heard; }
    void onTriggerExit(vel::Collider2D&) override { ++heard; }
    void onCollisionEnter(const vel::Collision2D&) override { ++heard; }
};

// The work Box2D had, averaged over the timed steps, so both sides can be seen to carry the same
// load: touching contacts and awake bodies.
struct Load {
    double touching = 0, awake = 0;
    long samples = 0;
    void sample(b2World& w) {
        for (b2Contact* c = w.GetContactList(); c; c = c->GetNext())
            if (c->IsTouching() && !c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor())
                touching += 1;
        for (b2Body* b = w.GetBodyList(); b; b = b->GetNext())
            if (b->IsAwake() && b->GetType() == b2_dynamicBody) awake += 1;
        ++samples;
    }
};

void perStep(benchmark::State& state, const Load& load) {
    state.counters["step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSteps,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["touching"] = load.touching / std::max(1L, load.samples);
    state.counters["awake"] = load.awake / std::max(1L, load.samples);
}

void engineSteps(benchmark::State& state, bool handMoves) {
    Load load;
    int variant = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<test::SceneItem> recipe = test::levelRecipe(variant++ % kVariants);
        auto engine = std::make_unique<vel::Engine>(vel::EngineConfig{});
        std::vector<vel::GameObject*> objs = test::buildInEngine(*engine, recipe);
        std::vector<vel::GameObject*> sweepers;
        for (size_t i = 0; i < recipe.size(); ++i) {
            if (recipe[i].trigger) objs[i]->addComponent<Listener>();
            if (recipe[i].trigger && recipe[i].body == test::SceneItem::Kinematic)
                sweepers.push_back(objs[i]);
        }
        vel::PhysicsWorld& world = engine->system<vel::PhysicsWorld>();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            // As a drag does: parts moved by hand every step, so the layer re-syncs each time.
            if (handMoves)
                for (vel::GameObject* s : sweepers) {
                    vel::Vec3 p = s->transform().position();
                    s->transform().setPosition({p.x, p.y - 0.01f, p.z});
                }
            world.physicsStep(vel::TimeState::kFixedStep);
            if (i % 10 == 0) {
                state.PauseTiming();
                load.sample(world.box2d());
                state.ResumeTiming();
            }
        }
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    perStep(state, load);
}

void BM_PhysicsStep_Engine(benchmark::State& state) {
    engineSteps(state, false);
}
BENCHMARK(BM_PhysicsStep_Engine)->Unit(benchmark::kMillisecond);

void BM_PhysicsStep_EngineHandMoves(benchmark::State& state) {
    engineSteps(state, true);
}
BENCHMARK(BM_PhysicsStep_EngineHandMoves)->Unit(benchmark::kMillisecond);

void BM_PhysicsStep_Box2D(benchmark::State& state) {
    Load load;
    int variant = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<test::SceneItem> recipe = test::levelRecipe(variant++ % kVariants);
        test::Box2DScene scene = test::buildInBox2D(recipe);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            scene.applyFans();
            scene.world->Step(vel::TimeState::kFixedStep, vel::PhysicsWorld::kVelocityIterations,
                              vel::PhysicsWorld::kPositionIterations);
            if (i % 10 == 0) {
                state.PauseTiming();
                load.sample(*scene.world);
                state.ResumeTiming();
            }
        }
        state.PauseTiming();
        scene.world.reset();
        state.ResumeTiming();
    }
    perStep(state, load);
}
BENCHMARK(BM_PhysicsStep_Box2D)->Unit(benchmark::kMillisecond);

}  // namespace
