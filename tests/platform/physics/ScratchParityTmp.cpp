/*
 * Builds one recipe both in the engine and in bare Box2D, steps the two side by side by 0.02 and
 * prints how far apart they drift. It asserts nothing, so the printed lines have to be read.
 */
#include <gtest/gtest.h>
#include "support/LevelScene.h"
#include "support/TestEngine.h"
TEST(ScratchParityTmp, Compare) {
    auto recipe = test::levelRecipe();
    auto engine = test::makeEngine();
    auto objs = test::buildInEngine(*engine, recipe);
    auto& world = engine->system<vel::PhysicsWorld>();
    test::Box2DScene plain = test::buildInBox2D(recipe);
    std::vector<b2Body*> pb;
    for (b2Body* b = plain.world->GetBodyList(); b; b = b->GetNext()) pb.push_back(b);
    // Box2D puts a new body at the head of its list, so the walk above collects the newest first.
    std::reverse(pb.begin(), pb.end());  // creation order; [0] is the ground
    for (int step = 0; step <= 200; ++step) {
        // Reported before stepping, so step 0 compares the starting positions.
        if (step % 10 == 0) {
            double maxd = 0; int worst = -1;
            for (size_t i = 0; i < recipe.size(); ++i) {
                auto p = objs[i]->transform().position();
                // Recipe item i pairs with body i + 1, past the ground.
                b2Vec2 q = pb[i + 1]->GetPosition();
                double d = std::hypot(p.x - q.x, p.y - q.y);
                if (d > maxd) { maxd = d; worst = (int)i; }
            }
            int tc = 0; for (b2Contact* c = world.box2d().GetContactList(); c; c = c->GetNext()) tc += c->IsTouching();
            int pc = 0; for (b2Contact* c = plain.world->GetContactList(); c; c = c->GetNext()) pc += c->IsTouching() && !c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor();
            printf("step %d maxdiff %.6f (item %d) touching %d vs %d\n", step, maxd, worst, tc, pc);
        }
        plain.applyFans();
        plain.world->Step(0.02f, 8, 3);
        world.physicsStep(0.02f);
    }
}
