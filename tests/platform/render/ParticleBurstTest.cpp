// Particle bursts: pieces on a closed-form path of their age in game time (still at time scale 0),
// the same burst from the same seed, drawn by the renderer as sprites, gone when the last has faded,
// and filled from a template's fields.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/RenderWorld.h"
#include "support/TestEngine.h"

namespace {

using vel::ParticleBurst;
using vel::Vec2;

// Makes bursts in code or from a template, steps the engine frame by frame, sixty frames to a
// second of game time, and looks at the pieces in two ways. shown() asks the burst itself for its
// live pieces, while drawn() asks the renderer, which needs the camera that SetUp makes. burst()
// already calls Play(), so a test that changes fields afterwards calls Play() again to have the
// pieces made from the new values.
class ParticleBurstTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = test::makeEngine(test::gameDataDir());
        vel::GameObject& c = engine->createObject("Main Camera");
        c.tag = "MainCamera";
        c.transform().setLocalPosition({0, 0, -10});
        c.addComponent<vel::Camera>();
    }
    ParticleBurst& burst(const std::string& name, int seed, int count) {
        vel::GameObject& o = engine->createObject(name);
        // In view and in front of the camera, which stands at z -10. The paths are measured from
        // this point, so a piece launched straight up keeps x at 1.
        o.transform().setLocalPosition({1, 2, -7});
        auto& b = o.addComponent<ParticleBurst>();
        b.sprites = {{"confetti"}, {"sparkle"}};
        b.colors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
        b.count = count;
        b.seed = seed;
        b.Play();
        return b;
    }
    std::vector<ParticleBurst::Shown> shown(const ParticleBurst& b) {
        std::vector<ParticleBurst::Shown> out;
        b.shown(out);
        return out;
    }
    std::vector<vel::DrawItem> drawn() {
        vel::DrawList list;
        engine->system<vel::RenderWorld>().buildDrawList(1280, 720, list);
        return list.items;
    }
    std::unique_ptr<vel::Engine> engine;
};

TEST_F(ParticleBurstTest, APieceFollowsItsPathInGameTimeAndStandsStillAtTimeScaleZero) {
    struct Case {
        float drag;
        float y;  // at 0.5 s: launched up at 5, pulled down by 10
    };
    const float e = std::exp(-1.0f);  // drag 2 over 0.5 s
    // Without drag: 2 + 2.5 - 1.25 = 3.25. With drag 2, (1 - e) / 2 is 0.316, so the launch
    // carries the piece up 1.580 and gravity takes 0.920 back, which leaves it at about 2.661.
    const Case cases[] = {
        {0, 2 + 5 * 0.5f - 0.5f * 10 * 0.25f},
        {2, 2 + 5 * (1 - e) / 2 - 10 * (0.5f - (1 - e) / 2) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        ParticleBurst& b = burst("One", 3, 1);
        // Ranges with equal ends and no spread leave nothing to chance in the path, so it can be
        // compared with a formula.
        b.speed = {5, 5};
        b.spread = 0;
        b.gravity = 10;
        b.drag = c.drag;
        b.lifetime = {2, 2};
        b.spin = {90, 90};
        b.Play();
        // The starting angle is not set by the test, so only the turn since then is checked: 90
        // degrees a second for half a second is 45.
        float angle0 = shown(b).at(0).angle;
        engine->runFrames(30);
        ASSERT_NEAR(b.age(), 0.5f, 1e-4f);
        ParticleBurst::Shown s = shown(b).at(0);
        EXPECT_NEAR(s.position.x, 1, 1e-4f);
        EXPECT_NEAR(s.position.y, c.y, 1e-3f);
        EXPECT_NEAR(s.angle - angle0, 45, 1e-3f);
        // Frames go on running, but game time adds nothing, so the piece has to be where it was.
        engine->time().timeScale = 0;
        engine->runFrames(30);
        EXPECT_NEAR(shown(b).at(0).position.y, c.y, 1e-3f);
        engine->time().timeScale = 1;
        // A frame runs after destroy() so that the object is gone before the next case makes
        // another of the same name. The time scale is back at 1 by then.
        engine->destroy(&b.gameObject());
        engine->runFrames(1);
    }
}

TEST_F(ParticleBurstTest, TheSameSeedMakesTheSameBurstAndAnotherSeedAnother) {
    ParticleBurst& a = burst("A", 7, 30);
    ParticleBurst& same = burst("Same", 7, 30);
    ParticleBurst& other = burst("Other", 8, 30);
    engine->runFrames(20);
    auto sa = shown(a), ss = shown(same), so = shown(other);
    ASSERT_EQ(sa.size(), 30u);
    ASSERT_EQ(ss.size(), 30u);
    int differ = 0;
    for (size_t i = 0; i < sa.size(); ++i) {
        // Compared exactly, without a tolerance: the same seed and the same steps must give the
        // same floats.
        EXPECT_EQ(sa[i].position.x, ss[i].position.x);
        EXPECT_EQ(sa[i].position.y, ss[i].position.y);
        EXPECT_EQ(sa[i].angle, ss[i].angle);
        EXPECT_EQ(sa[i].sprite->name, ss[i].sprite->name);
        EXPECT_EQ(sa[i].color.r, ss[i].color.r);
        // The comparison counts as 0 or 1. At least 26 of 30 pieces must differ, which leaves room
        // for a few chance matches.
        differ += sa[i].position.x != so[i].position.x;
    }
    EXPECT_GT(differ, 25);
    // Every choice is one of the burst's own: its pictures and tints, within its ranges.
    for (const auto& s : sa) {
        EXPECT_TRUE(s.sprite->name == "confetti" || s.sprite->name == "sparkle");
        EXPECT_TRUE(s.color.r == 1 || s.color.b == 1);
        // size is a range, its x the smallest and its y the largest scale.
        EXPECT_GE(s.scale, a.size.x);
        EXPECT_LE(s.scale, a.size.y);
    }
}

TEST_F(ParticleBurstTest, TheRendererDrawsEveryPieceFadingAndTheObjectGoesAfterTheLast) {
    ParticleBurst& b = burst("Burst", 5, 12);
    b.lifetime = {0.5f, 1.0f};
    b.fadeOut = 0.4f;
    b.Play();
    // Only 0.03 s have passed, long before the earliest fade, so all twelve are still opaque.
    engine->runFrames(2);
    std::vector<vel::DrawItem> items = drawn();
    ASSERT_EQ(items.size(), 12u);
    for (const auto& it : items) {
        EXPECT_EQ(it.kind, vel::DrawItem::Kind::Sprite);
        EXPECT_TRUE(it.name == "confetti" || it.name == "sparkle");
        EXPECT_EQ(it.color.a, 1);
    }
    // Even a piece that lives the full second starts to fade at 0.6 s, so no opaque one may be
    // left.
    engine->runFrames(50);  // 0.87 s: the short-lived ones are gone, the rest fading
    items = drawn();
    EXPECT_LT(items.size(), 12u);
    ASSERT_FALSE(items.empty());
    for (const auto& it : items) EXPECT_LT(it.color.a, 1);
    // 62 frames make 1.03 s, just past the longest lifetime of 1 s.
    engine->runFrames(10);
    EXPECT_EQ(engine->find("Burst"), nullptr);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(ParticleBurstTest, ATemplateFillsTheFieldsAndBurstsWhenCreated) {
    vel::GameObject* o = engine->instantiate("Clear Burst", {0, 0, 0});
    auto* b = o->getComponent<ParticleBurst>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->count, 56);
    EXPECT_EQ(b->sprites.size(), 3u);
    EXPECT_TRUE(b->playing());
    engine->runFrames(6);
    EXPECT_EQ(shown(*b).size(), 56u);
    int drawnPieces = 0;
    // Counted by picture name, so anything else that is drawn would not disturb the number.
    for (const auto& it : drawn()) drawnPieces += it.name == "confetti" || it.name == "sparkle";
    EXPECT_EQ(drawnPieces, 56);
    // A short burst: all gone within two seconds, before a level's clear screen.
    engine->runFrames(120);
    // Copies made by instantiate() have "(Clone)" added to their name. Looking for the plain name
    // would find nothing even while the burst was alive.
    EXPECT_EQ(engine->find("Clear Burst(Clone)"), nullptr);
}

}  // namespace
