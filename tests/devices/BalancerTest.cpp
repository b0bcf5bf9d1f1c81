// The balancer twins: the fixed frame layout that follows the part's own, the plank's collider
// switching and once-per-stop put-back, and its overlaps while the part is held.
#include <gtest/gtest.h>

#include "devices/BalancerTopLeft.h"
#include "devices/BalancerTopRight.h"
#include "devices/DeviceFixture.h"
#include "platform/physics/PolygonCollider2D.h"

namespace test {
namespace {

using vel::Vec2;
using vel::Vec3;

class BalancerTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        openLevel("Test Balancer");
    }
    Vec3 local(const std::string& path) { return object(path).transform().localPosition(); }
    vel::PolygonCollider2D& plankCollider(const std::string& part) {
        return *object(part + "/Plank").getComponent<vel::PolygonCollider2D>();
    }
};

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5);
    EXPECT_NEAR(a.y, b.y, 1e-5);
    EXPECT_NEAR(a.z, b.z, 1e-5);
}

TEST_F(BalancerTest, BothTwinsLayTheirFramesOutOverThePartsOwnLayout) {
    struct Case {
        std::string part;
        Vec3 button;
        Vec3 frames;  // where the containers stand
    };
    const Case cases[] = {
        {"Balancer Left", {1.063459f, 1.215f, -2.3f}, {0, 0, -0.05f}},           // as the template has them
        {"Balancer Right(Clone)", {0.85f, 1.215f, -2.3f}, {-0.21f, 0, -0.02f}},  // at the plank, shifted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        expectNear(local(c.part + "/Frame/LB"), {0.9914593f, -0.223f, 0});
        expectNear(local(c.part + "/Frame/RT"), {-0.778f, 1.144f, 0});
        expectNear(local(c.part + "/Frame Alert/RT"), {1.0914593f, 1.2440001f, 0});
        expectNear(local(c.part + "/Frame Alert/Side Left"), {-0.882f, 0.474f, 0});
        expectNear(local(c.part + "/Back2shelfX"), c.button);
        expectNear(local(c.part + "/Frame"), c.frames);
        expectNear(local(c.part + "/Frame Alert"),
                   {c.frames.x, c.frames.y, c.part == "Balancer Left" ? -0.06f : -0.02f});
    }

    // Back on the shelf the part lays its button out again; the plank puts it back where it belongs.
    const std::string right = "Balancer Right(Clone)";
    drag(right, {2.5f, -1.5f});
    ASSERT_TRUE(part(right).isUsed());
    part(right).BackToShelf();
    frames(1);
    expectNear(local(right + "/Back2shelfX"), {0.85f, 1.215f, -2.3f});
}

TEST_F(BalancerTest, TheLayoutFollowsThePartsEvenWhenThePlankIsMadeFirst) {
    // A balancer built in code with its plank's behaviour created before the part's: the part's own
    // layout (every corner at its centre, for a fixed part) must not be the one that stays.
    vel::GameObject& root = engine->createObject("Seesaw");
    vel::GameObject& plank = engine->createObject("Plank", &root);
    plank.transform().setLocalPosition({0, 0.3730003f, 0});
    plank.addComponent<vel::PolygonCollider2D>().setPaths(
        {{{-0.95f, -0.08f}, {0.95f, -0.08f}, {0.95f, 0.08f}}});
    plank.addComponent<devices::BalancerTopRight>();
    for (const char* t : {"Part Frame", "Part Frame Alert", "Part Back2shelfX"}) {
        vel::GameObject* o = engine->instantiate(t, {0, 0, 0});
        o->name = std::string(t).substr(5);
        o->setParent(&root, false);
    }
    root.addComponent<Part>();
    frames(1);
    expectNear(root.find("Frame/LT")->transform().localPosition(), {0.9914593f, 1.144f, 0});
    expectNear(root.find("Frame Alert/Side Bottom")->transform().localPosition(), {0.113f, -0.328f, 0});
    expectNear(root.find("Back2shelfX")->transform().localPosition(), {0.85f, 1.215f, -2.3f});
    expectNear(root.find("Frame")->transform().localPosition(), {-0.21f, 0, 0});
}

TEST_F(BalancerTest, APlankTippedInARunIsPutBackOncePerStopAndSensesAgain) {
    const std::string bal = "Balancer Left";
    auto& plank = *object(bal + "/Plank").getComponent<devices::BalancerTopLeft>();
    EXPECT_TRUE(plankCollider(bal).isTrigger());  // as the template makes it
    EXPECT_TRUE(plank.isRestarted());
    EXPECT_NEAR(signedAngle(angle(bal + "/Plank")), -30, 1e-3);

    startRun();
    frames(1);
    EXPECT_FALSE(plankCollider(bal).isTrigger());
    EXPECT_FALSE(plank.isRestarted());
    seconds(2);  // the heavy ball lands on the high end and tips it over the fulcrum
    EXPECT_GT(signedAngle(angle(bal + "/Plank")), 10);

    stopRun();
    frames(1);
    EXPECT_TRUE(plankCollider(bal).isTrigger());
    EXPECT_NEAR(signedAngle(angle(bal + "/Plank")), -30, 1e-3);
    expectNear(local(bal + "/Plank"), {0, 0.3730003f, -0.02f});
    EXPECT_NEAR(body(bal + "/Plank").angularVelocity(), 0, 1e-3);

    // Later frames of the same stop leave it alone.
    object(bal + "/Plank").transform().setEulerZ(10);
    frames(5);
    EXPECT_NEAR(signedAngle(angle(bal + "/Plank")), 10, 1e-3);

    // A new run makes it solid and a new stop puts it back again.
    startRun();
    frames(1);
    EXPECT_FALSE(plankCollider(bal).isTrigger());
    stopRun();
    frames(1);
    EXPECT_NEAR(signedAngle(angle(bal + "/Plank")), -30, 1e-3);
}

TEST_F(BalancerTest, EachTwinReturnsToItsRestAngleWhicheverWayItTipped) {
    struct Case {
        std::string part;
        float rest;
    };
    for (const Case& c : {Case{"Balancer Left", -30}, Case{"Balancer Right(Clone)", 30}}) {
        for (float tipped : {-60.0f, 45.0f}) {
            SCOPED_TRACE(c.part + " tipped to " + std::to_string(tipped));
            startRun();
            frames(2);
            object(c.part + "/Plank").transform().setEulerZ(tipped);
            body(c.part + "/Plank").setAngularVelocity(200);
            frames(2);
            stopRun();
            frames(2);
            EXPECT_NEAR(signedAngle(angle(c.part + "/Plank")), c.rest, 1e-3);
            EXPECT_NEAR(body(c.part + "/Plank").angularVelocity(), 0, 1e-3);
        }
    }
}

TEST_F(BalancerTest, ThePlanksOverlapsLightThePartsAlertButItsOwnControlsDoNot) {
    const std::string right = "Balancer Right(Clone)";
    // Only the plank's raised end reaches the heavy ball waiting in the air; the stand is well clear.
    const Vec2 wanted = pos("Ball Heavy").xy() - Vec2{0.82f, 0.848f};  // the raised end at the ball's centre
    press(right);
    moveTo({pos(right).x, wanted.y});  // up out of the shelf first, clear of the wall
    moveTo(wanted);
    moveTo(wanted + (wanted - pos(right).xy()));  // less the grip's offset from the part's origin
    frames(3);
    ASSERT_NEAR(pos(right).x, wanted.x, 0.01f);
    ASSERT_NEAR(pos(right).y, wanted.y, 0.01f);
    EXPECT_TRUE(logged("Child Object TriggerEnter"));
    EXPECT_GT(part(right).collisionCount, 0);
    EXPECT_TRUE(part(right).alertShown());
    release();
    frames(2);
    EXPECT_FALSE(part(right).isUsed());  // refused: back in its cubby
    EXPECT_EQ(pos(right).xy(), part(right).shelfSpot());

    // In the open it lands: its grab area and back-to-shelf button, which overlap the plank, never count.
    drag(right, {2.5f, -1.0f});
    EXPECT_TRUE(part(right).isUsed());
    EXPECT_FALSE(part(right).alertShown());
}

}  // namespace
}  // namespace test
