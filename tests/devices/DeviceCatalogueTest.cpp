// Every device template works as a shelf part (fits its slot, is placed, runs, comes back where it
// was put) and as a fixed part; and every trigger a device template carries is wired to a device.
#include <gtest/gtest.h>

#include "devices/ConnectedObject.h"
#include "devices/ControllingObject.h"
#include "parts/PartFixture.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace test {
namespace {

using vel::Vec3;

struct Device {
    const char* name;
    bool flips;
    bool wiredByLevel;  // a plate or switch: the level names what it sets off
};

class DeviceCatalogueTest : public PartTest, public ::testing::WithParamInterface<Device> {};

TEST_P(DeviceCatalogueTest, FitsItsSlotIsPlacedRunsAndComesBack) {
    const Device& d = GetParam();
    open("Parts Run");
    Part& p = spawn(d.name, {0.66f, 1, -6});
    frames(1);
    vel::GameObject& g = p.gameObject();
    EXPECT_EQ(g.tag, "Part");
    EXPECT_EQ(p.hFlipOption || p.vFlipOption, d.flips);
    EXPECT_EQ(g.find("FlipButton") != nullptr, d.flips);
    for (const char* c : {"TouchBox", "Frame", "Frame Alert", "Back2shelfX"})
        EXPECT_NE(g.find(c), nullptr) << c;
    vel::Bounds b = vel::Bounds{};
    if (auto* r = g.getComponent<vel::SpriteRenderer>()) b = r->bounds();
    EXPECT_LE(b.size().x, 1.3f);
    EXPECT_LE(p.shelfSpot().y, -3.5f);

    // Its trigger sets off a device of its own, unless a level is to wire it.
    for (auto* c : g.getComponentsInChildren<devices::ControllingObject>()) {
        if (d.wiredByLevel) {
            EXPECT_FALSE(c->affectedObject);
        } else {
            ASSERT_TRUE(c->affectedObject);
            EXPECT_NE(c->affectedObject->getComponent<devices::ConnectedObject>(), nullptr);
        }
    }

    pressAt(p.shelfSpot());
    moveTo({2, 0.5f});
    release();
    ASSERT_TRUE(p.isUsed()) << "refused in open space, count " << p.collisionCount;
    startRun();
    seconds(2);
    stopRun();
    frames(3);
    EXPECT_NEAR(g.transform().position().x, 2, 1e-3);
    EXPECT_NEAR(g.transform().position().y, 0.5f, 1e-3);
    EXPECT_FALSE(p.isLaunched());
}

TEST_P(DeviceCatalogueTest, AsAFixedPartItIsSolidInARun) {
    open("Parts Run");
    Part& p = spawn(GetParam().name, {2, 0.5f, -6});
    p.gameObject().name = "Fixed";
    frames(1);
    EXPECT_FALSE(p.isControlled());
    startRun();
    frames(2);
    bool solid = false;
    for (auto* c : p.gameObject().getComponents<vel::Collider2D>())
        solid = solid || (c->enabled() && !c->isTrigger());
    EXPECT_TRUE(solid);
}

// A shelf part dragged across the fixed device and dropped in open space beyond it lands: the
// touch's end takes back what its begin counted (the flask and the balloon draw on a child, so
// their own object carries a renderer that is never shown, as every part's does).
TEST_P(DeviceCatalogueTest, AsAFixedPartADraggedPartCrossingItStillLands) {
    open("Parts Run");
    Part& fixed = spawn(GetParam().name, {-1, 0.5f, -6});
    fixed.gameObject().name = "Fixed";
    Part& crate = spawn("Crate", {0.66f, 1, -6});
    frames(1);
    pressAt(crate.shelfSpot());
    moveTo({-1, 0.5f});
    frames(6);
    EXPECT_GT(crate.collisionCount, 0) << "the crate held over the device is not alerted";
    moveTo({3, 1.5f});
    frames(6);
    release();
    frames(3);
    EXPECT_TRUE(crate.isUsed()) << "refused in open space, count " << crate.collisionCount;
}

INSTANTIATE_TEST_SUITE_P(
    Templates, DeviceCatalogueTest,
    ::testing::Values(Device{"Pressure Plate", false, true}, Device{"Push Switch", true, true},
                      Device{"Extending Glove", true, false}, Device{"Boxer Glove", false, false},
                      Device{"Boxer Glove Left", false, false}, Device{"Fist Launcher", false, false},
                      Device{"Cannon", true, false}, Device{"Catapult", true, false},
                      Device{"Dart Launcher", true, false}, Device{"Pin", true, false},
                      Device{"Balloon", false, false}, Device{"Flask", false, false},
                      Device{"Airship", true, false}),
    [](const ::testing::TestParamInfo<Device>& i) {
        std::string n = i.param.name;
        std::erase(n, ' ');
        return n;
    });

}  // namespace
}  // namespace test
