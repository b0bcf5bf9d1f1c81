// Part set-up: kind, shelf spot, touch box, frame and button layout, body settings, shared flags.
#include <gtest/gtest.h>

#include "parts/PartFixture.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace test {
namespace {

using vel::Vec3;

// Spawns parts into the "Parts Shelf" scene, changes their settings and runs one frame, then
// checks the places, scales, colliders and flags that set-up leaves behind. The order matters:
// fields such as shelfPadding or scaleActive are written between spawn and frames(1), because
// set-up reads them in that frame. Two parameterised suites cover the shelf spot and the frame
// layout, and the loops reopen the scene for each case to start from fresh parts. The last test
// changes a part that stands in the scene itself, to cover the fixed kind.
class PartSetupTest : public PartTest {};

// The expected spot follows from the inputs: x is slotX + boxShift, and y is -4.278 +
// shelfPadding, whatever the slot.
struct ShelfCase {
    float shelfPadding;
    float boxShift;
    float slotX;
    Vec3 spot;  // x, y of the shelf spot; z stays what set-up gave
};

class ShelfSpotTest : public PartSetupTest, public ::testing::WithParamInterface<ShelfCase> {};

TEST_P(ShelfSpotTest, StandsAtItsOwnHeightWhateverYSetUpGave) {
    const ShelfCase& c = GetParam();
    open("Parts Shelf");
    // The y of 1.25 equals none of the expected heights, so a part left where it was spawned fails
    // the test. The z of -6 has to survive.
    Part& p = spawn("Crate", {c.slotX, 1.25f, -6});
    p.shelfPadding = c.shelfPadding;
    p.boxShift = c.boxShift;
    frames(1);
    Vec3 at = p.transform().position();
    EXPECT_NEAR(at.x, c.spot.x, 1e-5);
    EXPECT_NEAR(at.y, c.spot.y, 1e-5);
    EXPECT_FLOAT_EQ(at.z, -6);
    EXPECT_NEAR(p.shelfSpot().x, c.spot.x, 1e-5);
    EXPECT_NEAR(p.shelfSpot().y, c.spot.y, 1e-5);
    // Compared exactly, not within a tolerance: a part on the shelf must give the very same floats
    // as its resting place and as its shelf spot.
    EXPECT_EQ(p.restingPlace().x, p.shelfSpot().x);
    EXPECT_EQ(p.restingPlace().y, p.shelfSpot().y);
    EXPECT_TRUE(p.shelved);
    EXPECT_TRUE(p.isControlled());
}

// Third row: x = -5.81 + 0.2 = -5.61 and y = -4.278 + 0.5 = -3.778. The last row shifts the other
// way, 5.85 - 0.3 = 5.55.
INSTANTIATE_TEST_SUITE_P(Heights, ShelfSpotTest,
                         ::testing::Values(ShelfCase{0.0f, 0, -5.81f, {-5.81f, -4.278f}},
                                           ShelfCase{0.5f, 0, -5.81f, {-5.81f, -3.778f}},
                                           ShelfCase{0.5f, 0.2f, -5.81f, {-5.61f, -3.778f}},
                                           ShelfCase{0.1f, -0.3f, 5.85f, {5.55f, -4.178f}}));

TEST_F(PartSetupTest, ShelfPartGetsShelfScaleSensingCollidersAndAWideTouchBox) {
    struct Case {
        float scalePassive;
        float touchWidth;
    };
    // The expected local width is 1.14 / scalePassive, so the part's own scale brings it back to
    // 1.14: at 0.5 the box is 2.28 wide, and 2.28 * 0.5 = 1.14. The height gets no such correction
    // and stays at 1.92.
    for (Case c : {Case{0.5f, 2.28f}, Case{0.85f, 1.14f / 0.85f}, Case{1.0f, 1.14f}}) {
        SCOPED_TRACE(c.scalePassive);
        open("Parts Shelf");
        Part& p = spawn("Incline Left", {0, 0, -6});
        p.scalePassive = c.scalePassive;
        frames(1);
        auto* tb = p.gameObject().find("TouchBox")->getComponent<vel::BoxCollider2D>();
        EXPECT_NEAR(tb->size().x, c.touchWidth, 1e-5);
        EXPECT_FLOAT_EQ(tb->size().y, 1.92f);
        EXPECT_TRUE(tb->enabled());
        EXPECT_EQ(p.transform().localScale(), (Vec3{c.scalePassive, c.scalePassive, c.scalePassive}));
        // On the shelf the polygon collider only senses. A fixed part, in the last test, keeps a
        // solid one.
        EXPECT_TRUE(p.gameObject().getComponent<vel::PolygonCollider2D>()->isTrigger());
        // The size is the template's touch box, measured before set-up widened it.
        EXPECT_FLOAT_EQ(p.measuredSize().x, 2.0f);
        EXPECT_FLOAT_EQ(p.measuredSize().y, 1.2f);
    }
}

TEST_F(PartSetupTest, WithoutATouchBoxTheSizeComesFromThePictureAtActiveScale) {
    open("Parts Shelf");
    // Cleared first, so that the line looked for at the end can only come from this part.
    vel::Log::clear();
    Part& q = spawn("Crate", {1.3f, 0, -6});
    vel::GameObject* tb = q.gameObject().find("TouchBox");
    tb->setParent(nullptr);  // destroys wait for the end of the frame; the part must not see it now
    engine->destroy(tb);
    // Must be set before the frame, as the fallback multiplies the picture's size by it.
    q.scaleActive = 2;
    frames(1);
    // The crate picture is 1.24 wide with its margin, drawn at the active scale 2.
    EXPECT_NEAR(q.measuredSize().x, 2.48f, 1e-4);
    EXPECT_NEAR(q.measuredSize().y, 2.48f, 1e-4);
    // The fallback is tied to this exact log text, object name included, so rewording the message
    // breaks the test.
    EXPECT_TRUE(logged("Crate(Clone)Object Size Taken"));
}

// The expected columns derive from the two inputs and a touch box 2 wide: framePaddingX = -0.98 *
// scaleActive * framePadding, cornerX = 2 + framePaddingX, alertX = cornerX + 0.1 and k = 0.9 /
// scaleActive.
struct FrameCase {
    float scaleActive;
    float framePadding;
    float framePaddingX;  // expected
    float cornerX;        // selection corners L at +X, R at -X
    float alertX;         // alert corners R at +X + a
    float k;              // corner scale
};

class FrameLayoutTest : public PartSetupTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameLayoutTest, CornersAndSidesStandAtTheMeasuredSize) {
    const FrameCase& c = GetParam();
    open("Parts Shelf");
    Part& p = spawn("Incline Left", {0, 0, -6});  // touch box 2 x 1.2
    p.scaleActive = c.scaleActive;
    p.framePadding = c.framePadding;
    frames(1);
    vel::GameObject& g = p.gameObject();
    EXPECT_NEAR(p.framePaddings().x, c.framePaddingX, 1e-5);
    // Short readers for a child's local position and scale. The path has to name an existing
    // child, since find returns null for others.
    auto lp = [&](const char* path) { return g.find(path)->transform().localPosition(); };
    auto ls = [&](const char* path) { return g.find(path)->transform().localScale(); };
    // Takes the vertical padding from the part itself, so these checks tie the corners to that
    // value without fixing it. The button test below pins it to -0.588.
    const float Y = 1.2f + p.framePaddings().y;
    // The selection frame has its L corners at positive x and its R corners at negative x. The
    // alert frame is the other way round, so the signs in the two groups of checks differ.
    EXPECT_NEAR(lp("Frame/LB").x, c.cornerX, 1e-5);
    EXPECT_NEAR(lp("Frame/LT").x, c.cornerX, 1e-5);
    EXPECT_NEAR(lp("Frame/RB").x, -c.cornerX, 1e-5);
    EXPECT_NEAR(lp("Frame/RT").y, Y, 1e-5);
    EXPECT_NEAR(lp("Frame/RB").y, -Y, 1e-5);
    EXPECT_NEAR(lp("Frame Alert/RB").x, c.alertX, 1e-5);
    EXPECT_NEAR(lp("Frame Alert/LT").x, -c.alertX, 1e-5);
    EXPECT_NEAR(lp("Frame Alert/LT").y, Y + 0.1f, 1e-5);
    EXPECT_NEAR(lp("Frame Alert/Side Right").x, c.alertX, 1e-5);
    EXPECT_NEAR(lp("Frame Alert/Side Top").y, Y + 0.1f, 1e-5);
    // Mirrors: R corners of the selection frame face right, T corners face down.
    EXPECT_NEAR(ls("Frame/RB").x, -c.k, 1e-5);
    EXPECT_NEAR(ls("Frame/RT").y, -c.k, 1e-5);
    EXPECT_NEAR(ls("Frame/LB").x, c.k, 1e-5);
    EXPECT_NEAR(ls("Frame Alert/LB").x, -c.k, 1e-5);
    // A side's length is 1.39 times the measured size less 0.4: 2.38 for the bottom and 1.268 for
    // the left. The active scale has no part in it, so the same numbers hold for each row.
    EXPECT_NEAR(ls("Frame Alert/Side Bottom").x, 1.39f * 2 - 0.4f, 1e-5);
    EXPECT_NEAR(ls("Frame Alert/Side Left").x, 1.39f * 1.2f - 0.4f, 1e-5);
    // Even an upright side carries its length in the x scale. Its y scale is the thickness, equal
    // to the corner scale.
    EXPECT_NEAR(ls("Frame Alert/Side Left").y, c.k, 1e-5);
}

// Second row: the padding is -0.98 * 0.5 = -0.49, the corner 2 - 0.49 = 1.51, the alert corner
// 1.61 and k = 0.9 / 0.5 = 1.8. The third row reaches the same corners through framePadding, and
// only k tells the two apart.
INSTANTIATE_TEST_SUITE_P(Sizes, FrameLayoutTest,
                         ::testing::Values(FrameCase{1, 1, -0.98f, 1.02f, 1.12f, 0.9f},
                                           FrameCase{0.5f, 1, -0.49f, 1.51f, 1.61f, 1.8f},
                                           FrameCase{1, 0.5f, -0.49f, 1.51f, 1.61f, 0.9f}));

TEST_F(PartSetupTest, ButtonsStandBeyondTheFrameCornersAtPositiveX) {
    open("Parts Shelf");
    Part& p = spawn("Incline Left", {0, 0, -6});
    p.frameShift = 0.25f;
    frames(1);
    vel::GameObject& g = p.gameObject();
    // The corner to which both buttons are fitted, at active scale 1 and padding 1: X = 1.02 and Y
    // = 0.612.
    const float X = 2.0f - 0.98f, Y = 1.2f - 0.588f;
    // Measured as the button shows beside the placed part (its picture at k = 0.9), not at the
    // shelf scale the part has while this runs.
    float w = g.find("Back2shelfX")->getComponent<vel::SpriteRenderer>()->spriteSize().x * 0.9f;
    Vec3 x = g.find("Back2shelfX")->transform().localPosition();
    Vec3 f = g.find("FlipButton")->transform().localPosition();
    // A button's centre lies half its width past the corner, so its edge touches the corner's x;
    // the frame shift is then added on top.
    EXPECT_NEAR(x.x, X + w / 2 + 0.25f, 1e-4);
    EXPECT_NEAR(x.y, Y + w / 2, 1e-4);
    EXPECT_NEAR(f.x, X + w / 2 + 0.25f, 1e-4);
    // The flip button belongs to the lower corner, hence -Y. It is raised by half its width and
    // lowered again by 0.072.
    EXPECT_NEAR(f.y, -Y + w / 2 - 0.072f, 1e-4);
    EXPECT_FLOAT_EQ(x.z, -0.5f);  // the button's own z is kept
    EXPECT_EQ(g.find("FlipButton")->transform().localScale(), (Vec3{0.9f, 0.9f, 1}));
    // The shift moves the frame objects as a whole, which is why the corners inside them can be
    // laid out without it.
    EXPECT_NEAR(g.find("Frame")->transform().localPosition().x, 0.25f, 1e-6);
    EXPECT_NEAR(g.find("Frame Alert")->transform().localPosition().x, 0.25f, 1e-6);
    // Frames and buttons wait hidden until the first drag.
    for (const char* c : {"Frame", "Frame Alert", "Back2shelfX", "FlipButton"}) EXPECT_FALSE(g.find(c)->activeSelf()) << c;
}

TEST_F(PartSetupTest, SidesOfASmallPartRemoveThemselvesWhenFirstShown) {
    open("Parts Shelf");
    Part& p = spawn("Crate", {0, 0, -6});
    // Resized before the first frame, since the sides get their lengths from the size measured
    // then. 1.39 * 0.5 - 0.4 = 0.295 for the top and 1.39 * 1 - 0.4 = 0.99 for the left.
    p.gameObject().find("TouchBox")->getComponent<vel::BoxCollider2D>()->setSize({0.5f, 1.0f});
    frames(1);
    vel::GameObject& g = p.gameObject();
    EXPECT_NEAR(g.find("Frame Alert/Side Top")->transform().localScale().x, 0.295f, 1e-5);
    EXPECT_NEAR(g.find("Frame Alert/Side Left")->transform().localScale().x, 0.99f, 1e-5);
    p.EnableAlertFrame();
    // The sides' removal needs this frame to run out, because destroyed objects stay until its
    // end.
    frames(1);
    // One line for each side that removes itself, here the top and the bottom. The longer left and
    // right ones stay silent and remain.
    EXPECT_EQ(loggedCount("HERE"), 2);
    EXPECT_EQ(g.find("Frame Alert/Side Top"), nullptr);
    EXPECT_EQ(g.find("Frame Alert/Side Bottom"), nullptr);
    EXPECT_NE(g.find("Frame Alert/Side Left"), nullptr);
    EXPECT_NE(g.find("Frame Alert/Side Right"), nullptr);
    // With nothing counted the physics step hides the frame again.
    EXPECT_FALSE(g.find("Frame Alert")->activeSelf());
    EXPECT_FALSE(p.alertShown());
}

TEST_F(PartSetupTest, ASidesPictureRunsFromCornerToCornerWhateverTheSidesLength) {
    // The two widths give side scales of 0.99 and 3.77. A picture that simply grew with the scale
    // could fit the corners at one width but not at both.
    for (float width : {1.0f, 3.0f}) {
        SCOPED_TRACE(width);
        open("Parts Shelf");
        Part& p = spawn("Crate", {0, 0, -6});
        p.gameObject().find("TouchBox")->getComponent<vel::BoxCollider2D>()->setSize({width, 1.0f});
        frames(1);
        p.EnableAlertFrame();
        frames(1);
        // The frame may be hidden again by now, but a lookup by path also reaches inactive
        // children.
        vel::GameObject& g = p.gameObject();
        // World length of the top side's picture against the distance between its two corners.
        float picture = g.find("Frame Alert/Side Top/Bar")->getComponent<vel::SpriteRenderer>()->bounds().size().x;
        float corners = g.find("Frame Alert/RT")->transform().position().x - g.find("Frame Alert/LT")->transform().position().x;
        // Both lengths are in world units, so the scale of the part itself cancels out of the
        // comparison.
        EXPECT_NEAR(picture, corners, 1e-3);
        EXPECT_NEAR(g.find("Frame Alert/Side Top")->transform().localScale().x, 1.39f * width - 0.4f, 1e-5);
    }
}

TEST_F(PartSetupTest, ConstraintsAndMass) {
    using C = vel::RigidbodyConstraints2D;
    struct Case {
        bool position, rotation;
        C expected;
    };
    for (Case c : {Case{true, false, C::FreezePosition}, Case{false, true, C::FreezeRotation},
                   Case{true, true, C::FreezeAll}, Case{false, false, C::None}}) {
        SCOPED_TRACE(testing::Message() << c.position << c.rotation);
        open("Parts Shelf");
        Part& p = spawn("Crate", {0, 0, -6});
        p.frozenPosition = c.position;
        p.frozenRotation = c.rotation;
        frames(1);
        EXPECT_EQ(p.gameObject().getComponent<vel::Rigidbody2D>()->constraints(), c.expected);
    }
    // These two parts join the crate of the last case in the scene that is still open, and a
    // single frame sets up both.
    Part& keep = spawn("Crate", {1, 0, -6});
    // A mass of 0 means that set-up leaves the body alone, so the 2.5 written straight to the body
    // survives. Any mass to be applied has to be non-zero, like the 4 below.
    keep.mass = 0;
    keep.gameObject().getComponent<vel::Rigidbody2D>()->setMass(2.5f);
    Part& set = spawn("Crate", {3, 0, -6});
    set.mass = 4;
    frames(1);
    EXPECT_FLOAT_EQ(keep.gameObject().getComponent<vel::Rigidbody2D>()->mass(), 2.5f);
    EXPECT_FLOAT_EQ(set.gameObject().getComponent<vel::Rigidbody2D>()->mass(), 4);
}

TEST_F(PartSetupTest, LoadingALevelPutsTheRunFlagsAtRest) {
    // The flags are static and outlive a scene. They get values other than their resting ones
    // first, or the checks would pass even if loading did nothing.
    LevelManager::levelStarted = true;
    LevelManager::levelRestarted = true;
    LevelManager::targetsCompleted = 3;
    open("Parts Shelf");
    EXPECT_FALSE(LevelManager::levelStarted);
    EXPECT_FALSE(LevelManager::levelRestarted);
    EXPECT_EQ(LevelManager::targetsCompleted, 0);
}

TEST_F(PartSetupTest, FixedPartKeepsItsScaleAndLosesItsTouchBoxAndBoxCollider) {
    // Scale and collider are changed between the load and the first frame, so that set-up meets
    // them as if they came from the scene data.
    load("Parts Shelf");
    vel::GameObject& wall = object("Wall");
    wall.transform().setLocalScale({1.5f, 1.5f, 1});
    auto& box = wall.addComponent<vel::BoxCollider2D>();
    frames(1);
    Part& p = part("Wall");
    EXPECT_FALSE(p.isControlled());
    EXPECT_FALSE(p.shelved);
    // For a fixed part the scale runs the other way: scaleActive is taken from the object, instead
    // of the object being scaled by it.
    EXPECT_FLOAT_EQ(p.scaleActive, 1.5f);
    // The collider is switched off but not removed, so the reference taken before the frame can
    // still be used.
    EXPECT_FALSE(box.enabled());
    EXPECT_TRUE(wall.getComponent<vel::PolygonCollider2D>()->enabled());
    EXPECT_FALSE(wall.getComponent<vel::PolygonCollider2D>()->isTrigger());
    EXPECT_FALSE(wall.find("TouchBox")->activeSelf());
    EXPECT_EQ(wall.transform().position(), (Vec3{0, 3, 0}));
    // Its frame is laid out at a size of 0: the corners meet at its centre.
    EXPECT_FLOAT_EQ(wall.find("Frame/LB")->transform().localPosition().x, 0);
}

}  // namespace
}  // namespace test
