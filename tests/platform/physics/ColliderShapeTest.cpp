// Collider shapes: convex pieces of concave outlines, outlines traced from pictures, scale and
// mirroring, capsules, degenerate shapes kept from Box2D, bounds and the point and area queries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Log.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/PolygonGeometry.h"
#include "platform/render/SpriteRenderer.h"
#include "support/PhysicsKit.h"
#include "support/TestEngine.h"

using namespace vel;
using geom::Outline;
using test::addBody;
using test::addBox;
using test::addCircle;
using test::makeObject;
using ::testing::ElementsAre;

namespace {

// Checks collider geometry at three levels: the splitting of outlines into convex pieces, the
// pieces traced from pictures, and the colliders as the physics world reports them. The helpers at
// the top judge pieces by validity, total area and sampled points, and the outline and picture
// tests share them. The collider tests change a component and query the world straight away,
// without running a step, so an edit has to take effect at once. Expected points are worked out by
// hand from sizes, offsets and scales, so changing a shape means recomputing the points around it.
float absArea(const std::vector<Outline>& pieces) {
    float a = 0;
    for (auto& p : pieces) a += std::abs(geom::signedArea(p));
    return a;
}

// A piece Box2D takes as it is: cleaning it changes nothing.
void expectValidPiece(const Outline& piece) {
    // A failed ASSERT leaves only this helper, not the calling test, so the caller's loop goes on
    // to the next piece. The upper limit of 8 is Box2D's usual maximum of corners for a polygon.
    ASSERT_GE(piece.size(), 3u);
    ASSERT_LE(piece.size(), 8u);
    EXPECT_GT(geom::signedArea(piece), 0) << "counter-clockwise";
    // Cleaning edits the outline in place, so it works on a copy that can be compared with the
    // untouched piece.
    Outline copy = piece;
    ASSERT_TRUE(geom::cleanConvexPiece(copy));
    EXPECT_EQ(copy, piece);
}

// Inside or on the edge of a counter-clockwise convex piece: points on a seam between two
// pieces count for both.
bool inConvex(const Outline& piece, Vec2 p) {
    for (size_t i = 0; i < piece.size(); ++i) {
        Vec2 a = piece[i], b = piece[(i + 1) % piece.size()];
        // The cross product is negative when p lies to the right of the edge, which is outside for
        // counter-clockwise order. For the edge (0,0) to (2,0) and p = (1,-0.5) it is 2 × -0.5 =
        // -1, so p is out. The small tolerance keeps points on the edge in.
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < -1e-6f) return false;
    }
    return true;
}

bool inAnyPiece(const std::vector<Outline>& pieces, Vec2 p) {
    for (auto& piece : pieces)
        if (inConvex(piece, p)) return true;
    return false;
}

// Every sample point well away from the outline is inside a piece exactly when inside the outline.
void expectSameCover(const Outline& outline, const std::vector<Outline>& pieces, float margin) {
    // The limits start inverted so that the first corner replaces all four of them.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (Vec2 p : outline) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    auto nearEdge = [&](Vec2 p) {
        for (size_t i = 0; i < outline.size(); ++i) {
            Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
            Vec2 ab = b - a, ap = p - a;
            // Finds the nearest point of the edge as a fraction t of its length, clamped so that
            // it can't run past either end. The squared length is the divisor, so neighbouring
            // corners of the outline must differ.
            float t = std::clamp((ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0f, 1.0f);
            if ((ap - ab * t).length() < margin) return true;
        }
        return false;
    };
    int checked = 0;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) {
            // An even grid of 41 × 41 points over the bounding box, borders included. For kEll the
            // spacing is 0.05, so i = 14 lands on the inner edge at x = 0.7. Rounding could decide
            // such points either way, which is why nearEdge skips them.
            Vec2 p{minX + (maxX - minX) * i / 40.0f, minY + (maxY - minY) * j / 40.0f};
            if (nearEdge(p)) continue;
            ++checked;
            EXPECT_EQ(inAnyPiece(pieces, p), geom::contains(outline, p)) << p.x << ", " << p.y;
        }
    // Guards against an empty pass: with too wide a margin nearly every sample would be skipped
    // and nothing compared.
    EXPECT_GT(checked, 500);
}

// ---------- convex pieces ----------

struct OutlineCase {
    // Becomes the suffix of the test's name, so it must be unique in the suite and made of
    // letters, digits or underscores.
    const char* name;
    Outline outline;
    // A lower bound only, so a finer split that still covers the outline passes.
    size_t minPieces;
};

// A spine with four teeth standing up.
const Outline kComb{{0, 0}, {7, 0}, {7, 3}, {6, 3}, {6, 1}, {5, 1}, {5, 3}, {4, 3},
                    {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};

// Corners run counter-clockwise from (r, 0), and the first one is not repeated at the end.
Outline regular(int n, float r) {
    Outline o;
    for (int i = 0; i < n; ++i) o.push_back({r * std::cos(2 * kPi * i / n), r * std::sin(2 * kPi * i / n)});
    return o;
}

Outline reversed(Outline o) {
    std::reverse(o.begin(), o.end());
    return o;
}

// Its one inward corner is at (0.7, 0.7), so it can't be a single convex piece. The area is 2 ×
// 0.7 + 0.7 × 1.3 = 2.31.
const Outline kEll{{0, 0}, {2, 0}, {2, 0.7f}, {0.7f, 0.7f}, {0.7f, 2}, {0, 2}};

class ConvexPiecesTest : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(ConvexPiecesTest, PiecesAreValidConvexAndCoverTheOutlineExactly) {
    const OutlineCase& c = GetParam();
    std::vector<Outline> pieces = geom::convexPieces(c.outline);
    ASSERT_GE(pieces.size(), c.minPieces);
    for (auto& p : pieces) expectValidPiece(p);
    // The area sum alone would miss an overlap that makes up for a gap of the same size. The point
    // samples below catch that, while the sum catches overlaps they can't see.
    EXPECT_NEAR(absArea(pieces), std::abs(geom::signedArea(c.outline)), 1e-4f);  // no overlaps, no gaps
    expectSameCover(c.outline, pieces, 1e-3f);
}

// The cases cover both windings, inward corners, corners lying on a straight edge, and too many
// corners for one piece. The 20-gon needs at least 3 pieces: the first holds 8 corners, and each
// further one shares a seam of 2 and adds at most 6, so 8 + 6 + 6 = 20.
INSTANTIATE_TEST_SUITE_P(
    Outlines, ConvexPiecesTest,
    ::testing::Values(
        OutlineCase{"Ell", kEll, 2}, OutlineCase{"EllClockwise", reversed(kEll), 2},
        OutlineCase{
            "Cup",
            {{0, 0}, {2, 0}, {2, 1.6f}, {1.5f, 1.6f}, {1.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1.6f}, {0, 1.6f}},
            3},
        OutlineCase{
            "EllWithStraightCorners",
            {{0, 0}, {1, 0}, {2, 0}, {2, 0.7f}, {0.7f, 0.7f}, {0.7f, 1.3f}, {0.7f, 2}, {0, 2}, {0, 1}},
            2},
        OutlineCase{"Comb", kComb, 5}, OutlineCase{"Octagon", regular(8, 1), 1},
        OutlineCase{"TwentyGon", regular(20, 1), 3}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PieceBuilderTest, KeepsOnlyPiecesBox2DTakesAsTheyAre) {
    std::vector<ShapePiece> out;
    PieceBuilder pb{out};
    Vec2 good[3] = {{0, 0}, {1, 0}, {0, 1}};
    Vec2 flat[3] = {{0, 0}, {1, 0}, {2, 0.00001f}};
    Vec2 tiny[3] = {{0, 0}, {0.003f, 0}, {0, 0.003f}};            // corners Box2D would weld
    Vec2 sliver[4] = {{0, 0}, {3, 0}, {3, 0.001f}, {0, 0.001f}};  // thinner than the contact slop
    Vec2 concave[4] = {{0, 0}, {2, 0}, {0.5f, 0.5f}, {0, 2}};
    // The outline crosses itself, and its two halves wind opposite ways, so the signed area comes
    // to 0.
    Vec2 bowtie[4] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    // One corner more than the 8 a piece may have, though the shape is otherwise a fine convex
    // one.
    Vec2 many[9];
    for (int i = 0; i < 9; ++i) many[i] = {std::cos(2 * kPi * i / 9), std::sin(2 * kPi * i / 9)};
    pb.polygon(good, 3);
    pb.polygon(flat, 3);
    pb.polygon(tiny, 3);
    pb.polygon(sliver, 4);
    pb.polygon(concave, 4);
    pb.polygon(bowtie, 4);
    pb.polygon(many, 9);
    pb.circle({0, 0}, 0.001f);
    pb.circle({0, 0}, 0.5f);
    ASSERT_EQ(out.size(), 2u);
    // Six polygons, all but the good triangle, and the circle of radius 0.001. A refused shape is
    // counted and adds nothing to the output.
    EXPECT_EQ(pb.rejected, 7);
    EXPECT_EQ(out[0].count, 3);
    EXPECT_TRUE(out[1].circle);
    // A clockwise (mirrored) piece comes out counter-clockwise.
    Vec2 mirrored[3] = {{0, 0}, {-1, 0}, {0, 1}};
    pb.polygon(mirrored, 3);
    ASSERT_EQ(out.size(), 3u);
    // Only the first three points belong to this triangle; the rest of the storage must stay out
    // of the area.
    Outline back(out[2].points.begin(), out[2].points.begin() + 3);
    EXPECT_GT(geom::signedArea(back), 0);
}

// ---------- traced pictures ----------

struct PictureCase {
    const char* sprite;
    float area;  // of the opaque part, world units²
    // Points relative to the picture's centre, chosen in solid parts and in hollows or margins, to
    // catch a trace with the right area in the wrong place.
    std::vector<Vec2> inside, outside;
};

class TracedPictureTest : public ::testing::TestWithParam<PictureCase> {
protected:
    std::unique_ptr<Engine> engine = test::makeEngine();
};

TEST_P(TracedPictureTest, PiecesAreValidAndCoverTheOpaqueArea) {
    const PictureCase& c = GetParam();
    PhysicsWorld& world = engine->system<PhysicsWorld>();
    const auto& pieces = world.spritePieces(c.sprite);
    ASSERT_FALSE(pieces.empty());
    for (auto& p : pieces) expectValidPiece(p);
    // Tracing follows pixels, so the area may be off by 3 percent, about 0.07 for the ell's 2.31.
    EXPECT_NEAR(absArea(pieces), c.area, c.area * 0.03f);
    for (Vec2 p : c.inside) EXPECT_TRUE(inAnyPiece(pieces, p)) << c.sprite << " " << p.x << ", " << p.y;
    for (Vec2 p : c.outside) EXPECT_FALSE(inAnyPiece(pieces, p)) << c.sprite << " " << p.x << ", " << p.y;
    EXPECT_EQ(&world.spritePieces(c.sprite), &pieces);  // traced once, then cached
}

// The ring is expected to be a full disc of radius 0.95 with its centre inside, so holes are
// filled. The shadowed picture counts only its opaque square: (0.6, 0) is already outside.
INSTANTIATE_TEST_SUITE_P(
    Pictures, TracedPictureTest,
    ::testing::Values(
        PictureCase{"ell",
                    2.31f,
                    {{-0.9f, 0.9f}, {-0.65f, 0}, {0.9f, -0.9f}, {0, -0.5f}},
                    {{0.5f, 0.5f}, {-0.2f, -0.2f}, {0.9f, -0.2f}}},
        PictureCase{
            "cup", 2.1f, {{-0.9f, 0.7f}, {0.9f, 0.7f}, {0, -0.6f}}, {{0, 0.2f}, {0, 0.7f}, {0.4f, -0.2f}}},
        PictureCase{"tri",
                    1.0f,
                    {{0, -0.4f}, {-0.4f, 0.35f}, {0.8f, -0.45f}},
                    {{0.5f, 0.3f}, {-0.9f, 0.3f}, {0, -0.55f}}},
        PictureCase{
            "ring", kPi * 0.95f * 0.95f, {{0, 0}, {0.9f, 0}, {0, -0.9f}}, {{0.95f, 0.95f}, {0, 1.0f}}},
        PictureCase{"shadowed", 1.0f, {{0, 0}, {0.45f, 0.45f}}, {{0.6f, 0}, {0.7f, 0.7f}}}),
    [](const auto& p) { return std::string(p.param.sprite); });

class ShapeTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = test::makeEngine();
    PhysicsWorld& world() { return engine->system<PhysicsWorld>(); }
    // Asks the world rather than the collider, so a disabled collider or one with no usable shape
    // counts as a miss. Other colliders at the same point don't matter.
    bool hits(Vec2 p, const Collider2D& c) {
        auto all = world().collidersAtPoint(p);
        return std::find(all.begin(), all.end(), &c) != all.end();
    }
};

TEST_F(ShapeTest, PolygonColliderTracesItsPictureAndRebuildsFromAnother) {
    GameObject& o = makeObject(*engine, "Part", {5, 0});
    auto& shown = o.addComponent<SpriteRenderer>();
    // The picture has to be set before the collider is added, because the collider takes its
    // outline from what the renderer shows.
    shown.setSprite({"cup"});
    auto& poly = o.addComponent<PolygonCollider2D>();  // no outline: it traces the picture shown
    EXPECT_EQ(poly.sprite(), "cup");
    EXPECT_TRUE(hits({5.9f, 0.7f}, poly));
    EXPECT_FALSE(hits({5, 0.2f}, poly));  // inside the cup's hollow

    // Only the collider changes here; the renderer still shows the cup. With the object at x = 5,
    // the point (4.1, 0.9) is (-0.9, 0.9) in the picture, the top of the ell's upright.
    poly.rebuildFromSprite("ell");  // a sprite swap: at once
    EXPECT_EQ(poly.sprite(), "ell");
    EXPECT_TRUE(hits({4.1f, 0.9f}, poly));
    EXPECT_FALSE(hits({5.5f, 0.5f}, poly));

    shown.setSprite({"tri"});
    // Takes up the renderer's current picture, now the tri, in place of the ell named by hand. The
    // point that hit the ell's upright must miss afterwards.
    poly.rebuildFromPicture();
    EXPECT_TRUE(hits({4.6f, 0.35f}, poly));
    EXPECT_FALSE(hits({4.1f, 0.9f}, poly));

    poly.setPaths({{{0, 0}, {1, 0}, {1, 1}}});
    // A hand-made outline replaces the traced one, so the collider no longer names a picture.
    EXPECT_EQ(poly.sprite(), "");
    EXPECT_TRUE(hits({5.8f, 0.2f}, poly));
}

// ---------- scale and mirroring ----------

class MirrorTest : public ShapeTest, public ::testing::WithParamInterface<Vec2> {};

TEST_P(MirrorTest, ScaleMapsPolygonsAndCircleOffsetsAndMirrorsAreWoundForBox2D) {
    Vec2 s = GetParam();
    GameObject& o = makeObject(*engine, "Part", {0, 0});
    o.transform().setLocalScale({s.x, s.y, 1});
    addBody(o, BodyType::Kinematic);
    auto& poly = o.addComponent<PolygonCollider2D>();
    poly.setPaths({{{0, 0}, {2, 0}, {0, 1}}});  // a right triangle pointing along +x
    GameObject& knob = makeObject(*engine, "Knob", {0, 0}, 0, &o);
    CircleCollider2D& circle = addCircle(knob, 0.25f);
    circle.setOffset({3, 0});
    // Scaling alone maps local points to the world, because the object sits at the origin without
    // a turn.
    auto at = [&](Vec2 local) { return Vec2{local.x * s.x, local.y * s.y}; };

    // The slanted side is x / 2 + y = 1. The first two points give 0.85, inside; (1.5, 0.5) gives
    // 1.25, outside; the fourth lies behind the upright side, where a wrongly mirrored triangle
    // would be.
    EXPECT_TRUE(hits(at({1.5f, 0.1f}), poly));
    EXPECT_TRUE(hits(at({0.1f, 0.8f}), poly));
    EXPECT_FALSE(hits(at({1.5f, 0.5f}), poly));
    EXPECT_FALSE(hits(at({-0.5f, 0.1f}), poly));
    // The offset is mirrored with the object; the radius takes the larger scale.
    float r = 0.25f * std::max(std::abs(s.x), std::abs(s.y));
    // For the scale (-2, 0.5) the radius is 0.25 × 2 = 0.5 and the centre is at x = -6. An offset
    // left unmirrored would put the circle at x = 6, which the last check rules out.
    EXPECT_TRUE(hits(at({3, 0}) + Vec2{r * 0.95f, 0}, circle));
    EXPECT_FALSE(hits(at({3, 0}) + Vec2{r * 1.05f, 0}, circle));
    EXPECT_FALSE(hits(at({-3, 0}), circle));

    // What reached Box2D is counter-clockwise and valid, whatever the mirror.
    int polygons = 0;
    for (b2Body* b = world().box2d().GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            if (auto* ps = dynamic_cast<b2PolygonShape*>(f->GetShape())) {
                ++polygons;
                EXPECT_TRUE(ps->Validate());
                // The mass follows from the signed area, so a clockwise polygon would give a
                // negative one.
                b2MassData md;
                ps->ComputeMass(&md, 1);
                EXPECT_GT(md.mass, 0);
            }
    // Exactly the one triangle; without this count the checks in the loop could pass by never
    // running.
    EXPECT_EQ(polygons, 1);
}

// A mirror on one axis reverses the winding, while one on both is a half turn that keeps it. The
// last pair has unequal scales, so that the larger one must decide the radius.
INSTANTIATE_TEST_SUITE_P(Scales, MirrorTest,
                         ::testing::Values(Vec2{1, 1}, Vec2{-1, 1}, Vec2{1, -1}, Vec2{-1, -1},
                                           Vec2{-2, 0.5f}));

TEST_F(ShapeTest, BoundsFollowParentScaleAndTurn) {
    GameObject& holder = makeObject(*engine, "Holder", {3, 4}, 90);
    holder.transform().setLocalScale({2, 3, 1});
    GameObject& child = makeObject(*engine, "Child", {0, 0}, 0, &holder);
    BoxCollider2D& box = addBox(child, {2, 1});
    // The 2 × 1 box scales to 4 × 3 and the quarter turn makes it 3 × 4. It spans x 1.5 to 4.5 and
    // y 2 to 6 around (3, 4), so (3, 5.9) hits and (4.6, 4) misses.
    Bounds2D b = box.bounds();
    EXPECT_NEAR(b.size().x, 3.0f, 1e-4f);  // 1 × 3 across after the quarter turn
    EXPECT_NEAR(b.size().y, 4.0f, 1e-4f);  // 2 × 2 along
    EXPECT_NEAR(b.center().x, 3.0f, 1e-4f);
    EXPECT_NEAR(b.center().y, 4.0f, 1e-4f);
    EXPECT_TRUE(hits({3, 5.9f}, box));
    EXPECT_FALSE(hits({4.6f, 4}, box));
    // Bounds hold for a disabled collider too; a changed size shows at once.
    box.setEnabled(false);
    box.setSize({1, 1});
    EXPECT_NEAR(box.bounds().size().y, 2.0f, 1e-4f);
    EXPECT_FALSE(hits({3, 4}, box));
}

TEST_F(ShapeTest, CapsulesHaveRoundEndsAlongTheirDirection) {
    GameObject& o = makeObject(*engine, "Fist", {0, 0});
    auto& cap = o.addComponent<CapsuleCollider2D>();
    // Radius 0.5 with a straight part of 2, so the upper end is centred at (0, 1). The point
    // (0.45, 1.45) is about 0.64 from there and misses, though it lies within the bounding box.
    cap.setSize({1, 3});
    EXPECT_TRUE(hits({0, 1.45f}, cap));
    EXPECT_TRUE(hits({0.49f, 0}, cap));
    EXPECT_FALSE(hits({0.45f, 1.45f}, cap));  // cut off by the round end
    EXPECT_NEAR(cap.bounds().size().y, 3.0f, 1e-4f);

    // A capsule can't be shorter than it is wide, so the length of 1 grows to the width of 3 and
    // no straight part is left.
    cap.setDirection(CapsuleDirection2D::Horizontal);  // 1 along, 3 across: a circle 3 wide
    EXPECT_NEAR(cap.bounds().size().x, 3.0f, 1e-4f);
    EXPECT_NEAR(cap.bounds().size().y, 3.0f, 1e-4f);
    cap.setSize({3, 1});
    EXPECT_TRUE(hits({1.45f, 0}, cap));
    EXPECT_FALSE(hits({1.45f, 0.45f}, cap));
    cap.setOffset({0, 2});
    EXPECT_TRUE(hits({1.45f, 2}, cap));
    o.transform().setLocalScale({1, 2, 1});  // the ends stay round: radius 1, straight part 1
    EXPECT_NEAR(cap.bounds().size().x, 3.0f, 1e-4f);
    EXPECT_NEAR(cap.bounds().size().y, 2.0f, 1e-4f);
}

TEST_F(ShapeTest, DegenerateShapesNeverReachBox2DAndComeBackWhenTheyGrow) {
    // Empties the log first, so that a warning naming "Thin" can only come from this test.
    Log::clear();
    GameObject& o = makeObject(*engine, "Thin", {0, 0});
    addBody(o, BodyType::Dynamic, 0);
    BoxCollider2D& box = addBox(o, {0.001f, 1});
    // Counts bodies that hold at least one fixture, which is enough to tell none from some.
    int fixtures = 0;
    for (b2Body* b = world().box2d().GetBodyList(); b; b = b->GetNext())
        fixtures += b->GetFixtureList() != nullptr;
    EXPECT_EQ(fixtures, 0);
    EXPECT_FALSE(hits({0.9f, 0.9f}, box));  // no silent 2 × 2 box
    bool warned = false;
    for (auto& line : Log::lines()) warned = warned || line.text.find("Thin") != std::string::npos;
    EXPECT_TRUE(warned);

    box.setSize({1, 1});
    EXPECT_TRUE(hits({0.4f, 0.4f}, box));
    // A scale of 0 flattens the box as a tiny size does, but the size itself stays stored, so
    // restoring the scale is enough to bring the shape back.
    o.transform().setLocalScale({0, 1, 1});
    EXPECT_FALSE(hits({0, 0}, box));
    o.transform().setLocalScale({1, 1, 1});
    EXPECT_TRUE(hits({0, 0}, box));
}

// ---------- queries ----------

TEST_F(ShapeTest, CollidersAtPointListsEnabledCollidersOnActiveObjectsInCreationOrder) {
    GameObject& body = makeObject(*engine, "Body", {0, 0});
    addBody(body, BodyType::Dynamic, 0);
    GameObject& child = makeObject(*engine, "Child", {0, 0}, 0, &body);
    // Created first among the colliders here, so it leads each result it appears in. The order
    // comes from creation, not from distance or from the order of the objects in the tree.
    auto& childPoly = child.addComponent<PolygonCollider2D>();
    childPoly.setPaths({{{-1, -1}, {1, -1}, {0, 1}}});
    GameObject& scenery = makeObject(*engine, "Scenery", {0.5f, 0});
    BoxCollider2D& solid = addBox(scenery, {2, 2});
    GameObject& coin = makeObject(*engine, "Coin", {0, 0});
    CircleCollider2D& trigger = addCircle(coin, 0.5f, true);
    GameObject& off = makeObject(*engine, "Off", {0, 0});
    // This box and the hidden one both cover the origin, so they would show up in the first query
    // if being disabled or inactive were ignored.
    addBox(off, {1, 1}).setEnabled(false);
    GameObject& hidden = makeObject(*engine, "Hidden", {0, 0});
    addBox(hidden, {1, 1});
    hidden.setActive(false);
    GameObject& far = makeObject(*engine, "Far", {5, 5});
    BoxCollider2D& farBox = addBox(far, {1, 1});

    EXPECT_THAT(world().collidersAtPoint({0, 0}), ElementsAre(&childPoly, &solid, &trigger));
    // The solid box spans x -0.5 to 1.5. At y = 0 the triangle ends at x = 0.5, and so does the
    // trigger.
    EXPECT_THAT(world().collidersAtPoint({1.2f, 0}), ElementsAre(&solid));
    EXPECT_TRUE(world().collidersAtPoint({3, 3}).empty());
    // Moved by hand: found at its new place before any step.
    far.transform().setPosition({0, 0.2f, 0});
    EXPECT_THAT(world().collidersAtPoint({0, 0}), ElementsAre(&childPoly, &solid, &trigger, &farBox));
    EXPECT_THAT(world().overlapCircle({1.7f, 0}, 0.3f), ElementsAre(&solid));
    // The circle reaches down to y = 0.75. It meets the triangle's tip and the solid box, whose
    // top is at 1, but not the moved box, whose top is at 0.7, nor the trigger at 0.5.
    EXPECT_THAT(world().overlapCircle({0, 0.95f}, 0.2f), ElementsAre(&childPoly, &solid));
    // The bar spans x -3.2 to -0.8, past the triangle's left side at about -0.95 but short of the
    // solid box at -0.5. Turned by 90 degrees it covers only x -2.05 to -1.95 and meets nothing.
    EXPECT_THAT(world().overlapBox({-2, -0.9f}, {2.4f, 0.1f}, 0), ElementsAre(&childPoly));
    EXPECT_THAT(world().overlapBox({-2, -0.9f}, {2.4f, 0.1f}, 90), ::testing::IsEmpty());
    EXPECT_TRUE(trigger.overlapPoint({0.3f, 0}));
    EXPECT_FALSE(trigger.overlapPoint({0.6f, 0}));
}

}  // namespace
