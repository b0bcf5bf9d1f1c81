// The same scene and inputs give the same poses, every run: a level-sized scene run twice in one
// process, with hand moves, switches and reports along the way, hashes the same after 500 steps.
#include <gtest/gtest.h>

#include <cstring>

#include "support/LevelScene.h"
#include "support/PhysicsKit.h"
#include "support/TestEngine.h"

using namespace vel;

namespace {

// Counts what a coin or checkpoint hears, so reports are part of the run.
class Tally final : public Behaviour {
public:
    int* count = nullptr;
    void onTriggerEnter(Collider2D&) override { ++*count; }
    void onTriggerExit(Collider2D&) override { ++*count; }
    void onCollisionEnter(const Collision2D&) override { ++*count; }
};

struct LevelRun {
    uint64_t hash = 1469598103934665603ull;
    int reports = 0;
    float fastestUp = 0;  // the fans really blew
};

void mix(uint64_t& h, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        h ^= (bits >> (8 * i)) & 0xff;
        h *= 1099511628211ull;
    }
}

LevelRun runLevel() {
    LevelRun run;
    auto engine = test::makeEngine();
    std::vector<test::SceneItem> recipe = test::levelRecipe();
    std::vector<GameObject*> objs = test::buildInEngine(*engine, recipe);
    for (GameObject* o : objs) o->addComponent<Tally>().count = &run.reports;
    for (int step = 0; step < 500; ++step) {
        // The inputs of a run: a fan switched off and on, a crate picked up and put down elsewhere,
        // a coin made solid, a part made dynamic.
        if (step == 120) objs[recipe.size() - 1]->setActive(false);
        if (step == 260) objs[recipe.size() - 1]->setActive(true);
        if (step == 150) objs[20]->transform().setPosition({2, 4, 0});
        if (step == 200) objs[70]->getComponent<Collider2D>()->setTrigger(false);
        if (step == 300) objs[5]->getComponent<Rigidbody2D>()->setKinematic(false);
        test::steps(*engine, 1);
        for (GameObject* o : objs)
            if (auto* rb = o->getComponent<Rigidbody2D>())
                run.fastestUp = std::max(run.fastestUp, rb->velocity().y);
    }
    for (GameObject* o : objs) {
        Vec3 p = o->transform().position();
        mix(run.hash, p.x);
        mix(run.hash, p.y);
        mix(run.hash, o->transform().eulerZ());
    }
    for (b2Body* b = engine->system<PhysicsWorld>().box2d().GetBodyList(); b; b = b->GetNext()) {
        mix(run.hash, b->GetPosition().x);
        mix(run.hash, b->GetPosition().y);
        mix(run.hash, b->GetAngle());
        mix(run.hash, b->GetLinearVelocity().x);
        mix(run.hash, b->GetLinearVelocity().y);
    }
    return run;
}

TEST(PhysicsDeterminismTest, ALevelSizedSceneHashesTheSameEveryRun) {
    LevelRun first = runLevel();
    LevelRun second = runLevel();
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.reports, second.reports);
    // The run was worth hashing: things touched, reported and flew.
    EXPECT_GT(first.reports, 100);
    EXPECT_GT(first.fastestUp, 5.0f);
}

}  // namespace
