// Rigid bodies: falling and resting, body kinds, freezes, gravity scale, forces, mass, bounciness,
// and bodies following their transforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "support/PhysicsKit.h"
#include "support/TestEngine.h"

using namespace vel;
using test::addBody;
using test::addBox;
using test::addCircle;
using test::makeObject;
using test::steps;

namespace {

// The expected falls below are worked out with this value, so it has to equal the gravity of the
// world under test.
constexpr float kG = 9.81f;
// Fifty of these steps make one second, so a step is 0.02 s.
constexpr float kDt = TimeState::kFixedStep;

// Semi-implicit Euler from rest, as Box2D integrates: the drop after n steps.
float dropAfter(int n, float gravityScale = 1) {
    // Velocity is updated before position, so step k moves the body by k times g dt², and the sum
    // of 1 to n is n(n + 1) / 2. For 25 steps that is 9.81 * 0.0004 * 325 = 1.275, where the exact
    // parabola would give 1.226. The tests' tolerances are tighter than that gap. It holds only
    // for a body that starts at rest and has no drag.
    return gravityScale * kG * kDt * kDt * n * (n + 1) / 2.0f;
}

bool contains(const std::vector<Collider2D*>& v, const Collider2D* c) {
    return std::find(v.begin(), v.end(), c) != v.end();
}

// GoogleTest builds a new fixture for each test, so each starts with its own engine and world. The
// contact log is not cleared here; a test that reads it has to clear it first.
class RigidbodyTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = test::makeEngine();
    PhysicsWorld& world() { return engine->system<PhysicsWorld>(); }
};

// ---------- falling and resting ----------

enum class Ground { NoBody, StaticBody, KinematicBody };

class LandingTest : public RigidbodyTest, public ::testing::WithParamInterface<Ground> {};

// Runs the same fall over ground without a body, with a static one and with a kinematic one, which
// must all hold the ball alike.
TEST_P(LandingTest, DynamicBodyFallsAndRestsOnTheGround) {
    GameObject& ground = makeObject(*engine, "Ground", {0, 0});
    if (GetParam() == Ground::StaticBody) addBody(ground, BodyType::Static);
    if (GetParam() == Ground::KinematicBody) addBody(ground, BodyType::Kinematic);
    addBox(ground, {10, 1});
    GameObject& ball = makeObject(*engine, "Ball", {0, 5});
    Rigidbody2D& rb = addBody(ball, BodyType::Dynamic);
    addCircle(ball, 0.5f);

    // Still in free fall: the ball has dropped 1.275 of the 4 units between its underside and the
    // ground's top face.
    steps(*engine, 25);
    EXPECT_NEAR(ball.transform().position().y, 5 - dropAfter(25), 1e-3f);
    EXPECT_NEAR(rb.velocity().y, -kG * kDt * 25, 1e-3f);

    // The ball lands around step 45, which leaves about a hundred steps to settle.
    steps(*engine, 125);
    // Resting on the top face (y 0.5), give or take Box2D's contact slop and polygon skin.
    EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.02f);
    EXPECT_NEAR(ball.transform().position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity().y, 0.0f, 0.05f);
    // Compared exactly, because after a step the transform has to hold the body's own position and
    // not a recomputed one.
    EXPECT_EQ(ball.transform().position().xy(), rb.position());
    EXPECT_EQ(ground.transform().position(), Vec3(0, 0, 0));  // nothing pushed the ground
}

INSTANTIATE_TEST_SUITE_P(Grounds, LandingTest,
                         ::testing::Values(Ground::NoBody, Ground::StaticBody, Ground::KinematicBody));

TEST_F(RigidbodyTest, KinematicAndStaticBodiesIgnoreGravityAndContacts) {
    GameObject& mover = makeObject(*engine, "Mover", {0, 0});
    Rigidbody2D& kin = addBody(mover, BodyType::Kinematic);
    addBox(mover, {4, 0.5f});
    // A kinematic body moves by its velocity alone, so one second at speed 1 takes it to x = 1.
    kin.setVelocity({1, 0});
    GameObject& post = makeObject(*engine, "Post", {8, 0});
    addBody(post, BodyType::Static);
    addBox(post, {1, 1});
    GameObject& crate = makeObject(*engine, "Crate", {0, 2});
    addBody(crate, BodyType::Dynamic);
    addBox(crate, {1, 1});

    steps(*engine, 50);  // one second
    EXPECT_NEAR(mover.transform().position().x, 1.0f, 1e-4f);
    EXPECT_EQ(mover.transform().position().y, 0.0f);  // the crate landed on it and did not push it down
    // Crate and mover touch when their centres are 0.5 + 0.25 = 0.75 apart; the bound leaves a
    // little for contact slop.
    EXPECT_GT(crate.transform().position().y, 0.7f);  // resting on the mover, not through it
    EXPECT_EQ(post.transform().position(), Vec3(8, 0, 0));
}

// ---------- freezes ----------

struct FreezeCase {
    // Becomes the test's name suffix, so it has to be unique and without spaces.
    const char* name;
    RigidbodyConstraints2D constraints;
    // These repeat by hand what the constraints above freeze, so the expectations don't depend on
    // decoding the flags.
    bool x, y, rotation;  // frozen
};

class FreezeTest : public RigidbodyTest, public ::testing::WithParamInterface<FreezeCase> {};

// Checks a freeze in three stages: against a starting velocity, gravity and a hit; after release;
// and again once the object has been moved by hand. Axes that are not frozen must really move, or
// a body stuck for another reason would pass.
TEST_P(FreezeTest, FrozenAxesHoldThroughMotionGravityAndHits) {
    const FreezeCase& fc = GetParam();
    GameObject& box = makeObject(*engine, "Box", {0, 3});
    Rigidbody2D& rb = addBody(box, BodyType::Dynamic);
    addBox(box, {1, 1});
    // The freeze is in force before the velocities are set, so the frozen parts of those
    // velocities must have no effect either.
    rb.setConstraints(fc.constraints);
    rb.setVelocity({2, 3});
    rb.setAngularVelocity(90);
    // A ball thrown at its corner pushes and turns it where it may move.
    GameObject& ball = makeObject(*engine, "Ball", {-4, 3.3f});
    Rigidbody2D& brb = addBody(ball, BodyType::Dynamic, 0);
    addCircle(ball, 0.3f);
    brb.setMass(5);
    // The ball flies without gravity and covers 0.24 a step. With 3.2 between it and the box's
    // side, it hits at about step 14, well within the 40 steps.
    brb.setVelocity({12, 0});

    steps(*engine, 40);
    Vec3 p = box.transform().position();
    float angle = box.transform().eulerZ();
    // Frozen axes are compared exactly: a hold that only pulled the body back after each step
    // could leave a small drift.
    if (fc.x) {
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(rb.velocity().x, 0.0f);
    } else {
        EXPECT_GT(std::abs(p.x), 0.1f);
    }
    if (fc.y) {
        EXPECT_EQ(p.y, 3.0f);
        EXPECT_EQ(rb.velocity().y, 0.0f);
    } else {
        EXPECT_GT(std::abs(p.y - 3), 0.1f);
    }
    if (fc.rotation) {
        EXPECT_EQ(angle, 0.0f);
        EXPECT_EQ(rb.angularVelocity(), 0.0f);
    } else {
        // The angle is read as 0 to 360, so the smaller of the two distances counts: 350 is a turn
        // of 10, not of 350.
        EXPECT_GT(std::min(angle, 360 - angle), 1.0f);
    }

    // Released, the axis moves again; moving the object by hand moves the hold with it.
    rb.setConstraints(RigidbodyConstraints2D::None);
    // Five steps at speed 1 move the box 0.1, enough to tell that the release worked.
    rb.setVelocity({1, 1});
    steps(*engine, 5);
    EXPECT_NE(box.transform().position().x, p.x);
    rb.setConstraints(fc.constraints);
    // The freeze was put back at the old place, so reading exactly 5 ten steps later shows that
    // the hold follows a move by hand and doesn't pull the box back.
    box.transform().setPosition({5, 5, 0});
    steps(*engine, 10);
    if (fc.x) {
        EXPECT_EQ(box.transform().position().x, 5.0f);
    }
    if (fc.y) {
        EXPECT_EQ(box.transform().position().y, 5.0f);
    }
}

// Each row's three booleans have to agree with its constraints. The combined case also shows that
// joining two flags leaves the third axis, y, free.
INSTANTIATE_TEST_SUITE_P(
    Constraints, FreezeTest,
    ::testing::Values(FreezeCase{"X", RigidbodyConstraints2D::FreezePositionX, true, false, false},
                      FreezeCase{"Y", RigidbodyConstraints2D::FreezePositionY, false, true, false},
                      FreezeCase{"Rotation", RigidbodyConstraints2D::FreezeRotation, false, false, true},
                      FreezeCase{
                          "XAndRotation",
                          RigidbodyConstraints2D::FreezePositionX | RigidbodyConstraints2D::FreezeRotation,
                          true, false, true},
                      FreezeCase{"All", RigidbodyConstraints2D::FreezeAll, true, true, true}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------- gravity scale, forces, mass ----------

TEST_F(RigidbodyTest, GravityScaleScalesTheFallAndZeroFloats) {
    const float scales[] = {0, 0.5f, 1, 2};
    std::vector<GameObject*> objs;
    for (int i = 0; i < 4; ++i) {
        // Three units apart with a radius of 0.5, so the bodies never touch and each fall is
        // undisturbed.
        GameObject& o = makeObject(*engine, "Body " + std::to_string(i), {3.0f * i, 10});
        addBody(o, BodyType::Dynamic, scales[i]);
        addCircle(o, 0.5f);
        objs.push_back(&o);
    }
    // The body without gravity gets a push, so floating is shown as steady motion and not just as
    // standing still: (0, 10) plus (1, 2) for one second is (1, 12).
    objs[0]->getComponent<Rigidbody2D>()->setVelocity({1, 2});
    steps(*engine, 50);
    EXPECT_NEAR(objs[0]->transform().position().x, 1.0f, 1e-4f);  // straight on at its own speed
    EXPECT_NEAR(objs[0]->transform().position().y, 12.0f, 1e-4f);
    // Over 50 steps the drop is about 5.0 at scale 1, so 2.5 at half and 10 at double.
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(objs[i]->transform().position().y, 10 - dropAfter(50, scales[i]), 2e-3f) << i;

    objs[0]->getComponent<Rigidbody2D>()->setGravityScale(1);
    // Stopped first, because dropAfter counts from rest.
    objs[0]->getComponent<Rigidbody2D>()->setVelocity({0, 0});
    steps(*engine, 10);
    EXPECT_NEAR(objs[0]->transform().position().y, 12 - dropAfter(10), 1e-3f);
}

// Pushes once, from its physics-step hook, as devices do.
class OneShotPush final : public Behaviour {
public:
    Vec2 force;
    bool done = false;
    void fixedUpdate() override {
        // The hook runs on every physics step; without this the push would be repeated and the
        // velocity would keep growing.
        if (done) return;
        gameObject().getComponent<Rigidbody2D>()->addForce(force, ForceMode::Force);
        done = true;
    }
};

TEST_F(RigidbodyTest, ContinuousForceChangesVelocityByForceTimesStepOverMassForOneStep) {
    // Different masses show the division: 25000 * 0.02 is 500, which gives speeds of 0.5, 0.2 and
    // 12.5.
    for (float mass : {1000.0f, 2500.0f, 40.0f}) {
        GameObject& o = makeObject(*engine, "Ball", {0, 0});
        Rigidbody2D& rb = addBody(o, BodyType::Dynamic, 0);
        addCircle(o, 0.5f);
        rb.setMass(mass);
        o.addComponent<OneShotPush>().force = {25000, 0};
        steps(*engine, 1);
        float expected = 25000 * kDt / mass;
        // The tolerance scales with the expected speed, so the light and the heavy ball are held
        // to the same relative accuracy.
        EXPECT_NEAR(rb.velocity().x, expected, expected * 1e-5f) << mass;
        steps(*engine, 5);  // the force lasted one step only
        EXPECT_NEAR(rb.velocity().x, expected, expected * 1e-5f) << mass;
        EXPECT_EQ(rb.velocity().y, 0.0f);
        // The next ball is made at the same spot, where two solid circles would overlap and push
        // each other apart.
        engine->destroy(&o);
        steps(*engine, 1);
    }
}

TEST_F(RigidbodyTest, ImpulseChangesVelocityAtOnceAndMassIsTheWholeBodys) {
    GameObject& o = makeObject(*engine, "Cart", {0, 0});
    Rigidbody2D& rb = addBody(o, BodyType::Dynamic, 0);
    addBox(o, {1, 1});
    GameObject& load = makeObject(*engine, "Load", {0, 1}, 0, &o);
    addBox(load, {2, 2});  // a child's collider adds shape, not mass
    // Set after both colliders are on, so the 3 has to stand for the whole body whatever the size
    // of its shapes.
    rb.setMass(3);
    rb.addForce({6, 0}, ForceMode::Impulse);
    // No step has run: the impulse acts inside the call, and 6 / 3 = 2.
    EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-5f);
    // Kinematic and static bodies take no force.
    rb.setKinematic(true);
    rb.addForce({6, 0}, ForceMode::Impulse);
    // It stays at 2 and doesn't rise to 4, which also shows that turning kinematic keeps the
    // velocity.
    EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-5f);
}

// Takes one body from kinematic to dynamic, static and back to kinematic, checking after each
// change that nothing of the former kind lingers.
TEST_F(RigidbodyTest, BodyTypeChangesTakeEffectAtOnce) {
    GameObject& o = makeObject(*engine, "Part", {0, 5});
    Rigidbody2D& rb = addBody(o, BodyType::Kinematic);
    addBox(o, {1, 1});
    EXPECT_TRUE(rb.isKinematic());
    steps(*engine, 20);
    EXPECT_EQ(o.transform().position().y, 5.0f);

    rb.setKinematic(false);  // launched: falls from the next step
    EXPECT_EQ(rb.bodyType(), BodyType::Dynamic);
    steps(*engine, 20);
    // Equal to a fall from rest, so the 20 kinematic steps stored up no gravity.
    EXPECT_NEAR(o.transform().position().y, 5 - dropAfter(20), 1e-3f);

    rb.setBodyType(BodyType::Static);
    float y = o.transform().position().y;
    // Read before any step: becoming static clears the falling speed within the call.
    EXPECT_EQ(rb.velocity(), Vec2(0, 0));
    steps(*engine, 20);
    EXPECT_EQ(o.transform().position().y, y);

    rb.setVelocity({0, 0});
    rb.setGravityScale(0);
    rb.setKinematic(true);
    o.transform().setPosition({1, 5, 0});  // put back by hand, as a stop does
    steps(*engine, 5);
    // Exact, because neither leftover speed nor gravity may shift a part that was put back by
    // hand.
    EXPECT_EQ(o.transform().position(), Vec3(1, 5, 0));
}

// ---------- bounciness ----------

struct BounceCase {
    float bounciness;
    // The centre starts at 4 and rests at 1, so it falls 3, and the rebound height goes with the
    // square of the bounciness: 0 gives 1, 0.5 gives 1 + 0.75 = 1.75, and 1 gives 4. The bands
    // leave room for stepping error around these.
    float lowest, highest;  // the highest point after the first bounce
};

class BounceTest : public RigidbodyTest, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(BounceTest, BouncinessSetsTheReboundHeight) {
    GameObject& ground = makeObject(*engine, "Ground", {0, 0});
    addBox(ground, {10, 1});
    GameObject& ball = makeObject(*engine, "Ball", {0, 4});
    addBody(ball, BodyType::Dynamic);
    addCircle(ball, 0.5f).setBounciness(GetParam().bounciness);
    bool bounced = false;
    // Starts below any height the ball can reach, so the first sample taken replaces it.
    float highest = -1;
    for (int i = 0; i < 200; ++i) {
        steps(*engine, 1);
        float vy = ball.getComponent<Rigidbody2D>()->velocity().y;
        if (!bounced && vy > 0.5f) bounced = true;
        // Heights count only after the bounce, or the starting height of 4 would win. A ball with
        // no bounciness never rises fast enough to set the flag, so it is sampled from step 61 on;
        // it lands near step 39 and is at rest by then.
        if (bounced || i > 60) highest = std::max(highest, ball.transform().position().y);
    }
    EXPECT_GE(highest, GetParam().lowest);
    EXPECT_LE(highest, GetParam().highest);
}

INSTANTIATE_TEST_SUITE_P(Materials, BounceTest,
                         ::testing::Values(BounceCase{0.0f, 0.9f, 1.05f}, BounceCase{0.5f, 1.55f, 1.95f},
                                           BounceCase{1.0f, 3.6f, 4.05f}));

TEST_F(RigidbodyTest, FrictionHoldsABoxOnASlopeUntilItIsTakenAway) {
    // The negative angle turns the slope clockwise, so downhill is towards positive x. The crate
    // gets the same angle and lands flat.
    GameObject& slope = makeObject(*engine, "Slope", {0, 0}, -15);
    addBox(slope, {20, 1});
    GameObject& crate = makeObject(*engine, "Crate", {0, 1.2f}, -15);
    addBody(crate, BodyType::Dynamic);
    BoxCollider2D& box = addBox(crate, {1, 1});
    steps(*engine, 60);  // settled: friction 0.4 holds it on a slope of tan 15° = 0.27
    float x = crate.transform().position().x;
    steps(*engine, 30);
    EXPECT_NEAR(crate.transform().position().x, x, 0.01f);
    box.setFriction(0);  // the resting contact takes the new mix at once
    steps(*engine, 30);
    // Without friction it slides at g sin 15°, about 2.5, which takes it roughly 0.45 along x in
    // 30 steps.
    EXPECT_GT(crate.transform().position().x, x + 0.2f);
}

// Box2D skips sleeping bodies, so a crate left asleep would hang in the air after its support is
// gone. Each case removes the support in a different way, and each has to wake the crate.
TEST_F(RigidbodyTest, ASleepingBodyFallsWhenItsSupportGoes) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> takeAway;
    };
    const Case cases[] = {
        {"disabled", [](GameObject& s) { s.getComponent<Collider2D>()->setEnabled(false); }},
        {"made a trigger", [](GameObject& s) { s.getComponent<Collider2D>()->setTrigger(true); }},
        {"deactivated", [](GameObject& s) { s.setActive(false); }},
        {"moved away",
         [](GameObject& s) {
             s.transform().setPosition({0, -5, 0});
         }},
        {"shrunk",
         [](GameObject& s) {
             // The support now reaches only 0.1 to each side, while the crate starts 0.35 to 0.85
             // from its centre, so nothing is left under it.
             s.getComponent<BoxCollider2D>()->setSize({0.2f, 1});
         }},
        {"made dynamic", [](GameObject& s) { s.getComponent<Rigidbody2D>()->setKinematic(false); }},
    };
    float x = 0;
    for (const Case& c : cases) {
        GameObject& support = makeObject(*engine, "Support", {x, 0});
        addBody(support, BodyType::Kinematic);
        addBox(support, {2, 1});
        // Set off centre for the shrinking case, but still wholly above the support, which reaches
        // 1 to each side.
        GameObject& crate = makeObject(*engine, "Crate", {x + 0.6f, 1});
        Rigidbody2D& rb = addBody(crate, BodyType::Dynamic);
        addBox(crate, {0.5f, 0.5f});
        steps(*engine, 150);
        // Without this check a crate that never fell asleep would fall anyway and prove nothing
        // about waking.
        ASSERT_FALSE(rb.isAwake()) << c.what;
        float y = crate.transform().position().y;
        c.takeAway(support);
        // A free fall of 20 steps is about 0.82, well past the 0.3 asked for.
        steps(*engine, 20);
        EXPECT_LT(crate.transform().position().y, y - 0.3f) << c.what;
        // Earlier supports and crates stay in the world, so each case gets its own place.
        x += 10;
    }
}

TEST_F(RigidbodyTest, DragSlowsABodyAsBox2DDampsIt) {
    GameObject& o = makeObject(*engine, "Puck", {0, 0});
    Rigidbody2D& rb = addBody(o, BodyType::Dynamic, 0);
    addCircle(o, 0.5f);
    rb.setLinearDrag(2);
    rb.setAngularDrag(0);
    rb.setVelocity({3, 0});
    rb.setAngularVelocity(90);
    steps(*engine, 1);
    // Box2D divides by 1 + dt * drag, here 3 / 1.04 = 2.8846. An exponential decay would give
    // 2.8824, which the tolerance tells apart.
    EXPECT_NEAR(rb.velocity().x, 3 / (1 + kDt * 2), 1e-5f);
    // With no angular drag the turn keeps its speed, so the linear drag must not leak into it.
    EXPECT_NEAR(rb.angularVelocity(), 90.0f, 1e-3f);
}

// ---------- following the transform ----------

TEST_F(RigidbodyTest, MovingAnObjectThroughItsTransformMovesItsBodyAtOnce) {
    GameObject& o = makeObject(*engine, "Part", {0, 0});
    Rigidbody2D& rb = addBody(o, BodyType::Dynamic, 0);
    BoxCollider2D& plank = addBox(o, {2, 0.2f});
    GameObject& knob = makeObject(*engine, "Knob", {1.5f, 0}, 0, &o);
    CircleCollider2D& knobCollider = addCircle(knob, 0.2f);
    steps(*engine, 1);

    o.transform().setPosition({4, 1, 0});
    o.transform().setEulerZ(90);
    // Read without a step in between: body and queries have to follow the transform as soon as it
    // is set.
    EXPECT_EQ(rb.position(), Vec2(4, 1));
    EXPECT_NEAR(rb.rotation(), 90.0f, 1e-4f);
    // Turned about (4, 1), the plank covers x 3.9 to 4.1 and y 0 to 2. The next point would lie on
    // it had only the move arrived, and (0, 0) is where it used to be.
    EXPECT_TRUE(contains(world().collidersAtPoint({4, 1.9f}), &plank));  // turned upright
    EXPECT_FALSE(contains(world().collidersAtPoint({4.9f, 1}), &plank));
    EXPECT_FALSE(contains(world().collidersAtPoint({0, 0}), &plank));
    // The knob sits 1.5 along the parent's own x axis, which now points up: 1 + 1.5 = 2.5.
    EXPECT_TRUE(contains(world().collidersAtPoint({4, 2.5f}), &knobCollider));  // the child came along

    // A child moved on its own moves its collider on the body.
    knob.transform().setLocalPosition({-1.5f, 0, 0});
    EXPECT_TRUE(contains(world().collidersAtPoint({4, -0.5f}), &knobCollider));
    EXPECT_EQ(knobCollider.attachedRigidbody(), &rb);

    // The body goes on from where it was put, with its velocity.
    rb.setVelocity({1, 0});
    steps(*engine, 50);
    // One second at speed 1 along the world's x axis; the body's quarter turn doesn't turn its
    // velocity.
    EXPECT_NEAR(o.transform().position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(o.transform().position().y, 1.0f, 1e-4f);
}

TEST_F(RigidbodyTest, BodyUnderATurnedScaledParentWritesItsWorldPoseBack) {
    // The child's local (1, 0) is scaled to (2, 0), turned to (0, 2) and moved to (10, 2).
    GameObject& holder = makeObject(*engine, "Holder", {10, 0}, 90);
    holder.transform().setLocalScale({2, 2, 1});
    GameObject& o = makeObject(*engine, "Weight", {1, 0}, 0, &holder);  // world (10, 2)
    Rigidbody2D& rb = addBody(o, BodyType::Dynamic);
    addCircle(o, 0.25f);
    EXPECT_NEAR(rb.position().x, 10.0f, 1e-5f);
    EXPECT_NEAR(rb.position().y, 2.0f, 1e-5f);
    steps(*engine, 25);
    Vec3 w = o.transform().position();
    EXPECT_NEAR(w.x, 10.0f, 1e-4f);
    // The fall is measured in world units. Down in the world is the child's negative local x at
    // half size, so writing the world pose straight into the local position would fail here.
    EXPECT_NEAR(w.y, 2 - dropAfter(25), 1e-3f);
    EXPECT_NEAR(w.x, rb.position().x, 1e-4f);
    EXPECT_NEAR(w.y, rb.position().y, 1e-4f);
    // Only the child is written back; a body must not drag its parent along.
    EXPECT_EQ(holder.transform().position(), Vec3(10, 0, 0));
}

TEST_F(RigidbodyTest, InactiveObjectsAreOutOfTheSimulationAndComeBackWhereTheyWerePut) {
    GameObject& o = makeObject(*engine, "Crate", {0, 5});
    addBody(o, BodyType::Dynamic);
    BoxCollider2D& box = addBox(o, {1, 1});
    o.setActive(false);
    // The collider is gone from queries at once, not at the next step.
    EXPECT_TRUE(world().collidersAtPoint({0, 5}).empty());
    steps(*engine, 20);
    EXPECT_EQ(o.transform().position(), Vec3(0, 5, 0));
    o.transform().setPosition({3, 3, 0});
    o.setActive(true);
    EXPECT_TRUE(contains(world().collidersAtPoint({3, 3}), &box));
    steps(*engine, 10);
    // Falls from rest at the new place, so the steps spent inactive added no speed.
    EXPECT_NEAR(o.transform().position().y, 3 - dropAfter(10), 1e-3f);
}

TEST_F(RigidbodyTest, KeptBodiesCarryOnIntoTheNextScenesFreshWorld) {
    // A first scene is loaded so that the later load replaces one and has an old world to leave
    // behind.
    engine->loadSceneNow("Hooks");
    GameObject& kept = makeObject(*engine, "Kept", {0, 10});
    Rigidbody2D& rb = addBody(kept, BodyType::Dynamic);
    // A trigger, so it reports the coin and falls on through without being slowed. The two circles
    // just touch at the start and still overlap after ten steps, so the contact is open when the
    // scene changes.
    addCircle(kept, 0.5f, true);
    kept.addComponent<test::ContactLog>();
    GameObject& coin = makeObject(*engine, "Coin", {0, 9});
    addCircle(coin, 0.5f, true);
    engine->dontDestroyOnLoad(&kept);
    test::contacts().clear();
    steps(*engine, 10);
    EXPECT_EQ(test::contacts(), std::vector<std::string>{"Kept enter Coin"});
    // Taken before the load, to compare with what the body carries into the new world.
    Vec2 v = rb.velocity();
    float y = kept.transform().position().y;

    engine->loadSceneNow("Second");
    int bodies = 0;
    for (b2Body* b = world().box2d().GetBodyList(); b; b = b->GetNext()) ++bodies;
    EXPECT_EQ(bodies, 2);  // the kept body and the world's own anchor: nothing of the old scene
    EXPECT_EQ(rb.velocity(), v);
    steps(*engine, 1);
    // One more step continues the same fall: gravity is added to the kept velocity first, then the
    // new velocity moves the body.
    EXPECT_NEAR(kept.transform().position().y, y + (v.y - 9.81f * kDt) * kDt, 1e-4f);
    EXPECT_EQ(test::contacts(), std::vector<std::string>{"Kept enter Coin"});  // the load ended it silently
}

}  // namespace
