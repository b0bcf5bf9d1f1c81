// The trampoline's run colliders, pressed look and let-go sound; the magnet's force area following
// the run and pulling only what is magnetic.
#include <gtest/gtest.h>

#include <algorithm>

#include "devices/DeviceFixture.h"
#include "devices/Magnet.h"
#include "devices/Trampoline.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace test {
namespace {

// Fixture for the trampoline level. Its accessors look the component up at each call, so a test
// reads the current sprite and collider state and not a saved copy.
class TrampolineTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        openLevel("Test Trampoline");
    }
    std::string look() { return object("Trampoline").getComponent<vel::SpriteRenderer>()->sprite.name; }
    bool ownColliderOn() { return object("Trampoline").getComponent<vel::PolygonCollider2D>()->enabled(); }
    devices::Trampoline& trampoline() { return *object("Trampoline").getComponent<devices::Trampoline>(); }
};

TEST_F(TrampolineTest, ARunSwitchesToTheBouncyBedThatShowsWhatIsOnItAndSoundsWhenItLetsGo) {
    // Held from before the run, since the same child is checked inactive, active and inactive
    // again.
    vel::GameObject* run = object("Trampoline").find("CollidersAtLaunch");
    EXPECT_TRUE(ownColliderOn());
    EXPECT_FALSE(run->activeSelf());

    startRun();
    frames(1);
    EXPECT_FALSE(ownColliderOn());
    EXPECT_TRUE(run->activeSelf());
    bool pressedSeen = false;
    float lowest = 9, highAfter = -9;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        pressedSeen = pressedSeen || look() == "trampoline-pressed";
        float y = pos("Ball Light").y;
        // A new low moves lowest; any other height can only raise highAfter. Heights of 2, 0, -1.9
        // and 0.5 give lowest -1.9 and highAfter 0.5, which clears the bound of -0.4.
        if (y < lowest)
            lowest = y;
        else
            highAfter = std::max(highAfter, y);
    }
    EXPECT_TRUE(pressedSeen);
    // The ball touches the bed with its centre at -2.26 + 0.3 = -1.96, so -1.8 leaves 0.16 for
    // frames that miss the lowest point.
    EXPECT_LT(lowest, -1.8f);             // on the bed (its top at -2.26, the ball's radius 0.3)
    EXPECT_GT(highAfter, lowest + 1.5f);  // and thrown well back up
    // Two seconds may hold more than one bounce, so the count has no upper limit.
    EXPECT_GE(played("spring"), 1u);

    stopRun();
    frames(1);
    EXPECT_TRUE(ownColliderOn());
    EXPECT_FALSE(run->activeSelf());
    EXPECT_EQ(look(), "trampoline");
}

TEST_F(TrampolineTest, WhatLeavesItOnlySoundsDuringARunAndNotForAPartsOwnControls) {
    struct Case {
        const char* leaving;
        bool running;
        bool sounds;
    };
    // The second and third rows are in a run yet silent: there the name of what leaves decides,
    // not the run.
    const Case cases[] = {{"Ball", true, true},
                          {"TouchBox", true, false},
                          {"Back2shelfX", true, false},
                          {"Ball", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.leaving) + (c.running ? " in a run" : " at rest"));
        audio.clear();
        vel::GameObject& o = engine->createObject(c.leaving);
        auto& box = o.addComponent<vel::BoxCollider2D>();
        // Pressed by hand, so that a return to the plain sprite can be seen.
        object("Trampoline").getComponent<vel::SpriteRenderer>()->setSprite({"trampoline-pressed"});
        // Sets the flag alone, without startRun, and calls the exit handler directly, so no
        // physics takes part.
        LevelManager::levelStarted = c.running;
        trampoline().onTriggerExit(box);
        EXPECT_EQ(played("spring"), c.sounds ? 1u : 0u);
        // The look follows the run only: a TouchBox leaving in a run makes no sound but still
        // lifts the bed.
        EXPECT_EQ(look(), c.running ? "trampoline" : "trampoline-pressed");
        // Removed before the last row creates another "Ball".
        engine->destroy(&o);
    }
}

class MagnetTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        openLevel("Test Magnet");
    }
};

TEST_F(MagnetTest, ItsPullIsOnForTheRunAndDrawsInOnlyTheIronBall) {
    vel::GameObject* field = object("Magnet").find("Effector");
    EXPECT_FALSE(field->activeSelf());
    // Taken before the run, as the line the rubber ball must keep to while it falls.
    const vel::Vec3 rubberAt = pos("Ball Light");

    startRun();
    frames(1);
    EXPECT_TRUE(field->activeSelf());
    // Long enough for the iron ball to reach the poles, where the catch must sound once and not
    // repeat while it is held.
    seconds(2.5);
    EXPECT_LT(pos("Ball Heavy").x, -1.7f);                // drawn to the poles (at -2.06)
    EXPECT_NEAR(pos("Ball Light").x, rubberAt.x, 0.05f);  // fell straight through the pull
    EXPECT_EQ(played("magnet-catch"), 1u);                // for the iron ball alone

    stopRun();
    frames(1);
    EXPECT_FALSE(field->activeSelf());
    EXPECT_FALSE(object("Magnet").getComponent<devices::Magnet>()->isLaunched());
}

}  // namespace
}  // namespace test
