// The small behaviours around parts: the drag handle, a child's run-only collider, the sizing stub.
#include <gtest/gtest.h>

#include "parts/PartChild.h"
#include "parts/PartControl.h"
#include "parts/PartFixture.h"
#include "parts/PartNew.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"

namespace test {
namespace {

using vel::Vec2;
using vel::Vec3;

class PartCompanionsTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        open("Parts Shelf");
    }
};

TEST_F(PartCompanionsTest, ADragHandleFollowsThePointerWhateverTheLevelDoes) {
    vel::GameObject& h = engine->createObject("Handle");
    h.transform().setLocalPosition({-2, 1, -1});
    h.addComponent<vel::BoxCollider2D>().setTrigger(true);
    h.addComponent<parts::PartControl>();
    LevelManager::levelStarted = true;  // it tests no level state
    frames(1);
    pressAt({-2.2f, 1.1f});
    EXPECT_TRUE(logged("TOUCHED"));
    moveTo({1.8f, -0.9f}, 4);
    EXPECT_NEAR(h.transform().position().x, 2, 1e-4);
    EXPECT_NEAR(h.transform().position().y, -1, 1e-4);
    EXPECT_FLOAT_EQ(h.transform().position().z, -1);
    EXPECT_EQ(loggedCount("DRAGGED"), 4);
    input->setExtraTouches(1);
    moveTo({0, 0}, 2);
    EXPECT_NEAR(h.transform().position().x, 2, 1e-4);  // two fingers: it stays
    EXPECT_EQ(loggedCount("DRAGGED"), 6);
    release();
}

TEST_F(PartCompanionsTest, AChildsPolygonTakesPartInRunsOnly) {
    vel::GameObject& c = engine->createObject("Glove Hand", &object("Wall"));
    auto& poly = c.addComponent<vel::PolygonCollider2D>();
    poly.setPaths({{{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}}});
    poly.setEnabled(false);
    c.addComponent<parts::PartChild>();
    frames(1);
    EXPECT_FALSE(poly.enabled());
    LevelManager::levelStarted = true;
    frames(1);
    EXPECT_TRUE(poly.enabled());
    LevelManager::levelStarted = false;
    frames(1);
    EXPECT_FALSE(poly.enabled());
}

TEST_F(PartCompanionsTest, PartNewSizesItsBoxAndSaysSo) {
    vel::GameObject& o = engine->createObject("Sizer");
    auto& box = o.addComponent<vel::BoxCollider2D>();
    auto& n = o.addComponent<parts::PartNew>();
    frames(1);
    EXPECT_EQ(box.size(), (Vec2{3, 6}));
    EXPECT_FLOAT_EQ(n.m_ScaleX, 3);
    EXPECT_FLOAT_EQ(n.m_ScaleY, 6);
    EXPECT_TRUE(logged("Current BoxCollider Size : (3.0, 6.0)"));
}

}  // namespace
}  // namespace test
