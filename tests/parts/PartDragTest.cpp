// Pressing, dragging and dropping parts through the pointer, and what a drop may not land on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "parts/PartFixture.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"

namespace test {
namespace {

using vel::Vec2;
using vel::Vec3;

class PartDragTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        open("Parts Shelf");
    }
    Vec2 spot(const std::string& name) { return part(name).shelfSpot(); }
    bool frameShown(const std::string& name) { return object(name).find("Frame")->activeInHierarchy(); }
    bool buttonsShown(const std::string& name) { return object(name).find("Back2shelfX")->activeInHierarchy(); }
    bool alertShown(const std::string& name) { return object(name).find("Frame Alert")->activeInHierarchy(); }
    vel::BoxCollider2D& touchBox(const std::string& name) {
        return *object(name).find("TouchBox")->getComponent<vel::BoxCollider2D>();
    }
    /// A part placed in the level by a drag from the shelf.
    void place(const std::string& name, Vec2 at) {
        drag(name, at);
        ASSERT_TRUE(part(name).isUsed()) << name << " was not placed at " << at.x << ", " << at.y;
    }
};

TEST_F(PartDragTest, PressLiftsTheHeldPartToItsActiveSizeAndDragShowsItsFrame) {
    press("Crate(Clone)");
    Part& p = part("Crate(Clone)");
    EXPECT_TRUE(p.objectTouched);
    EXPECT_FLOAT_EQ(pos("Crate(Clone)").z, -8.1f);
    EXPECT_EQ(scale("Crate(Clone)"), (Vec3{1, 1, 1}));
    EXPECT_EQ(LevelManager::lastTouched.get(), &p.gameObject());
    EXPECT_FALSE(frameShown("Crate(Clone)"));
    moveTo({-1, 1});
    EXPECT_NEAR(pos("Crate(Clone)").x, -1, 1e-4);
    EXPECT_NEAR(pos("Crate(Clone)").y, 1, 1e-4);
    EXPECT_TRUE(frameShown("Crate(Clone)"));
    EXPECT_TRUE(buttonsShown("Crate(Clone)"));
    EXPECT_FALSE(touchBox("Crate(Clone)").enabled());  // off while held
    release();
    EXPECT_FALSE(p.objectTouched);
    EXPECT_TRUE(p.isUsed());
    EXPECT_FALSE(p.shelved);
    EXPECT_FLOAT_EQ(pos("Crate(Clone)").z, -6);
    EXPECT_NEAR(p.restingPlace().x, -1, 1e-4);
    EXPECT_TRUE(frameShown("Crate(Clone)"));  // a placed part keeps its frame and buttons
}

struct DropCase {
    float y;
    bool placed;
};

class DropHeightTest : public PartDragTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropHeightTest, AtOrBelowTheShelfEdgeTheDropGoesBackToTheShelf) {
    const DropCase& c = GetParam();
    const std::string name = "Crate(Clone)";
    Vec2 down = windowPx(pos(name));
    down = {std::round(down.x), std::round(down.y) - 2};  // two pixels above the centre: the offset is not zero
    pressPx(down);
    // Where the part lands is the pointer's world point plus the offset taken at the press; pick the
    // release pixel that puts the part's centre exactly at the height asked for.
    const float offY = pos(name).y - worldAt(down).y;
    Vec2 px = windowPx({0, c.y - offY, 0});
    px.x = 640;
    for (int i = 0; i < 64 && worldAt(px).y + offY != c.y; ++i)
        px.y = std::nextafter(px.y, worldAt(px).y + offY > c.y ? std::numeric_limits<float>::infinity()
                                                                 : -std::numeric_limits<float>::infinity());
    movePx({px.x, px.y - 40});
    movePx(px);
    // The edge itself must be hit exactly; -3.49 has no pixel of its own, a hair away will do.
    if (c.y == -3.5f)
        ASSERT_EQ(pos(name).y, c.y);
    else
        ASSERT_NEAR(pos(name).y, c.y, 1e-6);
    release();
    Part& p = part(name);
    EXPECT_EQ(p.isUsed(), c.placed);
    EXPECT_EQ(p.shelved, !c.placed);
    if (c.placed) {
        EXPECT_NEAR(pos(name).y, c.y, 1e-6);
        EXPECT_EQ(scale(name).x, 1);
    } else {
        EXPECT_EQ(pos(name).xy(), p.shelfSpot());
        EXPECT_FLOAT_EQ(scale(name).x, p.scalePassive);
        EXPECT_FALSE(frameShown(name));
        EXPECT_TRUE(touchBox(name).enabled());
    }
    EXPECT_FLOAT_EQ(pos(name).z, -6);
}

INSTANTIATE_TEST_SUITE_P(Edge, DropHeightTest, ::testing::Values(DropCase{-3.5f, false}, DropCase{-3.49f, true}));

TEST_F(PartDragTest, TapOnAShelfPartPutsItBackUnlessItsSpotIsAboveTheEdge) {
    struct Case {
        float shelfPadding;
        bool backToShelf;
    };
    for (Case c : {Case{0.5f, true}, Case{0.9f, false}}) {
        SCOPED_TRACE(c.shelfPadding);
        open("Parts Shelf");
        Part& p = spawn("Crate", {0.66f, 1, -6});
        p.shelfPadding = c.shelfPadding;
        frames(1);
        const Vec2 at = p.shelfSpot();
        pressAt(at);
        ASSERT_TRUE(p.objectTouched);
        release();
        EXPECT_EQ(p.transform().position().xy(), at);
        EXPECT_TRUE(p.shelved);
        EXPECT_FALSE(p.isUsed());
        EXPECT_FLOAT_EQ(p.transform().position().z, -6);
        // Back to the shelf means shelf size; a spot above the edge leaves it at its size in the level.
        EXPECT_FLOAT_EQ(p.transform().localScale().x, c.backToShelf ? p.scalePassive : p.scaleActive);
    }
}

TEST_F(PartDragTest, TapOnAPlacedPartOnlyLiftsAndDropsIt) {
    place("Crate(Clone)", {-1, 1});
    Vec3 before = pos("Crate(Clone)");
    press("Crate(Clone)");
    EXPECT_FLOAT_EQ(pos("Crate(Clone)").z, before.z - 2.1f);
    release();
    EXPECT_EQ(pos("Crate(Clone)"), before);
    EXPECT_TRUE(part("Crate(Clone)").isUsed());
}

TEST_F(PartDragTest, PlacedPartDroppedOnAnotherGoesBackToItsLastPlace) {
    place("Crate(Clone)", {-2, 0});
    place("Domino(Clone)", {1, 0});
    Part& domino = part("Domino(Clone)");
    press("Domino(Clone)");
    moveTo({-2, 0.2f});
    frames(2);
    EXPECT_GT(domino.collisionCount, 0);
    EXPECT_TRUE(alertShown("Domino(Clone)"));
    release();
    EXPECT_NEAR(pos("Domino(Clone)").x, 1, 1e-4);
    EXPECT_NEAR(pos("Domino(Clone)").y, 0, 1e-4);
    EXPECT_EQ(domino.collisionCount, 0);
    EXPECT_FALSE(alertShown("Domino(Clone)"));
    EXPECT_TRUE(domino.isUsed());
    EXPECT_FLOAT_EQ(scale("Domino(Clone)").x, 1);  // a placed part keeps its size
    frames(3);
    EXPECT_EQ(domino.collisionCount, 0);
    EXPECT_FALSE(domino.alertShown());
}

TEST_F(PartDragTest, PartFromTheShelfDroppedOnThePanelOrACoinReturnsToTheShelf) {
    for (const char* target : {"Control Panel(Clone)", "Coin1(Clone)"}) {
        SCOPED_TRACE(target);
        open("Parts Shelf");
        const std::string name = "Crate(Clone)";
        drag(name, pos(target).xy());
        Part& p = part(name);
        EXPECT_EQ(pos(name).xy(), p.shelfSpot());
        EXPECT_FLOAT_EQ(scale(name).x, p.scalePassive);
        EXPECT_FALSE(frameShown(name));
        EXPECT_FALSE(buttonsShown(name));
        EXPECT_FALSE(alertShown(name));
        EXPECT_TRUE(touchBox(name).enabled());
        EXPECT_TRUE(p.shelved);
        EXPECT_FALSE(p.isUsed());
        EXPECT_EQ(p.collisionCount, 0);
    }
}

TEST_F(PartDragTest, ShelfPartsAndPartButtonsNeverCount) {
    Part& crate = part("Crate(Clone)");
    // Over the incline that still stands on the shelf.
    press("Crate(Clone)");
    moveTo(spot("Incline Left(Clone)") + Vec2{0, 0.3f});
    frames(2);
    EXPECT_EQ(crate.collisionCount, 0);
    // Over the back-to-shelf button of a placed incline, clear of the incline itself.
    moveTo({0, 2});
    release();
    place("Incline Left(Clone)", {-3, 0});
    Vec3 button = object("Incline Left(Clone)").find("Back2shelfX")->transform().position();
    ASSERT_TRUE(buttonsShown("Incline Left(Clone)"));
    press("Crate(Clone)");
    moveTo(button.xy() + Vec2{0.7f, 0.5f});
    frames(2);
    EXPECT_EQ(crate.collisionCount, 0);
    EXPECT_FALSE(alertShown("Crate(Clone)"));
    release();
    EXPECT_NEAR(pos("Crate(Clone)").x, button.x + 0.7f, 1e-3);  // placed there
}

TEST_F(PartDragTest, AQuickDropOntoACoinWaitsForThePhysicsToSeeIt) {
    Part& p = part("Crate(Clone)");
    const Vec2 near = pos("Coin1(Clone)").xy() + Vec2{0, -1.5f}, on = pos("Coin1(Clone)").xy();
    press("Crate(Clone)");
    moveTo(near);
    // Arrive on the coin in a frame without a physics step, and let go in the next frame.
    bool stale = false;
    for (int i = 0; i < 12 && !stale; ++i) {
        uint64_t before = engine->time().fixedStepCount;
        movePx(windowPx({on.x, on.y, 0}));
        stale = engine->time().fixedStepCount == before;
        if (!stale) {
            movePx(windowPx({near.x, near.y, 0}));
            frames(2);
        }
    }
    ASSERT_TRUE(stale);
    ASSERT_EQ(p.collisionCount, 0);  // the coin has not been reported yet
    release();
    frames(2);
    EXPECT_FALSE(p.dropPending());
    EXPECT_FALSE(p.isUsed());
    EXPECT_EQ(pos("Crate(Clone)").xy(), p.shelfSpot());
    EXPECT_FLOAT_EQ(pos("Crate(Clone)").z, -6);
}

TEST_F(PartDragTest, ASecondFingerHoldsThePartWhereItIs) {
    press("Crate(Clone)");
    moveTo({-2, 0});
    Vec3 held = pos("Crate(Clone)");
    input->setExtraTouches(1);
    moveTo({2, 1});
    EXPECT_EQ(pos("Crate(Clone)"), held);
    EXPECT_TRUE(frameShown("Crate(Clone)"));  // the drag still shows the frame
    input->setExtraTouches(0);
    moveTo({1, 1});
    EXPECT_NEAR(pos("Crate(Clone)").x, 1, 1e-4);
    release();
}

TEST_F(PartDragTest, TouchingLayer17OnceRefusesTheDropEvenAfterMovingAway) {
    Part& p = part("Crate(Clone)");
    press("Crate(Clone)");
    moveTo(pos("Spikes").xy());
    frames(2);
    EXPECT_EQ(p.collisionCount, 1);
    moveTo({-2, 1});
    frames(2);
    EXPECT_EQ(p.collisionCount, 1);  // its end takes nothing away
    EXPECT_TRUE(alertShown("Crate(Clone)"));
    release();
    EXPECT_EQ(pos("Crate(Clone)").xy(), p.shelfSpot());
    EXPECT_FALSE(p.isUsed());
}

TEST_F(PartDragTest, Layer13CountsWhileOverItAndTheAlertFollows) {
    Part& p = part("Crate(Clone)");
    press("Crate(Clone)");
    moveTo(pos("Ledge").xy());
    frames(2);
    EXPECT_EQ(p.collisionCount, 1);
    EXPECT_TRUE(alertShown("Crate(Clone)"));
    moveTo({-2, 1});
    frames(2);
    EXPECT_EQ(p.collisionCount, 0);
    EXPECT_FALSE(alertShown("Crate(Clone)"));
    release();
    EXPECT_TRUE(p.isUsed());
}

TEST_F(PartDragTest, AFixedPartDoesNotMove) {
    Vec3 at = pos("Wall");
    press("Wall");
    EXPECT_FALSE(part("Wall").objectTouched);
    EXPECT_EQ(LevelManager::lastTouched.get(), &object("Wall"));
    moveTo({-3, -1});
    release();
    EXPECT_EQ(pos("Wall"), at);
}

TEST_F(PartDragTest, PausedRunningOrClearedLevelsRecordThePressButMoveNothing) {
    struct Case {
        bool* flag;
        const char* what;
    };
    for (Case c : {Case{&LevelManager::levelPaused, "paused"}, Case{&LevelManager::levelStarted, "running"},
                   Case{&LevelManager::levelCompleted, "completed"}}) {
        SCOPED_TRACE(c.what);
        open("Parts Shelf");
        Part& p = part("Crate(Clone)");
        p.flipped = true;
        LevelManager::introRobot = true;
        *c.flag = true;
        Vec3 at = pos("Crate(Clone)");
        press("Crate(Clone)");
        moveTo({0, 1});
        release();
        // (During a run the part left on the shelf has been moved up out of view.)
        EXPECT_EQ(pos("Crate(Clone)").x, at.x);
        EXPECT_EQ(pos("Crate(Clone)").z, at.z);
        EXPECT_FALSE(p.isUsed());
        EXPECT_FALSE(p.objectTouched);
        EXPECT_FALSE(p.flipped);
        EXPECT_FALSE(LevelManager::introRobot);  // the robot host is sent away all the same
        EXPECT_EQ(LevelManager::lastTouched.get(), &p.gameObject());
        *c.flag = false;
    }
}

TEST_F(PartDragTest, AReleaseDuringAPauseKeepsTheHold) {
    Part& p = part("Crate(Clone)");
    press("Crate(Clone)");
    moveTo({0, 1});
    LevelManager::levelPaused = true;
    release();
    EXPECT_TRUE(p.objectTouched);
    EXPECT_FALSE(p.isUsed());
}

TEST_F(PartDragTest, TheBackToShelfButtonSendsAPlacedPartHome) {
    place("Incline Left(Clone)", {0, 0});
    Part& p = part("Incline Left(Clone)");
    press("Incline Left(Clone)/Back2shelfX");
    release();
    EXPECT_EQ(pos("Incline Left(Clone)").xy(), p.shelfSpot());
    EXPECT_TRUE(p.shelved);
    EXPECT_FALSE(p.isUsed());
    EXPECT_FLOAT_EQ(scale("Incline Left(Clone)").x, p.scalePassive);
    EXPECT_FALSE(frameShown("Incline Left(Clone)"));
    EXPECT_FALSE(object("Incline Left(Clone)").find("FlipButton")->activeSelf());
    EXPECT_TRUE(touchBox("Incline Left(Clone)").enabled());
    EXPECT_TRUE(object("Incline Left(Clone)").getComponent<vel::PolygonCollider2D>()->isTrigger());
}

TEST_F(PartDragTest, TheTouchBoxCatchesPressesOnlyAtRest) {
    vel::BoxCollider2D& tb = touchBox("Crate(Clone)");
    vel::GameObject* highlight = object("Crate(Clone)").find("TouchBox/Highlight");
    EXPECT_TRUE(tb.enabled());
    EXPECT_TRUE(highlight->activeSelf());  // a faint grab area around a part waiting on the shelf
    // A press beside the crate, inside its grab area, takes the crate.
    pressAt(spot("Crate(Clone)") + Vec2{0.5f, 0.6f});
    EXPECT_TRUE(part("Crate(Clone)").objectTouched);
    moveTo({-2, 1});
    EXPECT_FALSE(tb.enabled());
    release();
    frames(1);
    EXPECT_TRUE(tb.enabled());     // a placed part can be grabbed by it too
    EXPECT_FALSE(highlight->activeSelf());
    startRun();
    frames(1);
    EXPECT_FALSE(tb.enabled());
    stopRun();
    frames(1);
    EXPECT_TRUE(tb.enabled());
}

TEST_F(PartDragTest, ASmallPartsAlertFrameLosesItsShortSides) {
    Part& p = part("Domino(Clone)");  // 0.3 wide: top and bottom sides are too short
    press("Domino(Clone)");
    moveTo(pos("Ledge").xy());
    frames(2);
    ASSERT_TRUE(p.alertShown());
    EXPECT_EQ(object("Domino(Clone)").find("Frame Alert/Side Top"), nullptr);
    EXPECT_TRUE(object("Domino(Clone)").find("Frame Alert/Side Left")->activeInHierarchy());
    EXPECT_EQ(loggedCount("HERE"), 2);
    release();
}

}  // namespace
}  // namespace test

namespace test {
namespace {

using vel::Vec2;

// Holds that begin already touching scenery on layer 13: a crate waiting on the shelf inside a ground
// that reaches down behind it, and a placed crate that a pillar was moved onto.
class PartSceneryAtPressTest : public PartTest {};

TEST_F(PartSceneryAtPressTest, ATouchPresentAtThePressCountsUntilItEnds) {
    struct Case {
        const char* what;
        bool placedFirst;         // placed at (-2, 1), then the pillar moved onto it
        std::vector<Vec2> path;   // where the finger takes it
        bool accepted;
    };
    const Case cases[] = {
        {"from the shelf into the ground", false, {{0, -3.2f}}, false},
        {"from the shelf along the ground and up onto the pillar", false, {{2, -3.0f}, {2, -1.0f}}, false},
        {"from the shelf out of the ground into the air", false, {{-2, 1}}, true},
        {"placed, on the pillar moved onto it", true, {{-1.9f, 1.3f}}, false},
        {"placed, off the pillar moved onto it", true, {{-4, 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open("Parts Ground");
        frames(2);  // a physics step has seen the crate in the ground
        Part& p = part("Crate(Clone)");
        Vec2 home = p.shelfSpot();
        if (c.placedFirst) {
            drag("Crate(Clone)", {-2, 1});
            ASSERT_TRUE(p.isUsed());
            home = {-2, 1};
            object("Pillar").transform().setPosition({-2, 1, 2});
            frames(3);
        }
        press("Crate(Clone)");
        for (Vec2 to : c.path) moveTo(to);
        frames(2);
        EXPECT_EQ(p.alertShown(), !c.accepted);
        release();
        frames(2);
        if (c.accepted) {
            EXPECT_NEAR(pos("Crate(Clone)").x, c.path.back().x, 1e-3);
            EXPECT_NEAR(pos("Crate(Clone)").y, c.path.back().y, 1e-3);
            EXPECT_TRUE(p.isUsed());
        } else {
            EXPECT_NEAR(pos("Crate(Clone)").x, home.x, 1e-4);
            EXPECT_NEAR(pos("Crate(Clone)").y, home.y, 1e-4);
            EXPECT_EQ(p.isUsed(), c.placedFirst);
        }
        EXPECT_EQ(p.collisionCount, 0);
        EXPECT_FALSE(p.alertShown());
    }
}

}  // namespace
}  // namespace test
