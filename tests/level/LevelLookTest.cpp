// What the player sees around a level: the control panel's start button, the intro screen's title
// and the shelf's name plate, drawn as the game draws them (off-screen, the window's painter).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "level/LevelFixture.h"
#include "platform/device/Screenshot.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"

namespace test {
namespace {

using vel::Vec2;
using vel::Vec3;

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

class LevelLookTest : public LevelTest {
protected:
    /// The frame as it stands at w × h (the screen takes that shape first); also saved as `file`.
    Surface shoot(const std::string& file, int w = 1280, int h = 720) {
        std::filesystem::path dir = std::filesystem::path(VELLINOR_BUILD_DIR) / "screenshots";
        std::filesystem::create_directories(dir);
        std::string error;
        Surface s(vel::renderOffscreen(*engine, w, h, &error));
        EXPECT_TRUE(s) << error;
        if (s) IMG_SavePNG(s.get(), (dir / file).c_str());
        return s;
    }
    static SDL_Color pixel(const SDL_Surface& s, int x, int y) {
        uint32_t px = static_cast<const uint32_t*>(s.pixels)[y * (s.pitch / 4) + x];
        SDL_Color c;
        SDL_GetRGBA(px, s.format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    /// Window pixel (origin top-left) of a world point on a w × h screen.
    static Vec2 px(Vec3 world, int w, int h) {
        Vec3 s = vel::Camera::main()->worldToScreen(world, w, h);
        return {s.x, h - s.y};
    }
};

TEST_F(LevelLookTest, TheStartButtonStandsOnItsOwnWithNothingPokingOutBesideIt) {
    open("7");
    click("Play");
    frames(2);
    vel::GameObject& start = object("CPanel Start");
    Vec3 c = start.transform().position();
    Surface with = shoot("level-start-button.png");
    object("Control Panel(Clone)").getComponent<vel::SpriteRenderer>()->setEnabled(false);
    Surface without = shoot("level-start-button-bare.png");
    ASSERT_TRUE(with && without);
    // Beside the button's rim, left and right, above and below: what the panel's own picture adds.
    int differing = 0;
    for (float dx : {-0.8f, -0.72f, -0.66f, 0.66f, 0.72f, 0.8f})
        for (float dy = -0.4f; dy <= 0.4f; dy += 0.05f) {
            Vec2 p = px(c + Vec3{dx, dy, 0}, 1280, 720);
            SDL_Color a = pixel(*with, static_cast<int>(p.x), static_cast<int>(p.y));
            SDL_Color b = pixel(*without, static_cast<int>(p.x), static_cast<int>(p.y));
            differing += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_EQ(differing, 0);
}

// "Level 7" is one line centred in the intro panel's blue band, at every screen shape, whatever
// the number's width.
TEST_F(LevelLookTest, TheIntroTitleIsCentredOverThePanel) {
    open("7");
    for (auto [w, h] : {std::pair{1024, 768}, {1280, 720}, {2340, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        vel::Screen::setSize(w, h);
        std::vector<vel::RenderWorld::UIEntry> entries;
        engine->system<vel::RenderWorld>().collectInterface(w, h, entries);
        vel::ScreenRect panel, close;
        for (const auto& e : entries) {
            if (e.element->gameObject().name == "Panel") panel = e.rect;
            if (e.element->gameObject().name == "Close") close = e.rect;
        }
        ASSERT_GT(panel.w, 0);
        Surface shot = shoot("level-intro-" + std::to_string(w) + "x" + std::to_string(h) + ".png", w, h);
        ASSERT_TRUE(shot);
        // The white letters in the band (the top fifth of the panel), left of the close button.
        int top = static_cast<int>(h - (panel.y + panel.h)), bottom = static_cast<int>(h - (panel.y + panel.h * 0.8f));
        int minX = w, maxX = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = static_cast<int>(panel.x); x < static_cast<int>(close.x); ++x) {
                SDL_Color c = pixel(*shot, x, y);
                if (c.r > 245 && c.g > 245 && c.b > 245) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
            }
        ASSERT_GT(maxX, minX);
        EXPECT_GT(maxX - minX, panel.w * 0.2f);  // the whole title, not a stray highlight
        EXPECT_NEAR((minX + maxX) * 0.5f, panel.x + panel.w * 0.5f, 3.0f);
    }
    vel::Screen::setSize(1280, 720);
}

// The brass plate at the shelf's left end names the level, inside the plate.
TEST_F(LevelLookTest, TheShelfsPlateNamesTheLevel) {
    open("8");
    vel::GameObject& plate = *object("Parts Shelf(Clone)").find("Cubbies/Level Number");
    EXPECT_EQ(plate.getComponent<vel::TextLabel>()->text, "8");
    vel::DrawList list;
    engine->system<vel::RenderWorld>().buildDrawList(1280, 720, list);
    const vel::DrawItem* drawn = nullptr;
    for (const auto& it : list.items)  // the world's items come first, the intro's title later
        if (!drawn && it.kind == vel::DrawItem::Kind::Text && it.name == "Level 8") drawn = &it;
    ASSERT_NE(drawn, nullptr);
    // The plate is 1.4 x 0.52 around (-7.51, -4.12): the line's centre on it, its height inside it.
    Vec2 at = px({-7.51f, -4.12f, 0}, 1280, 720);
    EXPECT_NEAR(drawn->x, at.x, 2.0f);
    EXPECT_NEAR(drawn->y + drawn->h * 0.5f, at.y, 2.0f);
    EXPECT_LT(drawn->h, 0.52f * 72);
}

}  // namespace
}  // namespace test
