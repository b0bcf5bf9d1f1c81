// Values outside the world's range never reach Box2D, whoever hands them to a body: a behaviour
// moving a transform to infinity, a speed of NaN, a scale of 1e39. Box2D would assert (abort).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/Log.h"
#include "support/PhysicsKit.h"
#include "support/TestEngine.h"

using namespace vel;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool finite(b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Counts over the whole log, so a test clears the log just before the part it wants to measure.
size_t warnings() {
    size_t n = 0;
    for (const LogLine& l : Log::lines()) n += l.level == LogLevel::Warning;
    return n;
}

// A dynamic box on a ground that gets a collider but no Rigidbody2D. The engine is declared first
// because members are initialised in that order and both objects are made in it. The two steps in
// the constructor run before a test reads its starting position.
struct Fixture {
    std::unique_ptr<Engine> engine = test::makeEngine();
    GameObject& ground = test::makeObject(*engine, "Ground", {0, -1});
    GameObject& box = test::makeObject(*engine, "Box", {0, 0});  // resting on the ground
    Rigidbody2D* body = nullptr;
    Fixture() {
        test::addBox(ground, {10, 1});
        body = &test::addBody(box, BodyType::Dynamic);
        test::addBox(box, {1, 1});
        test::steps(*engine, 2);
    }
    // The head of Box2D's list is the body created last; the tests rely on that being the box's.
    b2Body& b2() { return *world().box2d().GetBodyList(); }
    PhysicsWorld& world() { return engine->system<PhysicsWorld>(); }
};

// Each case hands over one bad value, runs ten steps and then checks three things: the Box2D state
// is still finite, exactly one warning was logged, and good values work again.
TEST(WorldRangeTest, BadValuesHandedToABodyAreRefusedWithAWarning) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> act;
        bool staysPut;  // the body must not have moved
    };
    const Case cases[] = {
        {"position 1e39 (infinite as a float)",
         [](Fixture& f) { f.box.transform().setLocalPosition({static_cast<float>(1e39), 1, 0}); }, true},
        {"position NaN", [](Fixture& f) { f.box.transform().setLocalPosition({0, kNaN, 0}); }, true},
        {"position beyond the world", [](Fixture& f) { f.box.transform().setLocalPosition({0, 2e5f, 0}); }, true},
        {"angle infinite", [](Fixture& f) { f.box.transform().setLocalEulerAngles({0, 0, kInf}); }, true},
        {"scale infinite", [](Fixture& f) { f.box.transform().setLocalScale({kInf, 1, 1}); }, false},
        {"scale beyond the world", [](Fixture& f) { f.box.transform().setLocalScale({1, 3e5f, 1}); }, false},
        {"velocity infinite", [](Fixture& f) { f.body->setVelocity({kInf, 0}); }, false},
        {"velocity NaN", [](Fixture& f) { f.body->setVelocity({0, kNaN}); }, false},
        {"angular velocity infinite", [](Fixture& f) { f.body->setAngularVelocity(-kInf); }, false},
        {"force infinite", [](Fixture& f) { f.body->addForce({kInf, 0}); }, false},
        {"impulse NaN", [](Fixture& f) { f.body->addForce({kNaN, 0}, ForceMode::Impulse); }, false},
        {"torque infinite", [](Fixture& f) { f.body->addTorque(kInf); }, false},
        {"mass NaN", [](Fixture& f) { f.body->setMass(kNaN); }, false},
        {"gravity scale infinite", [](Fixture& f) { f.body->setGravityScale(kInf); }, false},
        {"drag NaN", [](Fixture& f) { f.body->setLinearDrag(kNaN); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case, so nothing a bad value leaves behind can reach the next one.
        Fixture f;
        b2Vec2 before = f.b2().GetPosition();
        // Cleared after the setup, so the count below covers only the bad value and the steps that
        // follow it.
        Log::clear();
        c.act(f);
        // Ten steps rather than one, so a warning repeated at each step would show up as a count
        // above 1.
        test::steps(*f.engine, 10);
        EXPECT_TRUE(finite(f.b2().GetPosition()));
        EXPECT_TRUE(finite(f.b2().GetLinearVelocity()));
        EXPECT_TRUE(std::isfinite(f.b2().GetAngle()));
        EXPECT_TRUE(std::isfinite(f.b2().GetAngularVelocity()));
        EXPECT_TRUE(std::isfinite(f.b2().GetMass()));
        if (c.staysPut) {
            // The slack allows for the small movement of a resting box under the solver.
            EXPECT_LT(b2Distance(f.b2().GetPosition(), before), 0.05f);
        }
        EXPECT_EQ(warnings(), 1u) << (Log::lines().empty() ? "" : Log::lines().back().text);  // one line, not one a step
        // A good value afterwards is taken as usual.
        f.box.transform().setLocalPosition({2, 3, 0});
        // Angle, scale and velocity are all reset whichever case ran, since any of them may be the
        // one that was given a bad value.
        f.box.transform().setLocalEulerAngles({0, 0, 0});
        f.box.transform().setLocalScale({1, 1, 1});
        f.body->setVelocity({0, 0});
        test::steps(*f.engine, 1);
        // Only x is compared: the velocity was zeroed, so nothing should push the box sideways,
        // while gravity acts on y.
        EXPECT_NEAR(f.b2().GetPosition().x, 2, 1e-3);
        // No good mass is set above, so after the NaN case this shows that the refused mass was
        // not kept.
        EXPECT_EQ(f.body->mass() > 0 && std::isfinite(f.body->mass()), true);
    }
    Log::clear();
}

// Here the position is already infinite when the body is created, so there is no earlier good
// position to fall back on.
TEST(WorldRangeTest, ABodyMadeOutsideTheWorldStartsInsideIt) {
    auto engine = test::makeEngine();
    GameObject& far = test::makeObject(*engine, "Far", {kInf, 0});
    Log::clear();
    test::addBody(far, BodyType::Dynamic);
    test::addCircle(far, 0.5f);
    test::steps(*engine, 5);
    b2Body* b = engine->system<PhysicsWorld>().box2d().GetBodyList();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(finite(b->GetPosition()));
    // The move is named; its shape cannot be placed until the object comes back into the world.
    EXPECT_GE(warnings(), 1u);
    // The upper bound holds over five steps, so neither warning may repeat at each step.
    EXPECT_LE(warnings(), 2u);
    far.transform().setLocalPosition({1, 2, 0});
    test::steps(*engine, 1);
    // The pointer was taken before the move, so the same Box2D body must have been kept; the
    // tolerance leaves room for one step of falling.
    EXPECT_NEAR(b->GetPosition().y, 2, 0.05);
    EXPECT_NE(b->GetFixtureList(), nullptr);
    Log::clear();
}

}  // namespace
