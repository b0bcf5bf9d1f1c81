// The balloon, the flask and the airship on the shipped templates.
#include <gtest/gtest.h>

#include <functional>

#include "devices/ActuatorFixture.h"
#include "devices/Airship.h"
#include "devices/Balloon.h"
#include "devices/Flask.h"
#include "devices/SharpObjectChild.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/PolygonCollider2D.h"

namespace test {
namespace {

using vel::Vec2;

// Runs the balloon, flask and airship levels and checks what ends a target, that it counts once,
// and that a stop makes it whole again. Contacts come from the level's own physics or from
// strike(), which hands a made-up collision to the object's behaviours. The results are read from
// the device, its collider, its animator, the sounds played and the shared
// LevelManager::targetsCompleted.
class TargetDeviceTest : public ActuatorTest {
protected:
    void waitFor(const std::function<bool()>& done, double limit = 5) {
        // Polls before each frame and gives up after 5 * 60 = 300 frames by default.
        for (int i = 0; i < static_cast<int>(limit * 60) && !done(); ++i) frames(1);
        ASSERT_TRUE(done());
    }
    /// A collision with `other` reported to every behaviour of the object.
    void strike(const std::string& path, vel::GameObject& other) {
        // Only the other object is filled in; no rigidbody or contact data goes with it.
        vel::Collision2D c;
        c.gameObject = &other;
        for (auto* b : object(path).getComponents<vel::Behaviour>()) b->onCollisionEnter(c);
    }
    vel::Animator& look(const std::string& art) { return get<vel::Animator>(art); }
};

TEST_F(TargetDeviceTest, ABalloonPrickedByThePointBurstsCountsAndLosesItsCollider) {
    open("Device Balloon Pin");
    const std::string b = "Pricked Balloon";
    startRun();
    waitFor([&] { return get<devices::Balloon>(b).burstByTip(); });
    EXPECT_EQ(LevelManager::targetsCompleted, 1);
    EXPECT_FALSE(get<vel::PolygonCollider2D>(b).enabled());
    EXPECT_TRUE(look(b + "/Balloon Art").getBool("Enabled"));
    EXPECT_EQ(played("balloon-pop"), 1);
    EXPECT_EQ(get<devices::Balloon>(b).burstBy(), "Part");  // the pin's tag
    // The parameter is already set, but the animator needs a further frame to move into the state.
    frames(1);
    EXPECT_EQ(look(b + "/Balloon Art").currentStateName(), "Burst");

    // The balloon that only met the other pin's block stays whole and is not counted.
    seconds(2);
    // Two more seconds let the second balloon rise to the pins; the height check proves that it
    // got there, so staying whole means something.
    EXPECT_FALSE(get<devices::Balloon>("Safe Balloon").burstByTip());
    EXPECT_GT(pos("Safe Balloon").y, 1.8f);  // it reached the pins
    EXPECT_EQ(LevelManager::targetsCompleted, 1);

    // Whole again on every frame of the stopped state.
    stopRun();
    frames(1);
    EXPECT_TRUE(get<vel::PolygonCollider2D>(b).enabled());
    EXPECT_FALSE(look(b + "/Balloon Art").getBool("Enabled"));
    EXPECT_TRUE(look(b + "/Balloon Art").getBool("ReturnToDefault"));
    EXPECT_FALSE(get<devices::Balloon>(b).burstByTip());
    EXPECT_EQ(get<devices::Balloon>(b).burstBy(), "");
    frames(1);
    EXPECT_EQ(look(b + "/Balloon Art").currentStateName(), "Whole");
    // Switched off by hand with the run already stopped: one frame must switch it on again, so the
    // reset is repeated while at rest and not done only once at the stop.
    get<vel::PolygonCollider2D>(b).setEnabled(false);
    frames(1);
    EXPECT_TRUE(get<vel::PolygonCollider2D>(b).enabled());
}

TEST_F(TargetDeviceTest, ExplodeDoesNotBurstWhenTheTipLastStruckSomethingElse) {
    open("Device Balloon Pin");
    startRun();
    frames(2);
    vel::GameObject& pin = object("Pin");
    strike("Pricked Balloon", pin);  // the pin's body touched it; Explode follows in 0.005 s
    // Changed between the touch and the delayed Explode, which must go by what the tip holds when
    // it fires, not by the touch that scheduled it.
    get<devices::SharpObjectChild>("Pin/Sharp Object Child").collided = &object("Safe Balloon");
    // Two frames are about 0.033 s, well past the 0.005 s delay, so Explode has had its turn.
    frames(2);
    EXPECT_FALSE(get<devices::Balloon>("Pricked Balloon").burstByTip());
    EXPECT_EQ(LevelManager::targetsCompleted, 0);
    EXPECT_EQ(played("balloon-pop"), 0);
}

TEST_F(TargetDeviceTest, ASharpObjectBurstsABalloonAtATouchAndASecondChangesNothing) {
    open("Device Balloon Dart");
    startRun();
    // This burst goes by the striking object's tag, not by a tip, so burstByTip() stays false and
    // the collider stays on.
    waitFor([&] { return get<devices::Balloon>("Balloon").burstBy() == "SharpObject"; });
    EXPECT_TRUE(logged("FIRST BALOON SCRIPT"));
    EXPECT_EQ(LevelManager::targetsCompleted, 1);
    EXPECT_TRUE(get<vel::PolygonCollider2D>("Balloon").enabled());  // a tagged body leaves it its collider
    EXPECT_FALSE(get<devices::Balloon>("Balloon").burstByTip());
    // A new object with the same tag, so that only the earlier burst can be what keeps the count
    // and the sound at 1.
    vel::GameObject& second = engine->createObject("Second Dart");
    second.tag = "SharpObject";
    strike("Balloon", second);
    frames(1);
    EXPECT_EQ(LevelManager::targetsCompleted, 1);
    EXPECT_EQ(played("balloon-pop"), 1);
}

TEST_F(TargetDeviceTest, AFlaskBreaksAtTheHeavyBallsBlowOnceAndLetsItThrough) {
    open("Device Flask");
    startRun();
    // Time for the light ball to strike first; the empty name shows that a contact alone does not
    // break the flask.
    seconds(0.6);
    EXPECT_EQ(get<devices::Flask>("Flask").brokenBy(), "");  // the light ball bounced off
    waitFor([&] { return get<devices::Flask>("Flask").brokenBy() == "Heavy Ball"; });
    EXPECT_EQ(LevelManager::targetsCompleted, 1);
    EXPECT_FALSE(get<vel::PolygonCollider2D>("Flask").enabled());
    EXPECT_EQ(played("glass-break"), 1);
    seconds(0.5);
    // Its collider is off: the heavy ball went on through where the flask stands, down to the ground.
    EXPECT_LT(pos("Heavy Ball").y, -2.3f);
    EXPECT_EQ(LevelManager::targetsCompleted, 1);
    stopRun();
    frames(1);
    EXPECT_TRUE(get<vel::PolygonCollider2D>("Flask").enabled());
    EXPECT_TRUE(look("Flask/Flask Art").getBool("ReturnToDefault"));
    EXPECT_EQ(get<devices::Flask>("Flask").brokenBy(), "");
}

TEST_F(TargetDeviceTest, TheAirshipFliesAheadWithItsEngineOnEvenWithSoundOffAndStaysHomeAfterTheStop) {
    // Set before the level opens. The engine's source must still be enabled in the run, with mute
    // alone keeping it silent.
    store.setInt(core::kSound, 0);
    open("Device Airship");
    object("Crate").setActive(false);
    const vel::Vec3 home = pos("Airship");
    auto& engineSound = get<vel::AudioSource>("Airship");
    EXPECT_FALSE(engineSound.enabled());
    startRun();
    step();
    frames(1);
    EXPECT_TRUE(engineSound.enabled());
    EXPECT_TRUE(engineSound.mute);
    EXPECT_NEAR(body("Airship").velocity().x, devices::Airship::kSpeed, 1e-4);
    EXPECT_NEAR(body("Airship").velocity().y, 0, 1e-4);
    seconds(1);
    // One second at kSpeed covers kSpeed units; the 0.1 leaves room for the frames around the
    // start.
    EXPECT_NEAR(pos("Airship").x - home.x, devices::Airship::kSpeed * 1.0f, 0.1f);

    stopRun();
    step();
    frames(1);
    EXPECT_FALSE(engineSound.enabled());
    EXPECT_FALSE(get<devices::Airship>("Airship").engineOn());
    EXPECT_EQ(body("Airship").velocity(), (Vec2{0, 0}));
    // Zero velocity at one instant would not rule out a later push, so the position is checked
    // again after a second.
    seconds(1);
    EXPECT_NEAR(pos("Airship").x, home.x, 1e-4);  // no drift once the machine stands at rest
}

TEST_F(TargetDeviceTest, AFlippedAirshipFliesTheOtherWay) {
    open("Device Airship");
    vel::Transform& t = object("Airship").transform();
    // Mirrored before the run starts; the speed must be the same with its sign reversed.
    t.setLocalScale({-1, 1, 1});
    startRun();
    step();
    frames(1);
    EXPECT_NEAR(body("Airship").velocity().x, -devices::Airship::kSpeed, 1e-4);
}

}  // namespace
}  // namespace test
