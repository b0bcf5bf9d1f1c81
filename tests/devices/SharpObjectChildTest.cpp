// A sharp tip is live only during runs and remembers what it struck until the stop.
#include <gtest/gtest.h>

#include "devices/ActuatorFixture.h"
#include "devices/SharpObjectChild.h"
#include "platform/physics/PolygonCollider2D.h"

namespace test {
namespace {

using devices::SharpObjectChild;

class SharpObjectChildTest : public ActuatorTest {
protected:
    void SetUp() override {
        ActuatorTest::SetUp();
        open("Device Sharp Tip");
    }
    SharpObjectChild& tip() { return get<SharpObjectChild>("Needle/Sharp Object Child"); }
    vel::PolygonCollider2D& tipCollider() { return get<vel::PolygonCollider2D>("Needle/Sharp Object Child"); }
};

TEST_F(SharpObjectChildTest, TheTipIsOffAtRestLiveInARunAndForgetsWhatItStruckAtTheStop) {
    EXPECT_FALSE(tipCollider().enabled());
    EXPECT_FALSE(tipCollider().isTrigger());
    startRun();
    frames(1);
    EXPECT_TRUE(tip().live());
    EXPECT_TRUE(tipCollider().enabled());
    body("Ball").setGravityScale(1);
    seconds(1.2);
    ASSERT_TRUE(tip().collided);
    EXPECT_EQ(tip().collided.get(), &object("Ball"));

    stopRun();
    frames(1);
    EXPECT_FALSE(tip().live());
    EXPECT_FALSE(tip().collided);
    EXPECT_FALSE(tipCollider().enabled());
}

TEST_F(SharpObjectChildTest, OutsideARunThePointStrikesNothing) {
    body("Ball").setGravityScale(1);
    seconds(1.2);
    EXPECT_FALSE(tip().collided);  // the ball rests on the needle's own outline
    EXPECT_GT(pos("Ball").y, -1.0f);
}

}  // namespace
}  // namespace test
