// The alarm clock's hammer, turning by the frame whatever the level does; the mover sliding to its
// mark and stopping game time there.
#include <gtest/gtest.h>

#include <vector>

#include "devices/AlarmClock.h"
#include "devices/DeviceFixture.h"
#include "devices/MoveToPosition.h"

namespace test {
namespace {

class AlarmClockTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        openLevel("Test Alarm Clock");
    }
    float hammerTurn(vel::GameObject& clock) {
        return clock.find("Alarm-Clock-Hammer")->transform().localEulerAngles().z;
    }
};

TEST_F(AlarmClockTest, TheHammerTurnsADegreeAFrameOneWayForEverAndTheClockRingsWhenItLands) {
    vel::GameObject& clock = object("Alarm Clock");
    float before = hammerTurn(clock);
    frames(10);
    EXPECT_NEAR(hammerTurn(clock) - before, -10, 1e-3);
    // Past a whole turn and more, run or not: the reversal test never holds.
    startRun();
    frames(400);
    EXPECT_NEAR(hammerTurn(clock) - before, -410, 1e-2);
    EXPECT_EQ(clock.getComponent<devices::AlarmClock>()->turnDirection(), 1);
    EXPECT_GE(played("alarm-ring"), 1u);  // it fell to the ground on the way
}

TEST_F(AlarmClockTest, TwoClocksBothTurnTheFirstHammerFound) {
    vel::GameObject* second = engine->instantiate("Alarm Clock", {3, -2.35f, -6});
    second->name = "Alarm Clock 2";
    frames(1);
    vel::GameObject& first = object("Alarm Clock");
    float a = hammerTurn(first), b = hammerTurn(*second);
    frames(5);
    EXPECT_NEAR(hammerTurn(first) - a, -10, 1e-3);
    EXPECT_EQ(hammerTurn(*second), b);
    EXPECT_EQ(second->getComponent<devices::AlarmClock>()->hammerObject(), first.find("Alarm-Clock-Hammer"));
}

class MoverTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        openLevel("Test Mover");
    }
};

TEST_F(MoverTest, APausingMoverAtOrBelowItsMarkStopsTimeOnItsFirstStep) {
    struct Case {
        vel::Vec3 from;
        bool stops;
    };
    // The mark stands at (1, 0).
    for (const Case& c : {Case{{1, -1, 0}, true}, Case{{-3, 0, 0}, true}, Case{{1, 1, 0}, false}}) {
        SCOPED_TRACE(std::to_string(c.from.x) + ", " + std::to_string(c.from.y));
        reopen("Test Mover");
        vel::GameObject* m = engine->instantiate("Mover", c.from);
        auto* mover = m->getComponent<devices::MoveToPosition>();
        mover->target = engine->find("Mover Mark");
        mover->pause = true;
        step();
        EXPECT_EQ(mover->hasArrived(), c.stops);
        EXPECT_EQ(engine->time().timeScale, c.stops ? 0.0f : 1.0f);
        // Either way it took its one step toward the mark first.
        vel::Vec3 toward = vel::Vec3{1, 0, 0} - c.from;
        vel::Vec3 expected = c.from + toward * (mover->speed * vel::TimeState::kFixedStep / toward.length());
        EXPECT_NEAR(m->transform().position().x, expected.x, 1e-4);
        EXPECT_NEAR(m->transform().position().y, expected.y, 1e-4);
    }
}

TEST_F(MoverTest, SledsSlideAtTheirSpeedToTheMarkAndTheLiftStopsTimeThere) {
    const uint64_t start = steps();
    const float x0 = pos("Mover").x;
    frames(60);
    EXPECT_NEAR(pos("Mover").x, x0 + 0.02f * static_cast<float>(steps() - start), 1e-3);  // 1 unit a second
    seconds(2);  // the lift is down after 2 s and stops the game
    EXPECT_EQ(engine->time().timeScale, 0);
    EXPECT_TRUE(object("Lift").getComponent<devices::MoveToPosition>()->hasArrived());
    EXPECT_NEAR(pos("Lift").y, 0.5f, 1e-5);
    const float stoppedAt = pos("Mover").x;
    EXPECT_NEAR(stoppedAt, -2, 0.03f);
    frames(30);
    EXPECT_EQ(pos("Mover").x, stoppedAt);

    engine->time().timeScale = 1;  // as a screen's button would
    seconds(4);
    EXPECT_EQ(pos("Mover").xy(), (vel::Vec2{1, 0}));  // on its mark, not past it
    EXPECT_EQ(engine->time().timeScale, 1);           // the lift stops time once only
}

TEST_F(MoverTest, ARideWaitsForTheRunCarriesWhatStandsOnItAndIsPutBackAtEachStop) {
    object("Lift").setActive(false);  // this scene's lift would stop time after 2 s
    vel::GameObject* sled = engine->instantiate("Mover", {-3, -1, -6});
    sled->name = "Ride";
    sled->transform().setLocalEulerAngles({0, 0, -8});  // tilted, as a level may set it
    const float angle = sled->transform().eulerZ();
    auto* mover = sled->getComponent<devices::MoveToPosition>();
    mover->target = engine->find("Mover Mark");  // at (1, 0)
    mover->duringRuns = true;
    vel::GameObject* crate = engine->instantiate("Crate", {-3, -0.38f, -6});
    crate->name = "Rider";
    seconds(2);  // however long the player takes, nothing moves before the start
    EXPECT_EQ(pos("Ride").xy(), (vel::Vec2{-3, -1}));

    std::vector<vel::Vec2> firstRun;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        startRun();
        for (int i = 0; i < 4; ++i) {
            seconds(1);
            if (run == 0) firstRun.push_back(pos("Ride").xy());
            else EXPECT_EQ(pos("Ride").xy(), firstRun[static_cast<size_t>(i)]);  // the same ride again
        }
        // Upward and rightward at its speed, with the crate riding on top rather than left behind.
        EXPECT_GT(pos("Ride").x, -3 + 0.5f * mover->speed * 4);
        EXPECT_NEAR(pos("Rider").x, pos("Ride").x, 0.3f);
        stopRun();
        frames(6);
        EXPECT_EQ(pos("Ride").xy(), (vel::Vec2{-3, -1}));
        EXPECT_EQ(sled->transform().eulerZ(), angle);  // to the bit, not as Box2D's radians give it back
        seconds(0.5);
        EXPECT_EQ(pos("Ride").xy(), (vel::Vec2{-3, -1}));  // and it waits there while stopped
    }
}

}  // namespace
}  // namespace test
