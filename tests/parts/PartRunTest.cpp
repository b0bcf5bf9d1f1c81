// Launch and put-back of shelf, placed and fixed parts; turning, swinging, targets, collision sounds,
// the interactive look.
#include <gtest/gtest.h>

#include "parts/PartFixture.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace test {
namespace {

using vel::Vec2;
using vel::Vec3;

// Drives parts through launch and put-back and checks what each kind does in between. A test flips
// the shared run flags through startRun or stopRun, and the parts act on them at a physics step,
// so a step or a stretch of time has to pass before anything is checked. Shelf parts are hidden or
// launched depending on whether they were dragged into the level first, while fixed parts come
// from the scene or from a renamed template. Other tests call the collision handler directly, to
// control the timing of contacts, and read the recording audio device.
class PartRunTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        open("Parts Run");
    }
    vel::Rigidbody2D& body(const std::string& name) { return *object(name).getComponent<vel::Rigidbody2D>(); }
    /// A fixed part made from a template (a plain name, as a level scene gives it), set up next frame.
    Part& fixed(const std::string& templ, const std::string& name, Vec3 at) {
        // The part has not had its set-up yet, so the new name and any fields the caller changes
        // are in place when the next frame runs it.
        Part& p = spawn(templ, at);
        p.gameObject().name = name;
        return p;
    }
    uint64_t steps() const { return engine->time().fixedStepCount; }
    // A frame need not contain a physics step, so one frame after a flag change may be too early
    // to see its effect. The loop ends only if game time is advancing.
    void step() {  // runs frames until one more physics step has been taken
        uint64_t n = steps();
        while (steps() == n) frames(1);
    }
};

TEST_F(PartRunTest, AShelfPartLeftOnTheShelfHidesForTheRunAndComesBack) {
    const std::string ball = "Ball Light(Clone)";
    Part& p = part(ball);
    Vec3 at = pos(ball);
    startRun();
    step();
    EXPECT_TRUE(p.isHidden());
    EXPECT_FALSE(p.isLaunched());
    // Hiding lifts the part 100 units straight up, so the check is relative to the shelf position
    // read before the run.
    EXPECT_NEAR(pos(ball).y, at.y + 100, 1e-3);
    EXPECT_TRUE(object(ball).getComponent<vel::CircleCollider2D>()->isTrigger());
    seconds(1);
    EXPECT_NEAR(pos(ball).y, at.y + 100, 1e-3);  // not launched: it does not fall
    stopRun();
    step();
    EXPECT_FALSE(p.isHidden());
    EXPECT_TRUE(p.partRestarted);
    EXPECT_EQ(pos(ball), at);
    EXPECT_TRUE(object(ball).getComponent<vel::CircleCollider2D>()->isTrigger());
    EXPECT_FALSE(LevelManager::levelStarted);
}

TEST_F(PartRunTest, APlacedPartFallsAndIsPutBackStillAtItsPlace) {
    const std::string crate = "Crate(Clone)";
    drag(crate, {-5, 0});
    Part& p = part(crate);
    ASSERT_TRUE(p.isUsed());
    auto* poly = object(crate).getComponent<vel::PolygonCollider2D>();
    // Until launch a placed part is only a trigger; the launch makes it solid and lets its body
    // move.
    EXPECT_TRUE(poly->isTrigger());
    startRun();
    step();
    EXPECT_TRUE(p.isLaunched());
    EXPECT_FALSE(p.partRestarted);
    EXPECT_FALSE(poly->isTrigger());
    EXPECT_FALSE(body(crate).isKinematic());
    EXPECT_FALSE(object(crate).find("Frame")->activeSelf());
    EXPECT_FALSE(object(crate).find("Back2shelfX")->activeSelf());
    seconds(1.5);
    // The crate's centre rests half its height above the ground: -2.8 + 0.5 = -2.3.
    EXPECT_NEAR(pos(crate).y, -2.3f, 0.05f);  // resting on the ground, whose top is at -2.8
    // Its touch box, on a body of its own, went along.
    EXPECT_EQ(object(crate).find("TouchBox")->transform().localPosition(), (Vec3{0, 0, 0}));
    stopRun();
    step();
    EXPECT_FALSE(p.isLaunched());
    EXPECT_TRUE(p.partRestarted);
    EXPECT_NEAR(pos(crate).x, -5, 1e-4);
    EXPECT_NEAR(pos(crate).y, 0, 1e-4);
    EXPECT_TRUE(body(crate).isKinematic());
    // With no gravity and no leftover motion the part cannot drift from its place, which the
    // one-second wait below confirms.
    EXPECT_FLOAT_EQ(body(crate).gravityScale(), 0);
    EXPECT_EQ(body(crate).velocity(), (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(body(crate).angularVelocity(), 0);
    EXPECT_TRUE(poly->isTrigger());
    EXPECT_TRUE(object(crate).find("Frame")->activeSelf());  // placed: its frame and buttons are back
    vel::Transform& button = object(crate).find("Back2shelfX")->transform();
    // The button is a child of the crate, so its world x is the crate's -5 plus its own local
    // offset. This shows that the children came back along with the body.
    EXPECT_NEAR(button.position().x, -5 + button.localPosition().x, 1e-4);
    seconds(1);
    EXPECT_NEAR(pos(crate).y, 0, 1e-4);  // and it stays
    // A second run launches it again.
    startRun();
    seconds(1.5);
    EXPECT_NEAR(pos(crate).y, -2.3f, 0.05f);
}

TEST_F(PartRunTest, APartFrozenBothWaysKeepsItsVelocityAtThePutBackAndOnlyTurnsBack) {
    const std::string name = "Frozen Crate";
    EXPECT_EQ(body(name).constraints(), vel::RigidbodyConstraints2D::FreezeAll);
    // Loosen the body itself, so what the put-back does to its motion can be seen.
    body(name).setConstraints(vel::RigidbodyConstraints2D::None);
    startRun();
    step();
    ASSERT_TRUE(part(name).isLaunched());
    object(name).transform().setLocalEulerAngles({0, 0, 40});
    body(name).setVelocity({0.5f, 0});
    // The spinner gets the same push as the crate and serves as the contrast: the put-back has to
    // cancel its motion but leave the crate's alone.
    body("Spinner").setVelocity({0.5f, 0});
    stopRun();
    step();
    // The angle returns from 40 to the 10 the crate was set up with, although its velocity and
    // position are left as they are.
    EXPECT_NEAR(object(name).transform().eulerZ(), 10, 1e-4);
    EXPECT_EQ(body(name).velocity(), (Vec2{0.5f, 0}));
    EXPECT_GT(pos(name).x, -1);  // not moved back either
    // A part that is not frozen both ways is stilled and moved back.
    EXPECT_EQ(body("Spinner").velocity(), (Vec2{0, 0}));
    EXPECT_NEAR(pos("Spinner").x, -3, 1e-4);
}

TEST_F(PartRunTest, ATurningPartTurnsEveryStepAndSnapsBackAtThePutBack) {
    vel::Transform& t = object("Spinner").transform();
    uint64_t n0 = steps();
    float a0 = t.eulerZ();
    frames(30);
    uint64_t n = steps() - n0;
    // Guards against a run with hardly any physics steps, where the angle check would prove
    // little.
    ASSERT_GT(n, 10u);
    // Each step takes off 2 degrees, so the expected angle comes from the steps counted, not from
    // the frames. For example, 25 steps from 0 give -50, which reads as 310.
    EXPECT_NEAR(t.eulerZ(), vel::wrapDegrees(a0 - 2.0f * n), 1e-3);  // clockwise, before any run
    startRun();
    frames(20);
    stopRun();
    step();
    // Snapped to its set-up angle, then turned once more in the same step.
    EXPECT_NEAR(t.eulerZ(), 358, 1e-3);
    step();
    EXPECT_NEAR(t.eulerZ(), 356, 1e-3);
}

TEST_F(PartRunTest, ASwingingPartReversesAtItsLimits) {
    vel::Transform& t = object("Swing").transform();
    // Both start at the far end of the scale, so the first reading replaces them. Sampling after
    // every step keeps a turning point from slipping by unseen.
    float lo = 360, hi = 0;
    for (int i = 0; i < 200; ++i) {
        step();
        lo = std::min(lo, t.eulerZ());
        hi = std::max(hi, t.eulerZ());
    }
    EXPECT_NEAR(lo, 299, 1e-3);
    EXPECT_NEAR(hi, 351, 1e-3);
}

TEST_F(PartRunTest, ATargetCountsOncePerRun) {
    startRun();
    seconds(3);
    EXPECT_EQ(LevelManager::targetsCompleted, 1);
    EXPECT_TRUE(part("Target Ball").targetReached);
    EXPECT_EQ(loggedCount("TARGET1"), 1);
    EXPECT_TRUE(logged("Collided object reached Goal"));
    stopRun();
    step();
    // stopRun clears only the shared count; the part's own flag is cleared by its put-back, and
    // without that the second run could not count it again.
    EXPECT_FALSE(part("Target Ball").targetReached);
    EXPECT_NEAR(pos("Target Ball").y, 1, 1e-4);
    startRun();
    seconds(3);
    EXPECT_EQ(LevelManager::targetsCompleted, 1);
    // The log is not cleared between runs, so the second run's line adds to the first.
    EXPECT_EQ(loggedCount("TARGET1"), 2);
}

TEST_F(PartRunTest, ATargetPartCountsAtTheGoalOrAsItsRulesSay) {
    struct Case {
        const char* sensorTag;
        const char* ownTag;
        bool anyCollision;
        int counted;
    };
    // A goal sensor counts, and an untagged one counts only if the part accepts any collision or
    // is itself tagged Goal. An Effector sensor does not count even for a part tagged Goal.
    for (Case c : {Case{"Goal", "Part", false, 1}, Case{"Untagged", "Part", false, 0},
                   Case{"Untagged", "Part", true, 1}, Case{"Untagged", "Goal", false, 1},
                   Case{"Effector", "Goal", false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.sensorTag << " " << c.ownTag << " " << c.anyCollision);
        // Each case loads the scene afresh, because the one before leaves its run going and its
        // sensor and ball in place.
        open("Parts Run");
        object("Target Ball").setActive(false);  // only the ball under test may count
        Part& ball = fixed("Ball Light", "Falling Target", {-7, 2, 0});
        ball.targetPart = true;
        ball.anyCollision = c.anyCollision;
        ball.gameObject().tag = c.ownTag;
        vel::GameObject& sensor = engine->createObject("Sensor");
        sensor.tag = c.sensorTag;
        sensor.transform().setLocalPosition({-7, 0, 0});
        // As a trigger the sensor reports the ball without stopping it, so the ball falls through
        // from y 2.
        sensor.addComponent<vel::BoxCollider2D>().setTrigger(true);
        frames(1);
        startRun();
        seconds(2);
        EXPECT_EQ(LevelManager::targetsCompleted, c.counted);
        EXPECT_EQ(ball.targetReached, c.counted == 1);
    }
}

TEST_F(PartRunTest, CollisionSoundsWaitTheirDelay) {
    struct Case {
        double gap;
        size_t sounds;
    };
    // The two gaps bracket the delay: after 0.5 s, or 30 frames, the second hit is still silent,
    // and after 0.8 s, or 48 frames, it is heard.
    for (Case c : {Case{0.5, 1}, Case{0.8, 2}}) {
        SCOPED_TRACE(c.gap);
        open("Parts Run");
        audio.clear();
        Part& p = part("Frozen Crate");
        // The contacts are made by hand and name two different objects, so only the time between
        // them can silence the second.
        vel::Collision2D a, b;
        a.gameObject = &object("Spinner");
        b.gameObject = &object("Swing");
        startRun();
        step();
        p.onCollisionEnter(a);
        seconds(c.gap);
        p.onCollisionEnter(b);
        EXPECT_EQ(audio.count("hit-wood"), c.sounds);
    }
}

TEST_F(PartRunTest, CollisionSoundsKeepQuietUnderAScreenWithSoundOffOrAtRest) {
    struct Case {
        bool running, screen;
        int soundSetting;
        size_t sounds;
    };
    // Only the first case meets all the conditions; each of the others breaks one of them: a
    // screen is up, sound is off, or no run has started.
    for (Case c : {Case{true, false, 1, 1}, Case{true, true, 1, 0}, Case{true, false, 0, 0}, Case{false, false, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.running << c.screen << c.soundSetting);
        open("Parts Run");
        audio.clear();
        store.setInt(core::kSound, c.soundSetting);
        LevelManager::canvasDisplayed = c.screen;
        if (c.running) startRun();
        step();
        vel::Collision2D a;
        a.gameObject = &object("Spinner");
        part("Frozen Crate").onCollisionEnter(a);
        EXPECT_EQ(audio.count("hit-wood"), c.sounds);
        EXPECT_EQ(audio.played().empty() ? 0.0f : audio.played().back().volume, c.sounds ? 1.0f : 0.0f);
        // The next case loads its scene and runs a frame before it sets this flag again, so it
        // must not be left on.
        LevelManager::canvasDisplayed = false;
    }
}

TEST_F(PartRunTest, TheSoundComesBackAfterItsDelayEvenWhenWhatItHitIsGone) {
    vel::GameObject& gone = engine->createObject("Balloon");
    Part& p = part("Frozen Crate");
    startRun();
    step();
    vel::Collision2D a, b;
    a.gameObject = &gone;
    b.gameObject = &object("Spinner");
    p.onCollisionEnter(a);
    // The object goes while the delay from its hit is still running, so the end of the delay
    // cannot depend on it.
    engine->destroy(&gone);
    seconds(0.8);
    p.onCollisionEnter(b);
    EXPECT_EQ(audio.count("hit-wood"), 2u);
}

TEST_F(PartRunTest, ARealKnockMakesOneSound) {
    drag("Crate(Clone)", {-5, -1.5f});
    // Drops whatever was recorded during the drag, leaving only the sounds of the fall.
    audio.clear();
    startRun();
    seconds(2);
    // Two seconds cover the short fall from -1.5 to -2.3 and the settling after it, which must not
    // add a second knock.
    EXPECT_EQ(audio.count("hit-wood"), 1u);
}

TEST_F(PartRunTest, AnInteractivePartLightsUpAtItsFirstContactAndGoesDarkAtTheStop) {
    Part& lamp = fixed("Crate", "Lamp", {-7, -2.3f, 0});
    lamp.interactive = true;
    // Without gravity the lamp does not fall by itself and stays under the dropped ball.
    lamp.gravity = false;
    lamp.defaultSprite.name = "crate";
    lamp.enabledSprite.name = "block-stone";
    Part& ball = fixed("Ball Heavy", "Dropper", {-7, 0.5f, 0});
    (void)ball;
    frames(1);
    auto* r = object("Lamp").getComponent<vel::SpriteRenderer>();
    auto* poly = object("Lamp").getComponent<vel::PolygonCollider2D>();
    startRun();
    seconds(1.5);
    EXPECT_EQ(r->sprite.name, "block-stone");
    // The lamp's top is at about -2.3 + 0.5 = -1.8, so a ball that had passed through it would be
    // found lower, near the ground.
    EXPECT_GT(pos("Dropper").y, -1.85f);  // it landed on the lamp
    stopRun();
    step();
    EXPECT_EQ(r->sprite.name, "crate");
    EXPECT_TRUE(poly->enabled());
    // A fixed part's collider stays as its scene made it, so the next run plays like the first.
    EXPECT_FALSE(poly->isTrigger());
    // The second run repeats the drop to show that the lamp is still solid and lights up again
    // after a stop.
    startRun();
    seconds(1.5);
    EXPECT_GT(pos("Dropper").y, -1.85f);
    EXPECT_EQ(r->sprite.name, "block-stone");
}

TEST_F(PartRunTest, AnInteractiveShelfPartSensesAgainAfterTheStop) {
    Part& p = part("Crate(Clone)");
    // Unlike the lamp, this crate has already had its set-up, so these fields change on a live
    // part before its first launch.
    p.interactive = true;
    p.defaultSprite.name = "crate";
    p.enabledSprite.name = "block-stone";
    drag("Crate(Clone)", {-5, 0});
    auto* r = object("Crate(Clone)").getComponent<vel::SpriteRenderer>();
    auto* poly = object("Crate(Clone)").getComponent<vel::PolygonCollider2D>();
    startRun();
    seconds(1.5);
    EXPECT_EQ(r->sprite.name, "block-stone");  // it hit the ground
    EXPECT_FALSE(poly->isTrigger());
    EXPECT_NEAR(pos("Crate(Clone)").y, -2.3f, 0.05f);  // its new outline still stands on the ground
    stopRun();
    step();
    EXPECT_EQ(r->sprite.name, "crate");
    // A shelf part goes back to being a trigger at the stop, where the fixed lamp stays solid.
    EXPECT_TRUE(poly->isTrigger());
    EXPECT_TRUE(poly->enabled());
}

TEST_F(PartRunTest, FlipsSurviveAStopButTheAngleGoesBack) {
    Part& p = spawn("Incline Left", {-0.63f, 1, -6});
    // Tilted before its set-up frame, so 20 degrees is the angle the put-back returns to.
    p.transform().setLocalEulerAngles({0, 0, 20});
    frames(1);
    const std::string name = p.gameObject().name;
    pressAt(p.shelfSpot());
    moveTo({-4.5f, 0});
    release();
    ASSERT_TRUE(p.isUsed());
    seconds(0.3);
    p.OnDoubleClick(false);
    // Lets the flip window close before the run, so the flip has been settled as kept.
    seconds(0.3);
    ASSERT_EQ(p.hFlip(), -1);
    // Mirroring turns the tilt the other way: 360 - 20 = 340.
    EXPECT_NEAR(p.transform().eulerZ(), 340, 1e-3);
    startRun();
    seconds(0.5);
    stopRun();
    step();
    EXPECT_LT(p.transform().localScale().x, 0);
    EXPECT_EQ(p.hFlip(), -1);
    // The put-back restores the set-up angle, not the 340 the part had at launch, while the
    // mirrored scale and the flip state stay.
    EXPECT_NEAR(p.transform().eulerZ(), 20, 1e-3);
}

TEST_F(PartRunTest, DisableColAtLaunchTurnsThePolygonOffForTheRun) {
    drag("Crate(Clone)", {-5, 0});
    Part& p = part("Crate(Clone)");
    p.disableColAtLaunch = true;
    auto* poly = object("Crate(Clone)").getComponent<vel::PolygonCollider2D>();
    startRun();
    step();
    EXPECT_FALSE(poly->enabled());
    seconds(1.5);
    // A crate held up by the ground would rest at -2.3, so anything below -3 has gone past the
    // ground's top at -2.8.
    EXPECT_LT(pos("Crate(Clone)").y, -3);  // through the ground
    stopRun();
    step();
    EXPECT_TRUE(poly->enabled());
    EXPECT_TRUE(poly->isTrigger());
}

}  // namespace
}  // namespace test
