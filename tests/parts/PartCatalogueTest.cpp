// Every part template of the catalogue (docs/parts.md) works as a shelf part and as a fixed part.
#include <gtest/gtest.h>

#include "parts/PartFixture.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace test {
namespace {

using vel::Vec2;
using vel::Vec3;

struct Entry {
    const char* name;
    bool falls;
    bool flips;
    const char* sound;  // "" for a silent part
};

class PartCatalogueTest : public PartTest, public ::testing::WithParamInterface<Entry> {};

TEST_P(PartCatalogueTest, FitsItsSlotDropsLaunchesAndComesBack) {
    const Entry& e = GetParam();
    open("Parts Run");
    Part& p = spawn(e.name, {0.66f, 1, -6});
    frames(1);
    vel::GameObject& g = p.gameObject();
    EXPECT_EQ(g.tag, "Part");
    EXPECT_EQ(p.sound.name, e.sound);
    EXPECT_EQ(p.gravity, e.falls);
    EXPECT_EQ(p.hFlipOption || p.vFlipOption, e.flips);
    EXPECT_EQ(g.find("FlipButton") != nullptr, e.flips);
    for (const char* c : {"TouchBox", "Frame", "Frame Alert", "Back2shelfX"}) EXPECT_NE(g.find(c), nullptr) << c;
    // On the shelf it keeps clear of the slots beside it (1.3 apart) and of the edge, so a tap returns it.
    vel::Bounds b = g.getComponent<vel::SpriteRenderer>()->bounds();
    EXPECT_LE(b.size().x, 1.3f);
    EXPECT_LE(p.shelfSpot().y, -3.5f);
    // Its body (the picture less its 0.12 margins) shows whole in its cubby's opening, 1.19 wide
    // from the front board's top at y -4.52 up to the cubby's top at -3.44, clear of the sides and
    // the top, standing on its shelf spot a little below the opening's centre.
    Vec3 body = b.size() - Vec3{0.24f, 0.24f, 0} * p.scalePassive;
    EXPECT_LE(body.x, 1.19f - 2 * 0.06f);
    EXPECT_LE(b.center.y + body.y * 0.5f, -3.44f - 0.06f);
    EXPECT_GE(b.center.y - body.y * 0.5f, -4.52f);
    EXPECT_NEAR(b.center.y, (-4.52f - 3.44f) * 0.5f, 0.05f);

    pressAt(p.shelfSpot());
    moveTo({2, 0.5f});
    release();
    ASSERT_TRUE(p.isUsed()) << "refused in open space, count " << p.collisionCount;
    startRun();
    seconds(2);
    Vec3 at = g.transform().position();
    if (e.falls) {
        EXPECT_LT(at.y, -0.5f);
        EXPECT_GT(at.y, -2.8f);  // on the ground, not through it
    } else {
        EXPECT_NEAR(at.x, 2, 1e-3);
        EXPECT_NEAR(at.y, 0.5f, 1e-3);
    }
    stopRun();
    frames(2);
    EXPECT_NEAR(g.transform().position().x, 2, 1e-3);
    EXPECT_NEAR(g.transform().position().y, 0.5f, 1e-3);
}

TEST_P(PartCatalogueTest, AsAFixedPartItKeepsItsShape) {
    const Entry& e = GetParam();
    open("Parts Run");
    Part& p = spawn(e.name, {2, 0.5f, 0});
    p.gameObject().name = "Fixed";
    frames(1);
    EXPECT_FALSE(p.isControlled());
    bool solid = false;
    for (auto* c : p.gameObject().getComponents<vel::Collider2D>()) solid = solid || (c->enabled() && !c->isTrigger());
    EXPECT_TRUE(solid);
    startRun();
    seconds(2);
    EXPECT_EQ(p.gameObject().transform().position().y < 0, e.falls);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, PartCatalogueTest,
    ::testing::Values(Entry{"Ball Light", true, false, "hit-rubber"}, Entry{"Ball Heavy", true, false, "hit-metal"},
                      Entry{"Crate", true, false, "hit-wood"}, Entry{"Plank", false, false, "hit-wood"},
                      Entry{"Incline Left", false, true, "hit-wood"}, Entry{"Incline Right", false, true, "hit-wood"},
                      Entry{"Domino", true, false, "hit-wood"}, Entry{"Wheel", true, false, "hit-rubber"},
                      Entry{"Bucket", false, false, "hit-metal"}, Entry{"Wall", false, false, "hit-wood"},
                      Entry{"Block Stone", true, false, "hit-wood"}, Entry{"Ramp Curve", false, true, "hit-wood"},
                      Entry{"Beam Metal", false, false, "hit-metal"}, Entry{"Target Ball", true, false, "hit-rubber"},
                      Entry{"Goal Basket", false, false, ""}),
    [](const ::testing::TestParamInfo<Entry>& i) {
        std::string n = i.param.name;
        std::erase(n, ' ');
        return n;
    });

}  // namespace
}  // namespace test
