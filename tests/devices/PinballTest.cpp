// The pinball bumper: the swell when something falling hits it in a run, the easing back, and
// what does not set it off or ease it.
#include <gtest/gtest.h>

#include <algorithm>

#include "devices/DeviceFixture.h"
#include "devices/Pinball.h"

namespace test {
namespace {

class PinballTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        openLevel("Test Pinball");
    }
    devices::Pinball& bumper(const std::string& name = "Pinball Bumper") {
        return *object(name).getComponent<devices::Pinball>();
    }
};

TEST_F(PinballTest, OnlyABodyThatFallsMakesItSwellAndEaseBack) {
    struct Case {
        float gravity;
        bool swells;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{-0.5f, false}}) {
        SCOPED_TRACE("gravity scale " + std::to_string(c.gravity));
        reopen("Test Pinball");  // a fresh scene for each ball
        part("Ball Light").gravityScale = c.gravity;
        startRun();
        frames(1);
        body("Ball Light").setVelocity({0, -6});  // it reaches the bumper however it floats
        float low = 9, high = 0, lowestBall = 9;
        for (int i = 0; i < 60; ++i) {
            frames(1);
            float s = scale("Pinball Bumper").x;
            low = std::min(low, s);
            high = std::max(high, s);
            lowestBall = std::min(lowestBall, pos("Ball Light").y);
        }
        EXPECT_LT(lowestBall, -0.4f);  // it did come down onto the bumper (top at -0.8, ball radius 0.3)
        EXPECT_GT(pos("Ball Light").y, lowestBall + 1);  // and was kicked back up
        EXPECT_EQ(bumper().isTriggered(), c.swells);
        if (c.swells) {
            EXPECT_GT(high, 1.04f);     // toward 0.1 above its size from 0.05 s after the hit
            EXPECT_GE(low, 1 - 1e-4f);  // and never below it, not even in the hit's own frame
            EXPECT_EQ(played("spring"), 1u);
            seconds(1);
            EXPECT_NEAR(scale("Pinball Bumper").x, 1, 0.002);
        } else {
            EXPECT_EQ(high, 1);
            EXPECT_EQ(low, 1);
        }
    }
}

TEST_F(PinballTest, ABumperOnTheShelfDoesNotEase) {
    Part& shelf = spawn("Pinball Bumper", {-4.51f, -3.8f, -6});
    frames(1);
    ASSERT_TRUE(shelf.shelved);
    const float passive = scale("Pinball Bumper(Clone)").x;
    startRun();
    frames(2);
    // A hit, as a falling body would give it, on the bumper waiting (hidden) on the shelf.
    vel::Collision2D hit;
    hit.gameObject = &object("Ball Light");
    hit.rigidbody = &body("Ball Light");
    bumper("Pinball Bumper(Clone)").onCollisionEnter(hit);
    seconds(0.5);
    EXPECT_TRUE(bumper("Pinball Bumper(Clone)").isTriggered());
    EXPECT_EQ(scale("Pinball Bumper(Clone)").x, passive);
}

}  // namespace
}  // namespace test
