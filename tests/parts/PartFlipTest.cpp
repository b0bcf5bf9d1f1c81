// The flip button, the flip, the flip window and the automatic flip back.
#include <gtest/gtest.h>

#include "parts/PartFixture.h"
#include "platform/physics/AreaEffector2D.h"
#include "platform/render/SpriteRenderer.h"

namespace test {
namespace {

using vel::Vec2;
using vel::Vec3;

class PartFlipTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        open("Parts Shelf");
        seconds(0.3);  // flip presses count from a quarter of a second of game time
    }
    vel::GameObject& child(const std::string& part, const char* path) { return *object(part).find(path); }
    void place(const std::string& name, Vec2 at) {
        drag(name, at);
        ASSERT_TRUE(part(name).isUsed()) << name;
    }
    /// Presses the part's flip button through the pointer and lets go.
    void pressFlip(const std::string& name) {
        pressAt(child(name, "FlipButton").transform().position().xy());
        release();
    }
    vel::AreaEffector2D& addEffector(Part& p, float angle) {
        vel::GameObject& e = engine->createObject("Effector", &p.gameObject());
        auto& fx = e.addComponent<vel::AreaEffector2D>();
        fx.forceAngle = angle;
        return fx;
    }
};

TEST_F(PartFlipTest, AFlipMirrorsATiltedPartAndASecondOneUndoesIt) {
    const std::string inc = "Incline Left(Clone)";
    place(inc, {0, 0});
    Part& p = part(inc);
    vel::Transform& t = object(inc).transform();
    t.setLocalEulerAngles({0, 0, 30});
    frames(2);
    pressFlip(inc);
    EXPECT_NEAR(t.eulerZ(), 330, 1e-3);
    EXPECT_LT(t.localScale().x, 0);
    EXPECT_EQ(p.hFlip(), -1);
    EXPECT_TRUE(p.flipped);
    EXPECT_TRUE(p.flipWindowOpen());
    EXPECT_EQ(LevelManager::lastTouched.get(), &p.gameObject());
    seconds(0.3);
    EXPECT_FALSE(p.flipWindowOpen());  // closed 0.15 s after the flip
    EXPECT_NEAR(t.eulerZ(), 330, 1e-3);  // nothing overlapped: the flip stays
    pressFlip(inc);
    EXPECT_NEAR(t.eulerZ(), 30, 1e-3);
    EXPECT_GT(t.localScale().x, 0);
    EXPECT_EQ(p.hFlip(), 1);
}

TEST_F(PartFlipTest, TwoPressesAFifthOfASecondApartFlipOnce) {
    const std::string inc = "Incline Left(Clone)";
    place(inc, {0, 0});
    Part& p = part(inc);
    pressFlip(inc);
    seconds(0.2);
    pressFlip(inc);
    EXPECT_EQ(p.hFlip(), -1);
    seconds(0.3);
    pressFlip(inc);
    EXPECT_EQ(p.hFlip(), 1);
}

TEST_F(PartFlipTest, AnEffectorPointsTheOtherWayAfterAHorizontalFlip) {
    struct Case {
        float start, first, second;
    };
    for (Case c : {Case{0, 180, 0}, Case{90, 180, 0}, Case{180, 0, 180}}) {
        SCOPED_TRACE(c.start);
        Part& p = spawn("Incline Left", {0.66f, 0, -6});
        auto& fx = addEffector(p, c.start);
        frames(1);
        EXPECT_FLOAT_EQ(p.effectorStartAngle(), c.start);
        p.OnDoubleClick(false);
        EXPECT_FLOAT_EQ(fx.forceAngle, c.first);
        p.OnDoubleClick(false);
        EXPECT_FLOAT_EQ(fx.forceAngle, c.second);
        p.OnDoubleClick(false);
        p.BackToShelf();  // back to the angle it was made with
        EXPECT_FLOAT_EQ(fx.forceAngle, c.start);
        engine->destroy(&p.gameObject());
        frames(1);
    }
}

TEST_F(PartFlipTest, ButtonsKeepTheirSideOfThePartAndReadTheRightWayRound) {
    const std::string inc = "Incline Left(Clone)";
    place(inc, {0, 0});
    Part& p = part(inc);
    vel::Transform& b = child(inc, "Back2shelfX").transform();
    Vec3 at = b.localPosition();
    b.setLocalPosition({1.2f, at.y, at.z});
    p.OnDoubleClick(false);
    EXPECT_FLOAT_EQ(b.localPosition().x, -1.2f);
    EXPECT_GT(b.position().x, object(inc).transform().position().x);  // still to the right on screen
    EXPECT_GT(b.lossyScale().x, 0);                                   // its picture is not mirrored
    p.OnDoubleClick(false);
    EXPECT_FLOAT_EQ(b.localPosition().x, 1.2f);
    EXPECT_GT(b.lossyScale().x, 0);
}

TEST_F(PartFlipTest, VerticalFlipsBringTheButtonsBackWhereTheyWere) {
    Part& p = spawn("Incline Left", {0.66f, 0, -6});
    p.hFlipOption = false;
    p.vFlipOption = true;
    p.frameShift = 0.3f;
    frames(1);
    vel::Transform& b = p.gameObject().find("Back2shelfX")->transform();
    vel::Transform& f = p.gameObject().find("FlipButton")->transform();
    const Vec3 b0 = b.localPosition(), f0 = f.localPosition();
    p.OnDoubleClick(false);
    EXPECT_FLOAT_EQ(b.localPosition().y, -b0.y);
    EXPECT_LT(p.transform().localScale().y, 0);
    EXPECT_EQ(p.vFlip(), -1);
    EXPECT_GT(b.lossyScale().y, 0);
    p.OnDoubleClick(false);
    EXPECT_EQ(b.localPosition(), b0);
    EXPECT_EQ(f.localPosition(), f0);
    EXPECT_EQ(p.vFlip(), 1);
}

// The buttons stand beyond the frame's right-hand corners and leave their vertices in sight, on
// the part as placed and on the part flipped (when the top-right corner hangs in the open).
TEST_F(PartFlipTest, TheButtonsLeaveTheRightHandCornersInSightBeforeAndAfterAFlip) {
    const std::string inc = "Incline Left(Clone)";
    place(inc, {0, 0.5f});
    auto cornerAt = [&](bool top) {
        // The right-hand corners on screen: L under an unmirrored part, R under a mirrored one.
        bool mirrored = object(inc).transform().localScale().x < 0;
        std::string name = std::string(mirrored ? "Frame/R" : "Frame/L") + (top ? "T" : "B");
        return child(inc, name.c_str()).transform().position().xy();
    };
    auto clearance = [&](const char* button, bool top) {
        vel::GameObject& b = child(inc, button);
        float radius = b.getComponent<vel::SpriteRenderer>()->spriteSize().x * 0.5f * b.transform().lossyScale().x;
        Vec2 d = b.transform().position().xy() - cornerAt(top);
        // The corner's ink reaches 0.07 of its picture (at the corner's world scale of 0.9) past the vertex.
        return std::sqrt(d.x * d.x + d.y * d.y) - radius - 0.07f * 0.9f;
    };
    for (int hFlip : {1, -1}) {
        SCOPED_TRACE(hFlip);
        ASSERT_EQ(part(inc).hFlip(), hFlip);
        EXPECT_GT(clearance("Back2shelfX", true), 0.0f);
        EXPECT_GT(clearance("FlipButton", false), 0.0f);
        EXPECT_GT(child(inc, "Back2shelfX").transform().position().x, cornerAt(true).x);
        EXPECT_GT(child(inc, "Back2shelfX").transform().position().y, cornerAt(true).y);
        pressFlip(inc);
        seconds(0.3);
    }
}

TEST_F(PartFlipTest, TheFlipButtonShowsThePictureOfItsPartsFlip) {
    struct Case {
        bool h, v;
        const char* picture;
    };
    for (Case c : {Case{true, false, "button-flip-h"}, Case{false, true, "button-flip-v"},
                   Case{true, true, "button-flip-v"}}) {
        SCOPED_TRACE(c.picture);
        Part& p = spawn("Incline Left", {0.66f, 0, -6});
        p.hFlipOption = c.h;
        p.vFlipOption = c.v;
        frames(1);
        p.enablePartsFrame();  // the button is made when it is first shown
        frames(1);
        EXPECT_EQ(p.gameObject().find("FlipButton")->getComponent<vel::SpriteRenderer>()->sprite.name, c.picture);
        if (c.h && c.v) {
            p.OnDoubleClick(false);  // one press mirrors both axes
            EXPECT_LT(p.transform().localScale().x, 0);
            EXPECT_LT(p.transform().localScale().y, 0);
        }
        engine->destroy(&p.gameObject());
        frames(1);
    }
}

TEST_F(PartFlipTest, AFlipOntoAnotherPartIsUndone) {
    const std::string inc = "Incline Left(Clone)";
    place(inc, {0, 0});
    place("Crate(Clone)", {-1.45f, 0});  // clear of the wedge's thin end, in the way of its mirror
    Part& p = part(inc);
    vel::Log::clear();
    pressFlip(inc);
    frames(3);
    EXPECT_TRUE(logged("FLIPPED 1"));
    EXPECT_GT(object(inc).transform().localScale().x, 0);
    EXPECT_EQ(p.hFlip(), 1);
    EXPECT_FALSE(p.flipped);
    EXPECT_EQ(p.collisionCount, 0);
    EXPECT_NEAR(pos("Crate(Clone)").x, -1.45f, 1e-4);  // the crate was not disturbed
    EXPECT_TRUE(part("Crate(Clone)").isUsed());
}

TEST_F(PartFlipTest, ALaterOverlapUndoesAFlipOnlyWhileThePartWasTheLastOnePressed) {
    for (bool pressedAnother : {false, true}) {
        SCOPED_TRACE(pressedAnother);
        open("Parts Shelf");
        seconds(0.3);
        const std::string inc = "Incline Left(Clone)";
        place(inc, {0, 0});
        Part& p = part(inc);
        pressFlip(inc);
        seconds(0.3);
        ASSERT_TRUE(p.flipped);
        if (pressedAnother) tap("Ball Light(Clone)");
        p.collisionCount = 1;  // as a device on the part's children would add
        frames(2);
        EXPECT_EQ(p.hFlip(), pressedAnother ? -1 : 1);
    }
}

TEST_F(PartFlipTest, BackToShelfUndoesEveryFlip) {
    const std::string inc = "Incline Left(Clone)";
    Vec3 b0 = child(inc, "Back2shelfX").transform().localPosition();
    place(inc, {0, 0});
    pressFlip(inc);
    Part& p = part(inc);
    p.BackToShelf();
    EXPECT_EQ(p.hFlip(), 1);
    EXPECT_EQ(scale(inc), (Vec3{p.scalePassive, p.scalePassive, p.scalePassive}));
    EXPECT_EQ(child(inc, "Back2shelfX").transform().localPosition(), b0);
    EXPECT_GT(child(inc, "Back2shelfX").transform().localScale().x, 0);
}

}  // namespace
}  // namespace test
