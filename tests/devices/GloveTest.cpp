// The extending glove, the boxer gloves and the travelling fist, on the shipped templates.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <utility>

#include "devices/ActuatorFixture.h"
#include "devices/BoxerGlove.h"
#include "devices/BoxerGloveAction.h"
#include "devices/BoxerGloveLeft.h"
#include "devices/ConnectedObject.h"
#include "devices/Glove.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace test {
namespace {

using devices::ConnectedObject;
using vel::RigidbodyConstraints2D;
using vel::Vec3;

// ---------- the extending glove ----------

class ExtendingGloveTest : public ActuatorTest {
protected:
    void SetUp() override {
        ActuatorTest::SetUp();
        open("Device Extending Glove");
    }
    // Path from the scene's root object to the sliding hand; the tests add "/Extra Layer" or
    // "/Audio" to it to reach the arm and the sound source.
    const std::string hand = "Extending Glove/Hand";
    ConnectedObject& connected() { return get<ConnectedObject>(hand); }
    devices::Glove& glove() { return get<devices::Glove>(hand); }
    // Polls once a frame and stops early. The limit is in seconds at 60 frames each, so the
    // default 3 allows 180 frames. The closing ASSERT leaves only this helper, so a timeout is
    // recorded as a failure while the calling test runs on.
    void waitFor(const std::function<bool()>& done, double limit = 3) {
        for (int i = 0; i < static_cast<int>(limit * 60) && !done(); ++i) frames(1);
        ASSERT_TRUE(done());
    }
};

TEST_F(ExtendingGloveTest, TheBallOnTheTriggerSendsTheHandOutToItsMarkWhereItLocks) {
    const float mark = pos("Extending Glove/Mark").x;
    startRun();
    // The launch completes before the hand arrives, so the look, sound and solid collider are
    // checked here, between the two waits.
    waitFor([&] { return connected().animationComplete; });
    EXPECT_EQ(get<vel::SpriteRenderer>(hand).sprite.name, "glove-hand-punch");
    EXPECT_TRUE(get<vel::SpriteRenderer>(hand + "/Extra Layer").enabled());  // the arm shows
    EXPECT_TRUE(get<vel::AudioSource>(hand + "/Audio").enabled());
    EXPECT_FALSE(get<vel::PolygonCollider2D>(hand).isTrigger());
    waitFor([&] { return glove().reached(); });
    // The hand moves in discrete steps and may pass the mark before it locks, so the accepted
    // range runs from the mark to just under 0.1 beyond it.
    EXPECT_GE(pos(hand).x, mark);
    EXPECT_LT(pos(hand).x, mark + 0.1f);
    EXPECT_EQ(body(hand).constraints(), RigidbodyConstraints2D::FreezeAll);
    EXPECT_EQ(loggedCount("Reached Position"), 1);
    EXPECT_GT(loggedCount("MOVING GLOVE"), 10);
    float locked = pos(hand).x;
    seconds(0.5);
    // Compared exactly: with every axis frozen the hand must not drift at all in half a second,
    // even against the ball.
    EXPECT_EQ(pos(hand).x, locked);
    // Pushed at least 0.8 from -1.12, so the ball must end to the right of -0.32.
    EXPECT_GT(pos("Target Ball").x, -1.12f + 0.8f);  // the blue ball was pushed along

    stopRun();
    frames(3);
    EXPECT_NEAR(local(hand).x, devices::Glove::kRestX, 1e-6);
    EXPECT_TRUE(get<vel::PolygonCollider2D>(hand).isTrigger());
    // The freeze on x is lifted again, or the hand could not slide at the next launch; y and
    // rotation stay frozen so that it keeps to its line.
    EXPECT_EQ(body(hand).constraints(),
              RigidbodyConstraints2D::FreezePositionY | RigidbodyConstraints2D::FreezeRotation);
    EXPECT_FALSE(glove().reached());
    EXPECT_GT(loggedCount("PUT HAND BACK"), 1);  // every frame of the put-back
}

TEST_F(ExtendingGloveTest, TheScissorArmReachesFromInsideTheHousingToTheCuffAllTheWayOut) {
    // The housing's outline spans x -0.45 to 0.35 of the part; the arm's picture is 1.5 long.
    const float housingLeft = pos("Extending Glove").x - 0.45f, housingRight = housingLeft + 0.8f;
    const std::string arm = hand + "/Extra Layer";
    auto armEnds = [&] {
        // The arm is stretched by its scale, so its world length is the picture's length times
        // lossyScale; half of that on each side of its centre gives the two ends.
        const float half = devices::Glove::kArmLength / 2 * object(arm).transform().lossyScale().x;
        return std::pair{pos(arm).x - half, pos(arm).x + half};
    };
    startRun();
    int sliding = 0;
    for (int i = 0; i < 180 && !glove().reached(); ++i) {
        frames(1);
        // Until the launch shows the arm there is nothing to measure, so these frames are skipped
        // and not counted.
        if (!get<vel::SpriteRenderer>(arm).enabled()) continue;
        ++sliding;
        auto [left, right] = armEnds();
        EXPECT_GT(left, housingLeft) << "frame " << i;  // never out of the housing's back
        EXPECT_LT(left, housingRight) << "frame " << i;
        EXPECT_NEAR(right, pos(hand).x - 0.2f, 1e-4) << "frame " << i;  // always at the cuff
    }
    ASSERT_TRUE(glove().reached());
    // Guards the checks inside the loop: had the arm never been shown, they would all have been
    // skipped and the test would pass without measuring anything.
    EXPECT_GT(sliding, 10);
    // Locked at the mark, the arm has its picture's own length.
    EXPECT_NEAR(armEnds().second - armEnds().first, 1.5f, 0.1f);
}

TEST_F(ExtendingGloveTest, OnlyARunAfterAStopHoldsTheHandBackBeforeTheLaunch) {
    // Without the ball nothing presses the trigger, so both runs stay in the time before a launch.
    object("Ball").setActive(false);
    vel::Transform& t = object(hand).transform();
    // First run of the level: nothing holds the hand before a launch.
    startRun();
    frames(1);
    // Moves the hand well off its rest position, so that a hold would show by pulling it back.
    t.setLocalPosition({0.5f, 0, t.localPosition().z});
    frames(2);
    EXPECT_NEAR(local(hand).x, 0.5f, 1e-6);
    stopRun();
    frames(2);
    // A run after a stop: held at 0.269 every frame until the launch.
    startRun();
    frames(1);
    t.setLocalPosition({0.5f, 0, t.localPosition().z});
    frames(1);
    EXPECT_NEAR(local(hand).x, devices::Glove::kRestX, 1e-6);
}

TEST_F(ExtendingGloveTest, AFlippedGloveSlidesTheWayItFacesAndStillReachesItsMark) {
    vel::Transform& root = object("Extending Glove").transform();
    Vec3 s = root.localScale();
    root.setLocalScale({-s.x, s.y, s.z});
    // Read after the flip, since the mark is a child of the part and is mirrored with it; the next
    // check makes sure it now lies left of the hand.
    const float mark = pos("Extending Glove/Mark").x;
    ASSERT_LT(mark, pos(hand).x);
    object("Ball").transform().setPosition({-1.95f, 0, -6});  // over the mirrored trigger
    startRun();
    waitFor([&] { return glove().reached(); });
    // The bounds are mirrored too: coming from the right, the hand stops on the mark or less than
    // 0.1 to its left.
    EXPECT_LE(pos(hand).x, mark);
    EXPECT_GT(pos(hand).x, mark - 0.1f);
}

TEST_F(ExtendingGloveTest, WhileItsPartIsHeldTheHandCountsWhatItOverlaps) {
    parts::Part& part = get<parts::Part>("Extending Glove");
    vel::GameObject& post = engine->createObject("Post");
    post.transform().setPosition({3, 2, 0});
    // The post is 0.2 wide around x 3, so it begins at 2.9. The part is later put at 3 - 0.46 =
    // 2.54, where its housing ends at 2.54 + 0.35 = 2.89, just short of the post. The differing z
    // does not matter to 2D physics.
    post.addComponent<vel::BoxCollider2D>().setSize({0.2f, 1});
    vel::GameObject& handle = engine->createObject("Handle");
    // The handle has the post's size and is approached in the same way, so its tag is what must
    // keep it out of the count.
    handle.tag = "PartControls";
    handle.transform().setPosition({5, 2, 0});
    handle.addComponent<vel::BoxCollider2D>().setSize({0.2f, 1});
    part.objectTouched = true;
    vel::Transform& t = object("Extending Glove").transform();
    // Only the hand's fist reaches past the housing to the post.
    t.setPosition({3 - 0.46f, 2, -6});
    // Overlaps are found in a physics step, and a single frame may not contain one, so the test
    // waits for a step after each move.
    step();
    EXPECT_EQ(part.collisionCount, 1);
    EXPECT_TRUE(logged("GLOVE TOUCHED Post (BoxCollider2D)"));
    t.setPosition({0, 2, -6});
    step();
    EXPECT_EQ(part.collisionCount, 0);
    EXPECT_TRUE(logged("GLOVE EXITTING Post (BoxCollider2D)"));
    // A part's handle is never counted.
    t.setPosition({5 - 0.46f, 2, -6});
    step();
    EXPECT_EQ(part.collisionCount, 0);
    // Not held: nothing is counted.
    part.objectTouched = false;
    // The same spot that gave a count of 1 above, so only the cleared objectTouched can account
    // for the 0.
    t.setPosition({3 - 0.46f, 2, -6});
    step();
    EXPECT_EQ(part.collisionCount, 0);
}

// ---------- the boxer glove and its mirror twin ----------

struct Twin {
    const char* scene;
    const char* part;
    // Expected x values and speeds are multiplied by this, so one set of numbers serves both
    // twins: the capsule rests at 1.33 for the right glove and -1.33 for the left.
    float side;  // +1 punches right
    // How the capsule is made to strike: true means it turns from trigger to solid, false that it
    // is switched from disabled to enabled.
    bool armsBySolid;
};

class BoxerGloveTest : public ActuatorTest, public ::testing::WithParamInterface<Twin> {
protected:
    void SetUp() override {
        ActuatorTest::SetUp();
        open(GetParam().scene);
    }
    std::string glove() const { return std::string(GetParam().part) + "/Glove"; }
    vel::CapsuleCollider2D& capsule() { return get<vel::CapsuleCollider2D>(glove()); }
    bool armed() { return GetParam().armsBySolid ? !capsule().isTrigger() : capsule().enabled(); }
    std::string sprite() { return get<vel::SpriteRenderer>(GetParam().part).sprite.name; }
    std::string frame(int n) const {
        return std::string(GetParam().side > 0 ? "boxer-glove-" : "boxer-glove-left-") + std::to_string(n);
    }
    // The twins are separate component classes with no shared type used here, so the right one is
    // looked for first and the left one taken if it is absent.
    bool punched() {
        if (auto* g = object(glove()).getComponent<devices::BoxerGlove>()) return g->punched();
        return get<devices::BoxerGloveLeft>(glove()).punched();
    }
    // Delivers the ball's contact straight to each behaviour on the glove, so a test can cause one
    // at a chosen moment without the ball being there.
    void touch() {
        vel::Collider2D& ball = get<vel::CircleCollider2D>("Ball");
        for (auto* b : object(glove()).getComponents<vel::Behaviour>()) b->onTriggerEnter(ball);
    }
};

TEST_P(BoxerGloveTest, ABallComingIntoReachSetsOffThePunchThatTheStopPutsBack) {
    const float side = GetParam().side;
    EXPECT_FALSE(armed());
    EXPECT_NEAR(capsule().offset().x, 1.33f * side, 1e-6);
    startRun();
    // The punch sound marks the moment of contact; the ball gets 240 frames, 4 seconds, to arrive.
    for (int i = 0; i < 240 && played("punch") == 0; ++i) frames(1);
    ASSERT_EQ(played("punch"), 1) << "the ball never came into reach";
    frames(1);
    EXPECT_TRUE(armed());
    // The pictures step through the punch while the capsule eases out, 0.4 of the way a step.
    EXPECT_TRUE(sprite() == frame(2) || sprite() == frame(4)) << sprite();
    vel::Vec2 before = capsule().offset();
    step();
    vel::Vec2 after = capsule().offset();
    // Each step covers 0.4 of the distance left. From rest at 1.33 the gap to 2.77 is 1.44, so the
    // first step adds 0.576 and gives 1.906; the next adds 0.4 of the remaining 0.864.
    EXPECT_NEAR(after.x, before.x + (2.77f * side - before.x) * 0.4f, 1e-4);
    EXPECT_NEAR(after.y, before.y + (-0.62f - before.y) * 0.4f, 1e-4);
    // What the fist meets is struck, not merely eased aside: it leaves at the punch's speed.
    float fastest = 0;
    // Keeps the highest speed over eight steps, as the ball may be slowed again after the hit;
    // times side, a leftward speed counts as positive for the left glove.
    for (int i = 0; i < 8; ++i) {
        step();
        fastest = std::max(fastest, get<vel::Rigidbody2D>("Ball").velocity().x * side);
    }
    EXPECT_GT(fastest, 0.8f * devices::BoxerPunch<devices::BoxerGlove>::kPunchSpeed);
    seconds(0.2);
    EXPECT_TRUE(punched());
    EXPECT_EQ(sprite(), frame(6));
    EXPECT_EQ(get<vel::PolygonCollider2D>(GetParam().part).sprite(), frame(6));
    const vel::Vec2 out = capsule().offset();
    // The slide nears 2.77 without landing on it: six steps from rest leave 1.44 * 0.6^6, about
    // 0.067, which is already past 2.7.
    EXPECT_GT(std::abs(out.x), 2.7f);
    EXPECT_GT(pos("Ball").x * side, pos(GetParam().part).x * side + 1.3f);  // the ball was knocked away

    // A second contact replays the sound and the pictures, but the capsule slides no more.
    touch();
    frames(1);
    EXPECT_EQ(played("punch"), 2);
    EXPECT_EQ(sprite(), frame(2));
    seconds(0.4);
    EXPECT_EQ(sprite(), frame(6));
    // Exact equality with the offset saved before the second contact shows that the capsule was
    // neither reset nor moved.
    EXPECT_EQ(capsule().offset(), out);

    stopRun();
    step();
    step();
    EXPECT_FALSE(armed());
    EXPECT_EQ(capsule().offset(), (vel::Vec2{1.33f * side, -0.5f}));
    EXPECT_EQ(sprite(), frame(0));
    EXPECT_EQ(get<vel::PolygonCollider2D>(GetParam().part).sprite(), frame(0));
    EXPECT_FALSE(punched());
    EXPECT_EQ(loggedCount("RESTART GLOVE"), side > 0 ? 1 : 0);
    // Two launches are logged, the ball's own contact and the touch() above; the left glove writes
    // neither this line nor the restart one, though both twins log the slide.
    EXPECT_EQ(loggedCount("GLOVE LAUNCHED"), side > 0 ? 2 : 0);
    EXPECT_GT(loggedCount("MOVING CIRCLE"), 3);
}

// The same touch() replays the punch in the test above; here no run has been started, and that
// alone must make the glove ignore it.
TEST_P(BoxerGloveTest, AContactWhileNothingRunsDoesNothing) {
    touch();
    seconds(0.5);
    EXPECT_EQ(played("punch"), 0);
    EXPECT_EQ(sprite(), frame(0));
    EXPECT_FALSE(armed());
}

INSTANTIATE_TEST_SUITE_P(Twins, BoxerGloveTest,
                         ::testing::Values(Twin{"Device Boxer Glove", "Boxer Glove", 1, false},
                                           Twin{"Device Boxer Glove Left", "Boxer Glove Left", -1, true}),
                         [](const auto& p) {
                             // Names the cases Right and Left in the test output; googletest needs
                             // these suffixes to be unique and free of spaces.
                             return std::string(p.param.side > 0 ? "Right" : "Left");
                         });

// ---------- the travelling fist ----------

class FistLauncherTest : public ActuatorTest {
protected:
    void SetUp() override {
        ActuatorTest::SetUp();
        open("Device Fist Launcher");
    }
    const std::string fist = "Fist Launcher/Fist";
    devices::BoxerGloveAction& action() { return get<devices::BoxerGloveAction>(fist); }
    vel::Animator& spring() { return get<vel::Animator>("Fist Launcher/Spring"); }
};

TEST_F(FistLauncherTest, TheFistFliesToItsTargetStaysThereAndIsPutBackAtTheStop) {
    startRun();
    for (int i = 0; i < 240 && !action().arrived(); ++i) frames(1);
    ASSERT_TRUE(action().arrived());
    EXPECT_TRUE(vel::samePosition(pos(fist), pos("Fist Launcher/Target")));
    // The fist's collider goes off on arrival, and the stop has to switch it on again for the next
    // run.
    EXPECT_FALSE(get<vel::CircleCollider2D>(fist).enabled());
    EXPECT_TRUE(spring().getBool("Enabled"));  // the animated launcher's look
    EXPECT_EQ(played("spring"), 1);
    EXPECT_GT(angle("Domino"), 20.0f);  // knocked over
    EXPECT_EQ(played("punch"), 1);

    // Resting on its target it repeats the arrival on every step; the punch is heard once.
    int arrivals = loggedCount("ACTION COMPLETED");
    for (int i = 0; i < 10; ++i) step();
    // One line per physics step, hence step() and not frames(): ten steps must add exactly ten.
    EXPECT_EQ(loggedCount("ACTION COMPLETED"), arrivals + 10);
    EXPECT_EQ(played("punch"), 1);

    stopRun();
    step();
    EXPECT_TRUE(action().atRest());
    EXPECT_FALSE(action().arrived());
    EXPECT_EQ(local(fist), devices::BoxerGloveAction::kRestPosition);
    EXPECT_TRUE(get<vel::CircleCollider2D>(fist).enabled());
    EXPECT_FALSE(spring().getBool("Enabled"));
    EXPECT_TRUE(logged("BACK TO POSITION (-3.00, -2.49, -8.00)False"));
    // The put-back came once.
    step();
    EXPECT_EQ(loggedCount("BACK TO POSITION (-3.00, -2.49, -8.00)False"), 1);
}

// The put-back depends on an arrival, not on where the fist is: moved by hand to x 0.4 with no
// launch, it must still be there after the stop.
TEST_F(FistLauncherTest, WithoutAnArrivalTheStopDoesNotMoveTheFist) {
    object("Ball").setActive(false);
    startRun();
    seconds(0.3);
    object(fist).transform().setLocalPosition({0.4f, -0.11f, -2});
    stopRun();
    step();
    EXPECT_NEAR(local(fist).x, 0.4f, 1e-6);
    EXPECT_FALSE(logged("BACK TO POSITION (-3.00, -2.49, -8.00)False"));
}

}  // namespace
}  // namespace test
