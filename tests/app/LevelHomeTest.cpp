// Every placed part of every shipped level can be dragged home to its cubby, as a player would:
// the level's first solution placed through the pointer, a run started and stopped, then each part
// pressed where it stands and dragged onto its shelf spot.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/LevelChecker.h"
#include "app/SolutionPlay.h"
#include "app/Runner.h"
#include "app/Script.h"
#include "core/LevelManager.h"
#include "game/Registration.h"
#include "parts/Part.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/input/Screen.h"
#include "platform/services/Services.h"
#include "support/TestEngine.h"

namespace app {
namespace {

using core::LevelManager;

// Walks the object and everything below it, parents before children, and adds to the list without
// clearing it, so one list can gather the parts of several roots. Parts still on the shelf are
// skipped because they are not used.
void collect(vel::GameObject& o, std::vector<parts::Part*>& out) {
    if (auto* p = o.getComponent<parts::Part>(); p && p->isControlled() && p->isUsed()) out.push_back(p);
    for (auto& c : o.children()) collect(*c, out);
}

class LevelHomeTest : public testing::TestWithParam<const char*> {
protected:
    // This runs on the shipped data folder itself, not on a copy, so the levels tested are the
    // ones players get.
    void SetUp() override {
        test::registerAll();
        vel::Prefs::use(&store);
        core::resetSharedState();
        vel::Log::clear();
        vel::Services::reset();
        vel::Screen::setSize(1280, 720);
        engine = std::make_unique<vel::Engine>(vel::EngineConfig{test::gameDataDir()});
        game::startUp(*engine);
        runner = std::make_unique<Runner>(*engine);
    }
    void TearDown() override {
        // The runner refers to the engine, and the engine may use the store, so they are released
        // in that order before the store is detached.
        runner.reset();
        engine.reset();
        vel::Services::reset();
        vel::Prefs::use(nullptr);
    }
    RunResult run(const std::string& line) {
        Command c;
        EXPECT_TRUE(parseLine(line, 1, c)) << line;
        return runner->execute(c);
    }
    static std::string at(vel::Vec2 p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

    vel::PrefsStore store;
    std::unique_ptr<vel::Engine> engine;
    std::unique_ptr<Runner> runner;
};

TEST_P(LevelHomeTest, EveryPlacedPartGoesHomeWhenDraggedOntoItsCubby) {
    engine->loadSceneNow(GetParam());
    ASSERT_TRUE(run("click IntroPlay").ok());
    runner->runFrames(18);
    // Index 0 is the first solution.
    RunResult r = playSolution(*engine, *runner, 0);
    ASSERT_TRUE(r.ok()) << r.message;
    runner->runFrames(3);
    ASSERT_TRUE(run("tap \"CPanel Start\"").ok());  // stop: every part back where it was placed
    runner->runFrames(3);
    ASSERT_FALSE(LevelManager::levelStarted);

    // Gathered before the first drag, because a part that has gone home no longer counts as used.
    std::vector<parts::Part*> placed;
    for (vel::GameObject* root : engine->roots()) collect(*root, placed);
    ASSERT_FALSE(placed.empty());
    for (parts::Part* p : placed) {
        const std::string name = p->gameObject().name;
        SCOPED_TRACE(name);
        // Pressed where it stands now, which after the stop has to be where it was placed.
        ASSERT_TRUE(run("press " + at(p->transform().position().xy())).ok());
        // The way is cut into ten equal steps, as a real drag would report it: step 5 is halfway
        // and step 10 exactly on the shelf spot. Both ends are asked for anew at each step.
        for (int i = 1; i <= 10; ++i) {
            vel::Vec2 from = p->restingPlace(), to = p->shelfSpot();
            ASSERT_TRUE(run("move " + at(from + (to - from) * (static_cast<float>(i) / 10))).ok());
        }
        runner->runFrames(6);  // a finger resting on the cubby
        EXPECT_EQ(p->collisionCount, 0) << "over its cubby it overlaps something";
        ASSERT_TRUE(run("release").ok());
        runner->runFrames(3);
        // Home means all of this at once: marked as shelved, no longer used, exactly on its spot
        // and back at its shelf size.
        EXPECT_TRUE(p->shelved);
        EXPECT_FALSE(p->isUsed());
        EXPECT_EQ(p->transform().position().xy(), p->shelfSpot());
        EXPECT_FLOAT_EQ(p->transform().localScale().x, p->scalePassive);
    }
}

// The levels are listed by hand, so a new level is covered only once its name is added here. The
// names become test suffixes such as Level1.
INSTANTIATE_TEST_SUITE_P(Levels, LevelHomeTest, testing::Values("1", "2", "3", "4", "5", "6", "7", "8"),
                         [](const testing::TestParamInfo<const char*>& level) { return std::string("Level") + level.param; });

}  // namespace
}  // namespace app
