// The trigger tracker looks only at what changed when that asks the broad phase less: it must find
// exactly the pairs every trigger's own look finds, report for report, in the same order — on a
// level-sized scene with hand moves, switches and a trigger made solid, and on every shipped level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LevelRun.h"
#include "app/Runner.h"
#include "app/SolutionPlay.h"
#include "core/LevelManager.h"
#include "level/LevelSolution.h"
#include "platform/Log.h"
#include "support/LevelScene.h"
#include "support/LevelTiming.h"
#include "support/PhysicsKit.h"
#include "support/TestEngine.h"

using namespace vel;

namespace {

using Tracking = PhysicsWorld::TriggerTracking;

// Writes down every report its object hears: who, what, with whom, at which step.
class Witness final : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void onTriggerEnter(Collider2D& o) override { note("enter", o.gameObject()); }
    void onTriggerExit(Collider2D& o) override { note("exit", o.gameObject()); }
    void onCollisionEnter(const Collision2D& c) override { note("hit", *c.gameObject); }

private:
    void note(const char* what, const GameObject& other) {
        log->push_back(std::to_string(engine().system<PhysicsWorld>().stepCount()) + " " + gameObject().name + " " +
                       what + " " + other.name);
    }
};

std::vector<std::string> madeUpRun(Tracking tracking) {
    std::vector<std::string> log;
    auto engine = test::makeEngine();
    engine->system<PhysicsWorld>().setTriggerTracking(tracking);
    std::vector<test::SceneItem> recipe = test::levelRecipe();
    std::vector<GameObject*> objs = test::buildInEngine(*engine, recipe);
    for (size_t i = 0; i < objs.size(); ++i) {
        objs[i]->name = "item " + std::to_string(i);
        objs[i]->addComponent<Witness>().log = &log;
    }
    for (int step = 0; step < 500; ++step) {
        if (step == 120) objs[recipe.size() - 1]->setActive(false);
        if (step == 260) objs[recipe.size() - 1]->setActive(true);
        if (step == 150) objs[20]->transform().setPosition({2, 4, 0});
        if (step == 200) objs[70]->getComponent<Collider2D>()->setTrigger(false);
        if (step == 230) objs[70]->getComponent<Collider2D>()->setTrigger(true);
        if (step == 300) objs[5]->getComponent<Rigidbody2D>()->setKinematic(false);
        if (step == 350) objs[40]->getComponent<Collider2D>()->setEnabled(false);
        if (step == 380) objs[40]->getComponent<Collider2D>()->setEnabled(true);
        test::steps(*engine, 1);
    }
    return log;
}

TEST(TriggerTrackingTest, LookingOnlyAtChangesFindsWhatEveryTriggersLookFinds) {
    std::vector<std::string> every = madeUpRun(Tracking::EveryTrigger);
    EXPECT_GT(every.size(), 100u);
    EXPECT_EQ(madeUpRun(Tracking::ChangesOnly), every);
    EXPECT_EQ(madeUpRun(Tracking::Auto), every);
}

// A shipped level's solution run to the clear: the log, every object's pose and the coins.
std::string levelRun(const std::string& level, Tracking tracking) {
    test::registerAll();
    app::LevelWorld world(test::gameDataDir(), level);
    world.engine().system<PhysicsWorld>().setTriggerTracking(tracking);
    const GameObject* o = app::findAnyObject(world.engine(), "Solution");
    const auto& solution = o->getComponent<level::LevelSolution>()->solutions.front();
    EXPECT_TRUE(app::playPlacements(world.engine(), world.runner(), solution).ok()) << level;
    world.runner().runFrames(600);
    EXPECT_TRUE(core::LevelManager::levelCompleted) << "level " << level << " is cleared";
    std::string seen;
    for (const LogLine& l : Log::lines()) seen += l.text + "\n";
    for (GameObject* r : world.engine().roots()) {
        Vec3 p = r->transform().position();
        seen += r->name + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    }
    return seen;
}

TEST(TriggerTrackingTest, EveryLevelPlaysTheSameWhicheverWayTriggersAreTracked) {
    for (const std::string& level : test::levelNames(test::gameDataDir())) {
        std::string every = levelRun(level, Tracking::EveryTrigger);
        EXPECT_EQ(levelRun(level, Tracking::ChangesOnly), every) << "level " << level;
    }
}

}  // namespace
