// The cannon ball, the catapult hand and the dart on the shipped templates, and the wired plate
// and switch.
#include <gtest/gtest.h>

#include <functional>

#include "devices/ActuatorFixture.h"
#include "devices/CannonBall.h"
#include "devices/CatapultHand.h"
#include "devices/ConnectedObject.h"
#include "devices/Dart.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace test {
namespace {

using devices::ConnectedObject;
using vel::Vec2;
using vel::Vec3;

// Plays the cannon, catapult, dart launcher and plate levels frame by frame and checks how each
// projectile is launched, struck and put back. A test opens a level, starts a run, waits until a
// device's own flag shows the stage it wants, then reads the position, body and collider state.
// After a stop, the tests that go that far look for the resting state again. The helpers can also
// launch or hit a projectile directly, without the level's trigger or a physics contact.
class ProjectileTest : public ActuatorTest {
protected:
    void waitFor(const std::function<bool()>& done, double limit = 3) {
        // The condition is tested before each frame, so one that already holds costs no time. With
        // the default limit of 3 it gives up after 3 * 60 = 180 frames. A failed assertion leaves
        // only this helper; the calling test runs on.
        for (int i = 0; i < static_cast<int>(limit * 60) && !done(); ++i) frames(1);
        ASSERT_TRUE(done());
    }
    /// Sets the projectile going as its trigger would.
    void launch(const std::string& connected) {
        startRun();
        // Written straight to the flag, so the launch needs no trigger in the level.
        get<ConnectedObject>(connected).launched = true;
    }
    void hitNow(const std::string& path) {
        // Left as constructed: the handlers get a hit that names no other object.
        vel::Collision2D c;
        for (auto* b : object(path).getComponents<vel::Behaviour>()) b->onCollisionEnter(c);
    }
};

// ---------- the cannon ball ----------

TEST_F(ProjectileTest, ACannonBallThatHitsNothingSitsOnItsTargetWithNoTurnFromTheNextFrame) {
    open("Device Cannon");
    // Without the crates the shot has nothing to strike, and with Ball off the launch comes from
    // the test itself.
    object("Crate Low").setActive(false);
    object("Crate High").setActive(false);
    object("Ball").setActive(false);
    const std::string ball = "Cannon/Cannon Ball";
    auto& cb = get<devices::CannonBall>(ball);
    launch(ball);
    frames(1);
    EXPECT_FALSE(get<vel::CircleCollider2D>(ball).isTrigger());  // solid for the run
    EXPECT_GT(local(ball).y, 0.51f);                             // on its way up the arc
    EXPECT_GT(angle(ball), 20.0f);
    EXPECT_LT(angle(ball), 70.0f);
    // The exact comparison holds only if the ball is set onto its target; one that merely flew
    // past 5 would time out here.
    waitFor([&] { return local(ball).x == 5.0f; });
    EXPECT_NEAR(local(ball).y, -0.2f, 1e-5);
    frames(1);
    EXPECT_EQ(angle(ball), 0.0f);
    seconds(0.5);
    EXPECT_EQ(local(ball).x, 5.0f);
    EXPECT_NEAR(local(ball).y, -0.2f, 1e-5);
    EXPECT_FALSE(cb.hit());
    EXPECT_TRUE(logged("ROTATION"));
}

TEST_F(ProjectileTest, AHitBallFallsWithOnePushAlongItsWayAndIsHeldInTheMuzzleAfterTheStop) {
    open("Device Cannon");
    const std::string ball = "Cannon/Cannon Ball";
    const Vec3 muzzle = local(ball);
    startRun();
    // No launch by hand here: the level itself sets the cannon off, and the crates are left
    // standing in the way.
    waitFor([&] { return get<devices::CannonBall>(ball).hit(); });
    EXPECT_FLOAT_EQ(body(ball).gravityScale(), 1);
    EXPECT_TRUE(logged("CannonBall Collided False"));
    EXPECT_EQ(played("cannon-shot"), 1);
    seconds(1.5);
    EXPECT_LT(pos("Crate High").y, -1.5f);  // the stack was knocked down
    EXPECT_GT(angle("Crate High"), 1.0f);

    stopRun();
    frames(2);
    EXPECT_EQ(local(ball), muzzle);
    EXPECT_FLOAT_EQ(body(ball).gravityScale(), 0);  // held still by its rest keeper
    EXPECT_EQ(body(ball).velocity(), (Vec2{0, 0}));
    EXPECT_TRUE(get<vel::CircleCollider2D>(ball).isTrigger());
    EXPECT_TRUE(get<vel::PolygonCollider2D>(ball).isTrigger());
    EXPECT_FALSE(get<devices::CannonBall>(ball).hit());
    EXPECT_TRUE(logged("PUT BALL BACK"));

    // In the next run it is held in the muzzle, solid, every frame until the launch.
    object("Ball").setActive(false);
    startRun();
    frames(1);
    // Moved away by hand while not yet launched. One frame must bring it back to the exact muzzle
    // position, which shows that the hold is renewed during the run and not applied once at its
    // start.
    object(ball).transform().setLocalPosition({1, 1, muzzle.z});
    frames(1);
    EXPECT_EQ(local(ball), muzzle);
    EXPECT_FALSE(get<vel::CircleCollider2D>(ball).isTrigger());
}

TEST_F(ProjectileTest, ASecondHitAddsNoPushAndAFlippedCannonPushesTheOtherWay) {
    for (float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side);
        SetUp();
        open("Device Cannon");
        object("Ball").setActive(false);
        vel::Transform& root = object("Cannon").transform();
        root.setLocalScale({side, 1, 1});
        const std::string ball = "Cannon/Cannon Ball";
        launch(ball);
        // Puts the ball out on its arc, so that the hit comes in flight.
        seconds(0.2);
        hitNow(ball);
        step();
        Vec2 v = body(ball).velocity();
        // Multiplying by side gives both passes one bound: a flipped cannon's v.x of -6 becomes 6.
        EXPECT_GT(v.x * side, 5.0f);  // along its heading, which a flip mirrors
        EXPECT_GT(v.length(), 8.0f);
        hitNow(ball);
        step();
        Vec2 w = body(ball).velocity();
        EXPECT_NEAR(w.x, v.x, 1e-3);
        // One step of 0.02 s at gravity scale 1 takes 9.81 * 0.02 = 0.196 off the upward speed. A
        // second push would miss this by far more than the 0.01 allowed.
        EXPECT_NEAR(w.y, v.y - 9.81f * 0.02f, 1e-2);
        TearDown();
    }
    // gtest calls TearDown once more after the body, and the loop has already torn down its last
    // pass, so the fixture is set up again for it.
    SetUp();
}

// ---------- the catapult hand ----------

TEST_F(ProjectileTest, TheCatapultArmSwingsTenDegreesAFrameStrikesItsStopAndIsFlung) {
    open("Device Catapult");
    const std::string hand = "Catapult/Hand";
    const Vec3 pivot = local(hand);
    startRun();
    waitFor([&] { return get<ConnectedObject>(hand).animationComplete; });
    float a0 = object(hand).transform().localEulerAngles().z;
    frames(1);
    // The angle falls by 10 a frame. Counted from the rest angle of 100, the arm needs at least
    // four frames to get below 70, into the range where it meets the post.
    EXPECT_NEAR(object(hand).transform().localEulerAngles().z, a0 - 10, 1e-4);
    waitFor([&] { return get<devices::CatapultHand>(hand).hit(); });
    float at = object(hand).transform().localEulerAngles().z;
    EXPECT_GT(at, 30.0f);  // struck the stop post part-way up
    EXPECT_LT(at, 70.0f);
    seconds(0.3);
    EXPECT_GT(pos(hand).x, pos("Catapult").x + 0.6f);  // flung up and to the right
    EXPECT_GT(pos(hand).y, pos("Catapult").y + 0.6f);

    stopRun();
    frames(2);
    EXPECT_EQ(local(hand), pivot);
    EXPECT_FLOAT_EQ(object(hand).transform().localEulerAngles().z, 100);
    EXPECT_FLOAT_EQ(body(hand).gravityScale(), 0);
    EXPECT_EQ(body(hand).velocity(), (Vec2{0, 0}));
    EXPECT_TRUE(get<vel::PolygonCollider2D>(hand).isTrigger());
}

// ---------- the dart ----------

TEST_F(ProjectileTest, TheDartFliesStraightDropsTiltedWhereItHitsAndFliesOncePerPutBack) {
    open("Device Dart Launcher");
    const std::string dart = "Dart Launcher/Dart";
    auto& d = get<devices::Dart>(dart);
    EXPECT_TRUE(d.ready());
    EXPECT_EQ(body(dart).bodyType(), vel::BodyType::Static);
    EXPECT_TRUE(get<vel::PolygonCollider2D>(dart).isTrigger());
    startRun();
    frames(1);
    EXPECT_FALSE(get<vel::PolygonCollider2D>(dart).isTrigger());
    waitFor([&] { return d.flying(); });
    EXPECT_EQ(body(dart).bodyType(), vel::BodyType::Dynamic);
    float x = pos(dart).x;
    frames(1);
    // 15 units a second for one 60th of a second is 0.25 units.
    EXPECT_NEAR(pos(dart).x - x, 15.0f / 60.0f, 0.02f);
    EXPECT_EQ(get<vel::SpriteRenderer>("Dart Launcher").sprite.name, "dart-launcher-fired");
    EXPECT_EQ(played("dart-shot"), 1);
    waitFor([&] { return d.hit(); });
    EXPECT_FALSE(d.flying());
    EXPECT_FLOAT_EQ(angle(dart), 15);
    EXPECT_FLOAT_EQ(body(dart).gravityScale(), 1);
    seconds(0.5);
    EXPECT_LT(pos(dart).y, -2.0f);  // dropped at the wall's foot

    // The launcher asked again in the same run: no second flight.
    get<ConnectedObject>("Dart Launcher").launched = true;
    // The dart has flown and has not been put back since, so the raised flag must not send it off
    // again in these 18 frames.
    seconds(0.3);
    EXPECT_FALSE(d.flying());

    stopRun();
    frames(2);
    EXPECT_TRUE(d.ready());
    EXPECT_FALSE(d.hit());
    EXPECT_EQ(local(dart), devices::Dart::kRestPosition);
    EXPECT_EQ(angle(dart), 0.0f);
    EXPECT_FLOAT_EQ(body(dart).gravityScale(), 0);
    EXPECT_EQ(body(dart).bodyType(), vel::BodyType::Static);
    EXPECT_TRUE(get<vel::PolygonCollider2D>(dart).isTrigger());
    EXPECT_EQ(get<vel::SpriteRenderer>("Dart Launcher").sprite.name, "dart-launcher");
}

TEST_F(ProjectileTest, ADartStruckWhileAtRestIsNotTiltedAndGetsNoGravity) {
    open("Device Dart Launcher");
    const std::string dart = "Dart Launcher/Dart";
    // Keeps the launcher from firing, so the dart is struck during a run but before any flight.
    object("Ball").setActive(false);
    startRun();
    frames(2);
    hitNow(dart);
    frames(2);
    EXPECT_EQ(angle(dart), 0.0f);
    EXPECT_FLOAT_EQ(body(dart).gravityScale(), 0);
    EXPECT_FALSE(get<devices::Dart>(dart).hit());
}

TEST_F(ProjectileTest, TheLaunchersPuffIsOnForHalfASecond) {
    open("Device Dart Launcher");
    startRun();
    waitFor([&] { return get<ConnectedObject>("Dart Launcher").animationComplete; });
    frames(1);
    vel::GameObject* puff = object("Dart Launcher").find("Effector");
    EXPECT_TRUE(puff->activeSelf());
    // Two samples bracket the half second: 0.4 s after the first look the puff is still on, and at
    // 0.6 s it is off.
    seconds(0.4);
    EXPECT_TRUE(puff->activeSelf());
    seconds(0.2);
    EXPECT_FALSE(puff->activeSelf());
}

TEST_F(ProjectileTest, WhileItsLauncherIsHeldTheDartCountsWhatItOverlaps) {
    open("Device Dart Launcher");
    parts::Part& part = get<parts::Part>("Dart Launcher");
    vel::GameObject& post = engine->createObject("Post");
    post.transform().setPosition({3, 3, 0});
    post.addComponent<vel::BoxCollider2D>().setSize({0.2f, 0.3f});
    // Marks the launcher as held; the dart's overlaps are then added to the launcher's own part.
    part.objectTouched = true;
    vel::Transform& t = object("Dart Launcher").transform();
    // This puts the launcher at (2.25, 2.205); the point, 0.75 to the right and 0.795 up, meets
    // the post at (3, 3).
    t.setPosition({3 - 0.75f, 3 - 0.795f, -6});  // the dart's point over the post, the launcher clear of it
    step();
    EXPECT_EQ(part.collisionCount, 1);
    EXPECT_TRUE(logged("DART TOUCHED Post (BoxCollider2D)"));
    // Moving off must undo the entry: the count returns to 0, so each enter needs its matching
    // exit.
    t.setPosition({-2, 3, -6});
    step();
    EXPECT_EQ(part.collisionCount, 0);
    EXPECT_TRUE(logged("DART EXITTING Post (BoxCollider2D)"));
}

// ---------- a plate and a switch wired to devices ----------

TEST_F(ProjectileTest, APlateAndASwitchSetOffTheDevicesALevelWiresThemTo) {
    open("Device Plate And Switch");
    EXPECT_EQ(get<vel::SpriteRenderer>("Pressure Plate").sprite.name, "pressure-plate");
    startRun();
    // Plate first, switch second: each wait ends when the wired device has finished its animation,
    // and the trigger must still show its pressed sprite at that moment.
    waitFor([&] { return get<ConnectedObject>("Fist Launcher").animationComplete; });
    EXPECT_EQ(get<vel::SpriteRenderer>("Pressure Plate").sprite.name, "pressure-plate-down");
    waitFor([&] { return get<ConnectedObject>("Extending Glove/Hand").animationComplete; });
    EXPECT_EQ(get<vel::SpriteRenderer>("Push Switch").sprite.name, "push-switch-down");
    stopRun();
    step();
    EXPECT_EQ(get<vel::SpriteRenderer>("Pressure Plate").sprite.name, "pressure-plate");
    EXPECT_EQ(get<vel::SpriteRenderer>("Push Switch").sprite.name, "push-switch");
}

}  // namespace
}  // namespace test
