// Force areas: push along their angle, once a body, only while on.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/AreaEffector2D.h"
#include "support/PhysicsKit.h"
#include "support/TestEngine.h"

using namespace vel;
using test::addBody;
using test::addBox;
using test::addCircle;
using test::makeObject;
using test::steps;

namespace {

// Measures the push of force areas by running a counted number of fixed steps and comparing a
// ball's velocity with force × step ÷ mass. Tests build their scenes with fan() and ball() on the
// fixture's fresh engine. The step that first finds a body in an area gives no push, so n pushes
// take n + 1 steps. That extra step is needed again after the effector's object has been
// deactivated and reactivated.
constexpr float kDt = TimeState::kFixedStep;

class AreaEffectorTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = test::makeEngine();

    AreaEffector2D& fan(Vec2 pos, float turn, float angle, float magnitude) {
        GameObject& o = makeObject(*engine, "Effector", pos, turn);
        addBox(o, {4, 4}, true);
        auto& fx = o.addComponent<AreaEffector2D>();
        fx.forceAngle = angle;
        fx.forceMagnitude = magnitude;
        return fx;
    }
    // The mass of 2 is the divisor in the expected velocities, so changing it here means changing
    // them too.
    Rigidbody2D& ball(const std::string& name, Vec2 pos, BodyType type = BodyType::Dynamic) {
        GameObject& o = makeObject(*engine, name, pos);
        Rigidbody2D& rb = addBody(o, type, 0);
        addCircle(o, 0.3f);
        rb.setMass(2);
        return rb;
    }
};

TEST_F(AreaEffectorTest, PushesAlongItsAngleRelativeToItsTurnOrInTheWorld) {
    struct Case {
        float turn, angle;
        bool global;
        float expectedDegrees;
    };
    // A local angle adds to the object's turn: -90 + 90 gives 0 and 30 + 225 gives 255. The global
    // case ignores the turn of 30 and stays at 90.
    const Case cases[] = {{0, 0, false, 0}, {-90, 90, false, 0}, {30, 225, false, 255}, {30, 90, true, 90}};
    for (const Case& c : cases) {
        AreaEffector2D& fx = fan({0, 0}, c.turn, c.angle, 10);
        fx.useGlobalAngle = c.global;
        Rigidbody2D& rb = ball("Ball", {0, 0});
        steps(*engine, 1);  // the step that finds the ball in the area
        EXPECT_EQ(rb.velocity(), Vec2(0, 0));
        steps(*engine, 1);
        float dv = 10 * kDt / 2;  // force × step ÷ mass
        float rad = c.expectedDegrees * kDegToRad;
        EXPECT_NEAR(rb.velocity().x, dv * std::cos(rad), 1e-5f) << c.turn << " " << c.angle;
        EXPECT_NEAR(rb.velocity().y, dv * std::sin(rad), 1e-5f) << c.turn << " " << c.angle;
        // Both objects must go before the next case puts its own pair at the origin, or the old
        // fan would push the new ball as well.
        engine->destroy(&fx.gameObject());
        engine->destroy(&rb.gameObject());
        steps(*engine, 1);
    }
}

TEST_F(AreaEffectorTest, PushesEachDynamicBodyInsideOnceAndStopsWhenSwitchedOff) {
    AreaEffector2D& fx = fan({0, 0}, 0, 0, 10);
    Rigidbody2D& inside = ball("Inside", {0, 0});
    GameObject& extra = makeObject(*engine, "Extra", {0.5f, 0}, 0, &inside.gameObject());
    addCircle(extra, 0.2f);  // a second collider in the area: still one push
    Rigidbody2D& outside = ball("Outside", {10, 0});
    Rigidbody2D& kinematic = ball("Kinematic", {0, 1}, BodyType::Kinematic);

    steps(*engine, 11);  // found in the first, pushed in the next ten
    EXPECT_NEAR(inside.velocity().x, 10 * (10 * kDt / 2), 1e-4f);
    EXPECT_EQ(outside.velocity(), Vec2(0, 0));
    EXPECT_EQ(kinematic.velocity(), Vec2(0, 0));

    // Its object deactivated: no push, the body coasts.
    Vec2 v = inside.velocity();
    fx.gameObject().setActive(false);
    steps(*engine, 5);
    EXPECT_EQ(inside.velocity(), v);
    fx.gameObject().setActive(true);
    // One step to find the ball again, one to push it. The ball has coasted only about 0.2 units
    // by now, well within the area's reach of 2.
    steps(*engine, 2);
    EXPECT_NEAR(inside.velocity().x, v.x + 10 * kDt / 2, 1e-4f);
    // The component disabled, or its trigger switched off: no push either.
    v = inside.velocity();
    fx.setEnabled(false);
    steps(*engine, 3);
    EXPECT_EQ(inside.velocity(), v);
    fx.setEnabled(true);
    // The effector is enabled again first, so only the disabled trigger can be what holds back the
    // push.
    fx.gameObject().getComponent<Collider2D>()->setEnabled(false);
    steps(*engine, 3);
    EXPECT_EQ(inside.velocity(), v);
}

TEST_F(AreaEffectorTest, AMirroredEffectorKeepsItsAngle) {
    AreaEffector2D& fx = fan({0, 0}, 0, 30, 10);
    // If the mirror turned the angle too, 30 would become 150 and the x velocity would be
    // negative. The 0.1 below is 10 × 0.02 ÷ 2, one push.
    fx.gameObject().transform().setLocalScale({-1, 1, 1});
    Rigidbody2D& rb = ball("Ball", {0, 0});
    steps(*engine, 2);
    EXPECT_NEAR(rb.velocity().x, 0.1f * std::cos(30 * kDegToRad), 1e-5f);
    EXPECT_NEAR(rb.velocity().y, 0.1f * std::sin(30 * kDegToRad), 1e-5f);
}

TEST_F(AreaEffectorTest, WithLayersItPushesOnlyBodiesWhoseColliderIsOnOneOfThem) {
    AreaEffector2D& fx = fan({0, 0}, 0, 0, 10);
    fx.layers = {15};
    Rigidbody2D& iron = ball("Iron", {0, 0.5f});
    iron.gameObject().layer = 15;
    Rigidbody2D& rubber = ball("Rubber", {0, -0.5f});
    // A body carrying a collider on layer 15 below it is pushed too: the collider in the area counts.
    Rigidbody2D& cart = ball("Cart", {1, 0});
    // With the cart's own circle off, the plate is its only collider in the area, so the push can
    // come only through the child's layer.
    cart.gameObject().getComponent<Collider2D>()->setEnabled(false);
    GameObject& plate = makeObject(*engine, "Plate", {0, 0}, 0, &cart.gameObject());
    plate.layer = 15;
    addCircle(plate, 0.3f);
    steps(*engine, 2);
    EXPECT_NEAR(iron.velocity().x, 10 * kDt / 2, 1e-5f);
    EXPECT_NEAR(cart.velocity().x, 10 * kDt / 2, 1e-5f);
    EXPECT_EQ(rubber.velocity(), Vec2(0, 0));
}

}  // namespace
