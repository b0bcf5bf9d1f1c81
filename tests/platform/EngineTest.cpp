// The engine core's contract: finding objects, templates, destroy, hook order, time and scene loads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Engine.h"
#include "support/TestEngine.h"

using ::testing::ElementsAre;
using ::testing::IsSubsetOf;
using test::journal;
using test::Recorder;

namespace {

// Drives the engine frame by frame on the "Hooks" scene and compares what happened with a shared
// journal, in which the Recorder behaviours write entries such as "B:start". Here the entries with
// a given ending are picked out in their original order, so "B:Ping" selects one object's call and
// ":awake" that hook for all objects. Each test gets a new engine, and some clear the journal
// first to leave out what loading wrote.
std::vector<std::string> journalWith(const std::string& suffix) {
    std::vector<std::string> out;
    for (auto& e : journal())
        if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(e);
    return out;
}

class EngineTest : public ::testing::Test {
protected:
    // The scene is loaded but no frame has run, so a test begins after the awake hooks and before
    // the first start.
    void SetUp() override {
        engine = test::makeEngine();
        engine->loadSceneNow("Hooks");
    }
    std::unique_ptr<vel::Engine> engine;
};

TEST_F(EngineTest, FindByNameSeesOnlyActiveObjectsAndPathsSeeInactiveOnes) {
    // Two objects named "Dup": the inactive first one is skipped.
    vel::GameObject* dup = engine->find("Dup");
    ASSERT_NE(dup, nullptr);
    // Only the tag tells the second "Dup" from the skipped one.
    EXPECT_EQ(dup->tag, "Goal");
    EXPECT_EQ(engine->find("Deep"), nullptr);  // under an inactive parent

    vel::GameObject* a = engine->find("A");
    ASSERT_NE(a, nullptr);
    vel::GameObject* deep = a->find("Hidden/Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_FALSE(deep->activeInHierarchy());
    // The object's own switch is on; it is inactive only through its parent, "Hidden".
    EXPECT_TRUE(deep->activeSelf());
    EXPECT_EQ(a->find("Frame Alert/Side Top")->transform().position(), vel::Vec3(1, 2, 0));
    EXPECT_EQ(a->find("Frame Alert/Nope"), nullptr);
    EXPECT_EQ(deep->root(), a);
    EXPECT_EQ(engine->findWithTag("Goal"), dup);

    // An object reference in data resolves to the object.
    EXPECT_EQ(a->getComponent<Recorder>()->buddy.get(), engine->find("B"));
}

TEST_F(EngineTest, ActivatingAnObjectWakesItsBehavioursOnce) {
    vel::GameObject* hidden = engine->find("A")->find("Hidden");
    // An object under an inactive parent has not been woken by the load. The first activation does
    // that, and switching it off and on again must not repeat it.
    EXPECT_TRUE(journalWith("Deep:awake").empty());
    hidden->setActive(true);
    EXPECT_EQ(engine->find("Deep"), hidden->find("Deep"));
    hidden->setActive(false);
    hidden->setActive(true);
    EXPECT_EQ(journalWith("Deep:awake").size(), 1u);
}

TEST_F(EngineTest, TemplatesAreNamedAfterTheTemplateWithCloneAndAwakeAtOnce) {
    journal().clear();
    vel::GameObject* t = engine->instantiate("Thing", {2, 3, 0}, 90);
    EXPECT_EQ(t->name, "Thing(Clone)");
    // Awake runs inside instantiate, while start waits for the next frame.
    EXPECT_EQ(journal(), std::vector<std::string>{"T:awake"});
    EXPECT_EQ(engine->find("Thing(Clone)"), t);
    // The knob ends one unit to the left of (2, 3): an offset of (0, 1) turned by 90 degrees
    // becomes (-1, 0), which gives (1, 3).
    EXPECT_NEAR(t->find("Knob")->transform().position().x, 1.0f, 1e-5f);  // turned a quarter
    EXPECT_NEAR(t->find("Knob")->transform().position().y, 3.0f, 1e-5f);
    engine->runFrames(1);
    EXPECT_THAT(journalWith("T:start"), ElementsAre("T:start"));

    // A template placed in a scene keeps its own name and takes the scene's overrides.
    vel::GameObject* placed = engine->find("Placed");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getComponent<Recorder>()->label, "P");
    EXPECT_NE(placed->find("Knob"), nullptr);
}

TEST_F(EngineTest, DestroyWaitsForTheEndOfTheFrameAndDropsPendingCalls) {
    vel::GameObject* b = engine->find("B");
    auto* rec = b->getComponent<Recorder>();
    // Watches the object without keeping it alive and turns false once it is gone. The plain
    // pointer b must not be followed after the frame.
    vel::ObjectRef ref(b);
    // Due after 0.05 s, well within the ten frames run below (about 0.17 s), so its absence shows
    // that the destroy cancelled it.
    rec->invoke("Ping", 0.05f);
    engine->destroy(b);
    EXPECT_EQ(engine->find("B"), b);  // still there within the frame
    engine->runFrames(1);
    EXPECT_EQ(engine->find("B"), nullptr);
    EXPECT_FALSE(ref);
    engine->runFrames(10);
    EXPECT_TRUE(journalWith("B:Ping").empty());
    EXPECT_THAT(journalWith("B:destroy"), ElementsAre("B:destroy"));
}

TEST_F(EngineTest, HooksRunInTheDocumentedOrderWithinOneFrame) {
    // Adds the engine's own phases, such as "pointer" and "physics", to the journal, so that hooks
    // and phases can be checked as one sequence.
    engine->system<test::PhaseRecorder>();
    engine->find("Placed")->getComponent<Recorder>()->quiet = true;
    // With no delay the call falls due in this same frame, where it comes after all updates and
    // before the animation.
    engine->find("B")->getComponent<Recorder>()->invoke("Pong", 0.0f);
    journal().clear();
    // A frame of exactly one physics step, with a delayed call due.
    engine->frame(0.02f);
    EXPECT_THAT(journal(), ElementsAre("pointer", "A:start", "B:start", "A:fixed", "B:fixed", "physics", "A:update",
                                       "B:update", "B:Pong", "animate", "render", "end"));
}

TEST_F(EngineTest, EveryCreationHookOfASceneRunsBeforeAnyStart) {
    engine->runFrames(1);
    auto& j = journal();
    // Looks for the first start from the front and for the last awake from the back.
    auto firstStart = std::find_if(j.begin(), j.end(), [](auto& e) { return e.ends_with(":start"); });
    auto lastAwake = std::find_if(j.rbegin(), j.rend(), [](auto& e) { return e.ends_with(":awake"); });
    ASSERT_NE(firstStart, j.end());
    // base() of a reverse iterator points one past the element found, so the left side is the last
    // awake's index plus 1, and the + 1 on the right evens that out. With awakes at 0 to 2 and a
    // start at 3, this reads 3 < 4.
    EXPECT_LT(std::distance(j.begin(), lastAwake.base()), std::distance(j.begin(), firstStart) + 1);
    EXPECT_THAT(journalWith(":awake"), ElementsAre("A:awake", "B:awake", "P:awake"));
}

TEST_F(EngineTest, TimeScaleZeroFreezesStepsFrameTimeAndDelayedCallsButNotRealTime) {
    auto* rec = engine->find("B")->getComponent<Recorder>();
    rec->invoke("Ping", 0.1f);
    rec->invokeRealtime("Pong", 0.1f);
    // Uses up 1/60 s of Ping's 0.1 s before time is frozen.
    engine->runFrames(1);
    engine->time().timeScale = 0;
    uint64_t steps = engine->time().fixedStepCount;
    double gameTime = engine->time().time;
    double real = engine->time().realtime;
    journal().clear();
    // Sixty frames are one second of real time, so Pong falls due along the way although game time
    // stands still.
    engine->runFrames(60);
    EXPECT_EQ(engine->time().fixedStepCount, steps);
    EXPECT_EQ(engine->time().time, gameTime);
    EXPECT_EQ(engine->time().deltaTime, 0.0f);
    EXPECT_NEAR(engine->time().realtime - real, 1.0, 1e-6);
    EXPECT_TRUE(journalWith("B:fixed").empty());
    EXPECT_TRUE(journalWith("B:Ping").empty());
    EXPECT_THAT(journalWith("B:Pong"), ElementsAre("B:Pong"));  // real-time waits go on
    EXPECT_EQ(journalWith("B:update").size(), 60u);              // frames still run

    engine->time().timeScale = 1;
    // Six more frames bring Ping's waiting time to 7/60 s, about 0.117, just past 0.1. The frozen
    // second counted for nothing, and the call was held back rather than lost.
    engine->runFrames(6);
    EXPECT_THAT(journalWith("B:Ping"), ElementsAre("B:Ping"));
}

TEST_F(EngineTest, FixedStepsFollowGameTime) {
    engine->runFrames(60);  // one second of 1/60 s frames: fifty steps of 0.02 s
    EXPECT_EQ(engine->time().fixedStepCount, 50u);
    engine->time().timeScale = 0.5f;
    // At half speed the same sixty frames make half a second of game time, so 25 steps join the
    // first 50.
    engine->runFrames(60);
    EXPECT_EQ(engine->time().fixedStepCount, 75u);
}

TEST_F(EngineTest, SceneLoadHappensAtTheEndOfTheFrameAndKeptObjectsSurvive) {
    vel::GameObject* music = &engine->createObject("BackgroundMusic");
    engine->dontDestroyOnLoad(music);
    vel::ObjectRef a(engine->find("A"));
    // Only a request: the call returns true, but the old scene stays active and its objects usable
    // until the frame ends.
    EXPECT_TRUE(engine->loadScene("Second"));
    EXPECT_EQ(engine->activeSceneName(), "Hooks");
    // Would fall due within the sixty frames run later, but must vanish together with its object.
    engine->find("A")->getComponent<Recorder>()->invoke("Ping", 0.5f);
    engine->runFrames(1);
    EXPECT_EQ(engine->activeSceneName(), "Second");
    EXPECT_EQ(engine->activeSceneIndex(), 1);
    EXPECT_FALSE(a);
    EXPECT_NE(engine->find("Fresh"), nullptr);
    // The same address, so the object was carried over and not made anew.
    EXPECT_EQ(engine->find("BackgroundMusic"), music);
    engine->runFrames(60);
    EXPECT_TRUE(journalWith("A:Ping").empty());

    // Loading by build index, and refusing what does not exist.
    EXPECT_TRUE(engine->loadScene(0));
    engine->runFrames(1);
    EXPECT_EQ(engine->activeSceneName(), "Hooks");
    EXPECT_FALSE(engine->loadScene("Nowhere"));
    // The size of the build order is the first index past its end. A refused load returns false
    // and leaves the active scene as it was.
    EXPECT_FALSE(engine->loadScene(static_cast<int>(engine->buildOrder().size())));
    engine->runFrames(1);
    EXPECT_EQ(engine->activeSceneName(), "Hooks");
}

TEST_F(EngineTest, TransformDerivesWorldValuesThroughParents) {
    vel::GameObject& parent = engine->createObject("P");
    parent.transform().setLocalPosition({1, 1, 0});
    parent.transform().setLocalEulerAngles({0, 0, 90});
    parent.transform().setLocalScale({2, 2, 1});
    vel::GameObject& child = engine->createObject("C", &parent);
    child.transform().setLocalPosition({1, 0, -1});
    child.transform().setLocalEulerAngles({0, 0, 300});
    // The child's (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and moved by (1, 1),
    // which gives (1, 3). The angles add up to 390 and are brought back to 30.
    EXPECT_NEAR(child.transform().position().x, 1, 1e-5);
    EXPECT_NEAR(child.transform().position().y, 3, 1e-5);
    EXPECT_EQ(child.transform().position().z, -1);
    EXPECT_NEAR(child.transform().eulerZ(), 30, 1e-4);
    EXPECT_EQ(child.transform().lossyScale(), vel::Vec3(2, 2, 1));
    // A quaternion holds the sine of half the angle, hence 15 degrees for a turn of 30.
    EXPECT_NEAR(child.transform().rotation().z, std::sin(15 * vel::kDegToRad), 1e-6);
    // Sets a world position on a child, so the parent's move, turn and scale have to be undone to
    // find the local one. Reading it back checks that round trip.
    child.transform().setPosition({5, 5, 0});
    EXPECT_NEAR(child.transform().position().x, 5, 1e-5);
    EXPECT_NEAR(child.transform().position().y, 5, 1e-5);
    child.transform().setEulerZ(-10);
    // World angles are reported from 0 up to 360, so -10 reads as 350.
    EXPECT_NEAR(child.transform().eulerZ(), 350, 1e-4);
}

// A part flipped at angle 0 gets -0 (the flip negates its angle), and the stop puts it back at 0:
// the transform keeps both as the same 0, or the two runs would differ in their last bits.
TEST_F(EngineTest, TransformKeepsMinusZeroAsZero) {
    // -0.0f == 0.0f is true, so an ordinary comparison would miss the difference. Only the sign
    // bit shows it.
    auto positive = [](float f) { return !std::signbit(f); };
    vel::GameObject& o = engine->createObject("Flipped");
    vel::Transform& t = o.transform();
    t.setLocalEulerAngles({0, 0, -0.0f});
    EXPECT_TRUE(positive(t.localEulerAngles().z));
    EXPECT_TRUE(positive(t.eulerZ()));
    t.setLocalPosition({-0.0f, -0.0f, -0.0f});
    EXPECT_TRUE(positive(t.localPosition().x) && positive(t.localPosition().y) && positive(t.localPosition().z));
    // The world setter works out a local position by its own route, so it is checked apart from
    // the local one; the same goes for the angle setters below.
    t.setPosition({-0.0f, 1, 0});
    EXPECT_TRUE(positive(t.localPosition().x));
    t.setEulerZ(-0.0f);
    EXPECT_TRUE(positive(t.localEulerAngles().z));
    t.rotateZ(-0.0f);
    EXPECT_TRUE(positive(t.localEulerAngles().z));
}

}  // namespace
