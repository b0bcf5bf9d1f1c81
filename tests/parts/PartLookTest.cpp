// What the player sees of a part: its selection frame while held, the red alert frame over something
// it may not land on, and the two buttons of a placed part. Pictures go to <build>/screenshots/.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "parts/PartFixture.h"
#include "platform/device/Screenshot.h"

namespace test {
namespace {

using vel::Vec2;
using vel::Vec3;

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

class PartLookTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        open("Parts Shelf");
    }
    /// Saves the frame as it stands and keeps its pixels for the checks.
    void shoot(const std::string& file) {
        std::filesystem::path dir = std::filesystem::path(VELLINOR_BUILD_DIR) / "screenshots";
        std::filesystem::create_directories(dir);
        std::string error;
        ASSERT_TRUE(vel::saveScreenshot(*engine, (dir / file).string(), 1280, 720, &error)) << error;
        shot.reset(vel::renderOffscreen(*engine, 1280, 720, &error));
        ASSERT_TRUE(shot) << error;
    }
    SDL_Color at(Vec3 world) const {
        Vec3 s = vel::Camera::main()->worldToScreen(world, 1280, 720);
        int x = static_cast<int>(s.x), y = 720 - 1 - static_cast<int>(s.y);
        uint32_t px = static_cast<const uint32_t*>(shot->pixels)[y * (shot->pitch / 4) + x];
        SDL_Color c;
        SDL_GetRGBA(px, shot->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    /// Whether any pixel within `radius` world units of the point matches.
    template <class Pred>
    bool anyNear(Vec3 world, float radius, Pred pred) const {
        for (float dx = -radius; dx <= radius; dx += 0.02f)
            for (float dy = -radius; dy <= radius; dy += 0.02f)
                if (pred(at(world + Vec3{dx, dy, 0}))) return true;
        return false;
    }
    Vec3 worldOf(const std::string& path) { return object(path).transform().position(); }

    std::unique_ptr<SDL_Surface, SurfaceFree> shot;
};

bool white(SDL_Color c) { return c.r > 225 && c.g > 225 && c.b > 225; }
bool alertRed(SDL_Color c) { return c.r > 200 && c.g < 120 && c.b < 110; }
bool uiBlue(SDL_Color c) { return c.b > c.r + 60 && c.b > 150; }
bool rubberRed(SDL_Color c) { return c.r > c.b + 80 && c.r > 180; }

TEST_F(PartLookTest, AHeldPartShowsItsSelectionFrame) {
    press("Incline Left(Clone)");
    moveTo({-2, 0.5f});
    frames(2);
    shoot("parts-held.png");
    // The corners' vertices are drawn white; nothing red while nothing overlaps.
    for (const char* c : {"Incline Left(Clone)/Frame/LT", "Incline Left(Clone)/Frame/RB"})
        EXPECT_TRUE(anyNear(worldOf(c), 0.03f, white)) << c;
    EXPECT_FALSE(anyNear(worldOf("Incline Left(Clone)/Frame Alert/LB"), 0.05f, alertRed));  // RT sits by the red button
    release();
}

TEST_F(PartLookTest, APartOverSomethingItMayNotLandOnShowsTheAlertFrame) {
    press("Crate(Clone)");
    moveTo({3.5f, 0.3f});  // over the ledge on layer 13
    frames(2);
    ASSERT_TRUE(part("Crate(Clone)").alertShown());
    shoot("parts-alert.png");
    for (const char* c : {"Crate(Clone)/Frame Alert/RT", "Crate(Clone)/Frame Alert/LB",
                          "Crate(Clone)/Frame Alert/Side Top", "Crate(Clone)/Frame Alert/Side Left"})
        EXPECT_TRUE(anyNear(worldOf(c), 0.03f, alertRed)) << c;
    // The left side stands upright along the crate's edge and nothing red reaches across the crate.
    EXPECT_TRUE(anyNear(worldOf("Crate(Clone)/Frame Alert/Side Left") + Vec3{0, 0.3f, 0}, 0.02f, alertRed));
    EXPECT_FALSE(anyNear(worldOf("Crate(Clone)") + Vec3{0.25f, 0.1f, 0}, 0.1f, alertRed));
    release();
}

TEST_F(PartLookTest, APlacedPartShowsBothItsButtons) {
    drag("Incline Left(Clone)", {-2, 0.5f});
    ASSERT_TRUE(part("Incline Left(Clone)").isUsed());
    shoot("parts-placed.png");
    EXPECT_TRUE(anyNear(worldOf("Incline Left(Clone)/FlipButton"), 0.2f, uiBlue));
    EXPECT_TRUE(anyNear(worldOf("Incline Left(Clone)/Back2shelfX"), 0.2f, rubberRed));
    EXPECT_TRUE(anyNear(worldOf("Incline Left(Clone)/Frame/LT"), 0.03f, white));
}

}  // namespace
}  // namespace test
