// The connected-object protocol: a controlling object's contact during a run launches its
// connected object once (look, sounds, a puff of force); a stop puts it back once.
#include <gtest/gtest.h>

#include "devices/ActuatorFixture.h"
#include "devices/ConnectedObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace test {
namespace {

using devices::ConnectedObject;

class ConnectedObjectTest : public ActuatorTest {
protected:
    void SetUp() override {
        ActuatorTest::SetUp();
        open("Device Protocol");
    }
    ConnectedObject& actuator() { return get<ConnectedObject>("Actuator"); }
    vel::AudioSource& source(const std::string& path) { return get<vel::AudioSource>(path); }
    bool effectorOn() { return object("Actuator").find("Effector")->activeSelf(); }
    /// Starts a run and waits for the ball to land on the plate and the launch to follow.
    void launchByBall() {
        startRun();
        for (int i = 0; i < 120 && !actuator().animationComplete; ++i) frames(1);
        ASSERT_TRUE(actuator().animationComplete) << "the ball never pressed the plate";
    }
};

TEST_F(ConnectedObjectTest, SomethingFallingThroughThePlateWhileNothingRunsLaunchesNothing) {
    seconds(1.5);  // the dropper has fallen through the plate and lies on it
    ASSERT_LT(pos("Dropper").y, -2.3f);
    EXPECT_FALSE(actuator().launched);
    EXPECT_FALSE(actuator().animationComplete);
    EXPECT_EQ(get<vel::SpriteRenderer>("Actuator").sprite.name, "crate");
}

TEST_F(ConnectedObjectTest, AForceAreaSweepingOverThePlateLaunchesNothing) {
    seconds(1.5);
    object("Ball").setActive(false);
    startRun();
    body("Gust").setVelocity({-4, 0});
    seconds(1.5);
    ASSERT_LT(pos("Gust").x, 1.0f);  // it has crossed the whole plate
    EXPECT_FALSE(actuator().launched);
}

TEST_F(ConnectedObjectTest, ALaunchChangesTheLookSoundsAndPuffsAndTheStopPutsItBack) {
    auto* poly = object("Actuator").getComponent<vel::PolygonCollider2D>();
    launchByBall();
    ConnectedObject& co = actuator();
    EXPECT_TRUE(co.launched);
    EXPECT_FALSE(co.restarted);
    EXPECT_EQ(get<vel::SpriteRenderer>("Actuator").sprite.name, "block-stone");
    EXPECT_EQ(poly->sprite(), "block-stone");
    EXPECT_FALSE(poly->isTrigger());
    EXPECT_TRUE(get<vel::SpriteRenderer>("Actuator/Extra Layer").enabled());
    EXPECT_TRUE(get<vel::SpriteRenderer>("Actuator/Extra Layer/Spark").enabled());
    EXPECT_TRUE(source("Actuator/Extra Layer").enabled());
    EXPECT_FALSE(source("Actuator/Extra Layer").mute);
    EXPECT_TRUE(source("Actuator/Audio").enabled());
    EXPECT_EQ(played("punch"), 1);
    EXPECT_TRUE(effectorOn());  // the first delayed-call pass after the launch switched it on

    // The force area of a temporary effector goes off 0.5 s after it came on, not before.
    seconds(0.45);
    EXPECT_TRUE(effectorOn());
    seconds(0.1);
    EXPECT_FALSE(effectorOn());

    // More contacts in the same run change nothing.
    co.launched = true;
    seconds(0.2);
    EXPECT_EQ(played("punch"), 1);

    stopRun();
    step();
    EXPECT_FALSE(co.launched);
    EXPECT_FALSE(co.animationComplete);
    EXPECT_TRUE(co.restarted);
    EXPECT_EQ(get<vel::SpriteRenderer>("Actuator").sprite.name, "crate");
    EXPECT_EQ(poly->sprite(), "crate");
    EXPECT_FALSE(poly->isTrigger());
    EXPECT_FALSE(get<vel::SpriteRenderer>("Actuator/Extra Layer").enabled());
    EXPECT_FALSE(get<vel::SpriteRenderer>("Actuator/Extra Layer/Spark").enabled());
    EXPECT_FALSE(source("Actuator/Extra Layer").enabled());
    EXPECT_FALSE(source("Actuator/Audio").enabled());
    EXPECT_FALSE(effectorOn());
}

TEST_F(ConnectedObjectTest, WithoutTheTemporaryFlagTheForceAreaStaysOnUntilTheStop) {
    actuator().effectorTemporary = false;
    launchByBall();
    seconds(2);
    EXPECT_TRUE(effectorOn());
    stopRun();
    step();
    EXPECT_FALSE(effectorOn());
}

TEST_F(ConnectedObjectTest, WithSoundOffTheLaunchIsSilentButTheExtraLayerSourceIsOnMuted) {
    store.setInt(core::kSound, 0);
    launchByBall();
    EXPECT_EQ(played("punch"), 0);
    EXPECT_FALSE(source("Actuator/Audio").enabled());
    EXPECT_TRUE(source("Actuator/Extra Layer").enabled());
    EXPECT_TRUE(source("Actuator/Extra Layer").mute);
}

TEST_F(ConnectedObjectTest, AStopPutsItBackOnceEvenWithoutALaunchAndClearsItsPartsTarget) {
    ConnectedObject& co = actuator();
    stopRun();
    step();
    EXPECT_TRUE(co.restarted);
    // Once per stop: a look changed after the put-back stays while the stop lasts.
    get<vel::SpriteRenderer>("Actuator").setSprite({"coin"});
    seconds(0.2);
    EXPECT_EQ(get<vel::SpriteRenderer>("Actuator").sprite.name, "coin");

    // A put-back asked for again (ResetRestart) clears the target of the part it sits on; the
    // part's own put-back is done for this stop and does not come again.
    auto& part = get<parts::Part>("Actuator");
    part.targetReached = true;
    co.ResetRestart();
    EXPECT_FALSE(co.restarted);
    step();
    EXPECT_TRUE(co.restarted);
    EXPECT_FALSE(part.targetReached);
    EXPECT_EQ(get<vel::SpriteRenderer>("Actuator").sprite.name, "crate");
}

}  // namespace
}  // namespace test
