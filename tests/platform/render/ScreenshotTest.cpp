// Pictures of a frame: off-screen shots without a window, and the window showing the same picture.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "platform/GameObject.h"
#include "platform/device/GameWindow.h"
#include "platform/device/Screenshot.h"
#include "platform/render/Overlay.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/VideoOverlay.h"
#include "platform/SpriteLibrary.h"
#include "platform/services/Services.h"
#include "support/TestEngine.h"

namespace {

std::filesystem::path shotDir() {
    std::filesystem::path d = std::filesystem::path(VELLINOR_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(d);
    return d;
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

Surface rgba(SDL_Surface* s) {
    if (!s) return nullptr;
    Surface out(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(s);
    return out;
}

const uint8_t* pixel(const SDL_Surface* s, int x, int y) {
    return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
}

struct Difference {
    int maxChannel = 0;
    double meanChannel = 0;
    long pixelsOver8 = 0;
};

// Also paints `map`: differing pixels red (brighter the larger), the rest a faint grey copy.
Difference compare(const SDL_Surface* a, const SDL_Surface* b, SDL_Surface* map) {
    Difference d;
    double sum = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const uint8_t* p = pixel(a, x, y);
            const uint8_t* q = pixel(b, x, y);
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                int diff = std::abs(p[c] - q[c]);
                worst = std::max(worst, diff);
                sum += diff;
            }
            uint8_t* m = static_cast<uint8_t*>(map->pixels) + y * map->pitch + x * 4;
            uint8_t grey = static_cast<uint8_t>(200 + (p[0] + p[1] + p[2]) / 3 / 5);
            m[0] = worst > 0 ? static_cast<uint8_t>(std::min(255, 120 + worst * 4)) : grey;
            m[1] = m[2] = worst > 0 ? 0 : grey;
            m[3] = 255;
            d.maxChannel = std::max(d.maxChannel, worst);
            if (worst > 8) ++d.pixelsOver8;
        }
    d.meanChannel = sum / (3.0 * a->w * a->h);
    return d;
}

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = test::makeEngine(test::gameDataDir());
        engine->loadSceneNow("Demo Render");
        engine->runFrames(1);
    }
    std::unique_ptr<vel::Engine> engine;
};

TEST_F(ScreenshotTest, AHeadlessShotShowsTheSceneWithoutAWindow) {
    std::string png = (shotDir() / "demo-render-headless.png").string();
    std::string error;
    ASSERT_TRUE(vel::saveScreenshot(*engine, png, 1280, 720, &error)) << error;
    Surface shot = rgba(IMG_Load(png.c_str()));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->w, 1280);
    EXPECT_EQ(shot->h, 720);

    // The coin at (0.4, 1.2) is in the picture: hiding it changes its pixels and nothing far away.
    Surface without = [&] {
        engine->find("Coin2(Clone)")->getComponent<vel::SpriteRenderer>()->setEnabled(false);
        return rgba(vel::renderOffscreen(*engine, 1280, 720, &error));
    }();
    ASSERT_TRUE(without);
    const int cx = 640 + static_cast<int>(0.4f * 72), cy = 360 - static_cast<int>(1.2f * 72);
    EXPECT_NE(std::memcmp(pixel(shot.get(), cx, cy), pixel(without.get(), cx, cy), 3), 0);
    EXPECT_EQ(std::memcmp(pixel(shot.get(), cx + 80, cy), pixel(without.get(), cx + 80, cy), 3), 0);

    // A bad size or an unwritable file is a failure with a reason, never a silent success.
    EXPECT_FALSE(vel::saveScreenshot(*engine, png, 0, 720, &error));
    EXPECT_NE(error.find("size"), std::string::npos);
    EXPECT_FALSE(vel::saveScreenshot(*engine, "/nonexistent-dir/shot.png", 64, 64, &error));
    EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos);
}

TEST_F(ScreenshotTest, TheDialogAndTheLeaderboardAreDrawnOverTheScene) {
    auto dialog = std::make_unique<vel::LocalDialog>();
    vel::LocalDialog* d = dialog.get();
    vel::Services::install(std::move(dialog));
    d->create("Skip this level?", "Watch a short video and go straight on to the next level.");
    d->addPositiveButton("Skip", [] {});
    d->addNeutralButton("Not now", [] {});
    d->show();
    std::string error;
    ASSERT_TRUE(vel::saveScreenshot(*engine, (shotDir() / "overlay-dialog.png").string(), 1280, 720, &error)) << error;
    Surface shot = rgba(IMG_Load((shotDir() / "overlay-dialog.png").c_str()));
    auto view = vel::currentOverlay(1280, 720);
    ASSERT_TRUE(shot && view);
    // The panel is the game's: a blue header band (#3E7CE0-ish) over a cream field (#FFF6E5), the
    // positive button green (#4CC38A), under a dimmed scene.
    const int panelTop = static_cast<int>(720 - view->panel.y - view->panel.h);
    const uint8_t* band = pixel(shot.get(), static_cast<int>(view->panel.x + 60), panelTop + 20);
    EXPECT_LT(band[0], 130);
    EXPECT_GT(band[2], 170);
    const uint8_t* field = pixel(shot.get(), static_cast<int>(view->panel.x + 25), static_cast<int>(720 - view->panel.y - view->panel.h * 0.5f));
    EXPECT_GT(field[0], 240);
    EXPECT_GT(field[2], 190);
    const vel::ScreenRect& yes = view->buttons[1].rect;
    const uint8_t* go = pixel(shot.get(), static_cast<int>(yes.x + 20), static_cast<int>(720 - yes.y - yes.h * 0.5f));
    EXPECT_LT(go[0], 120);
    EXPECT_GT(go[1], 150);
    const uint8_t* dimmed = pixel(shot.get(), 5, 700);
    EXPECT_LT(dimmed[1], 150);  // the grass, darkened

    d->choose(vel::DialogButton::Neutral);
    auto board = std::make_unique<vel::LocalLeaderboard>();
    board->submitScore("com.tallowick.vellinorleaderboard", 17);
    board->showBoard("com.tallowick.vellinorleaderboard");
    vel::Services::install(std::move(board));
    ASSERT_TRUE(vel::saveScreenshot(*engine, (shotDir() / "overlay-leaderboard.png").string(), 1280, 720, &error)) << error;
    // The house style of the game's screens: the title on the panel's blue band, the round red close
    // button on its top-right corner, the player's rank on a gold badge in a white row.
    shot = rgba(IMG_Load((shotDir() / "overlay-leaderboard.png").c_str()));
    view = vel::currentOverlay(1280, 720);
    ASSERT_TRUE(shot && view);
    auto at = [&](float x, float y) { return pixel(shot.get(), static_cast<int>(x), static_cast<int>(720 - y)); };
    const vel::ScreenRect& p = view->panel;
    const uint8_t* boardBand = at(p.x + p.w * 0.15f, p.y + p.h - 40 * view->unit);
    EXPECT_GT(boardBand[2], boardBand[0] + 80);  // UI blue
    const vel::ScreenRect& x = view->buttons.at(0).rect;
    EXPECT_EQ(view->buttons.at(0).label, "Close");
    EXPECT_GT(x.x + x.w, p.x + p.w - 20);  // on the top-right corner
    EXPECT_GT(x.y + x.h, p.y + p.h - 20);
    const uint8_t* red = at(x.x + x.w * 0.25f, x.y + x.h * 0.5f);
    EXPECT_GT(red[0], red[2] + 80);
    const vel::ScreenRect& r = view->rowsRect;
    const uint8_t* gold = at(r.x + 40 * view->unit, r.y + r.h * 0.5f);
    EXPECT_GT(gold[0], 200);
    EXPECT_GT(gold[1], 140);
    EXPECT_LT(gold[2], 110);
    const uint8_t* row = at(r.x + r.w * 0.45f, r.y + r.h * 0.85f);
    EXPECT_GT(row[0] + row[1] + row[2], 3 * 240);
    vel::Services::reset();
}

TEST_F(ScreenshotTest, TheRewardedVideoFillsTheScreenLetterboxedWithItsControls) {
    // The film is made of the game's own pictures; a missing one would leave a hole in it.
    vel::SpriteLibrary library(test::gameDataDir() / "sprites");
    for (const std::string& name : vel::videoSprites()) EXPECT_TRUE(library.exists(name)) << name;

    auto ads = std::make_unique<vel::LocalAds>();
    vel::LocalAds* a = ads.get();
    vel::Services::install(std::move(ads));
    a->update(0);
    a->initialize("4812056", false);
    a->update(vel::LocalAds::kReadyDelay);
    a->show("Rewarded_Android");
    a->update(vel::LocalAds::kReadyDelay + 2.9);  // the ball on the plank
    std::string error;
    struct Shot {
        int w, h;
    };
    for (Shot s : {Shot{1024, 768}, Shot{2340, 1080}}) {
        const std::string png = (shotDir() / ("overlay-video-" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png")).string();
        ASSERT_TRUE(vel::saveScreenshot(*engine, png, s.w, s.h, &error)) << error;
        Surface shot = rgba(IMG_Load(png.c_str()));
        auto view = vel::currentOverlay(s.w, s.h);
        ASSERT_TRUE(shot && view);
        ASSERT_EQ(view->kind, vel::OverlayView::Kind::Video);
        // Ink bars outside the 16:9 picture (top on 4:3, the sides on a long phone); sky inside it.
        const uint8_t* bar = s.w * 9 < s.h * 16 ? pixel(shot.get(), s.w / 2, 4) : pixel(shot.get(), 4, s.h / 2);
        EXPECT_LT(bar[0], 60);
        EXPECT_LT(bar[1], 60);
        const int picTop = static_cast<int>(s.h - view->picture.y - view->picture.h);
        const uint8_t* sky = pixel(shot.get(), static_cast<int>(view->picture.x + view->picture.w * 0.5f), picTop + static_cast<int>(view->picture.h * 0.2f));
        EXPECT_GT(sky[2], 200);
        // The progress bar is gold up to the time played, the track past it is not.
        const vel::ScreenRect& track = view->track;
        const int ty = static_cast<int>(s.h - track.y - track.h * 0.5f);
        const uint8_t* played = pixel(shot.get(), static_cast<int>(track.x + track.w * 0.3f), ty);
        const uint8_t* ahead = pixel(shot.get(), static_cast<int>(track.x + track.w * 0.8f), ty);
        EXPECT_GT(played[0], 200);
        EXPECT_GT(played[1], 150);
        EXPECT_LT(played[2], 120);
        EXPECT_LT(ahead[0], 200);
        EXPECT_LT(ahead[1] - ahead[2], 40);  // grey, not gold
    }
    vel::Services::reset();
}

// Paints the scene in a real window and off-screen and compares the two pictures.
Difference windowAgainstOffscreen(vel::Engine& engine, bool software, const std::string& tag) {
    vel::GameWindow::Config config;
    config.vsync = false;
    config.software = software;
    std::string error;
    auto window = vel::GameWindow::open(config, &error);
    EXPECT_TRUE(window) << error;
    if (!window) return {999, 999, 0};
    window->paint(engine);
    Surface shown = rgba(window->readPixels(&error));
    Surface offscreen = rgba(vel::renderOffscreen(engine, window->width(), window->height(), &error));
    EXPECT_TRUE(shown && offscreen) << error;
    if (!shown || !offscreen) return {999, 999, 0};
    Surface map(SDL_CreateRGBSurfaceWithFormat(0, shown->w, shown->h, 32, SDL_PIXELFORMAT_RGBA32));
    Difference d = compare(shown.get(), offscreen.get(), map.get());
    IMG_SavePNG(shown.get(), (shotDir() / ("demo-render-window-" + tag + ".png")).c_str());
    IMG_SavePNG(offscreen.get(), (shotDir() / "demo-render-offscreen.png").c_str());
    IMG_SavePNG(map.get(), (shotDir() / ("demo-render-difference-" + tag + ".png")).c_str());
    std::cout << "window (" << SDL_GetCurrentVideoDriver() << ", " << window->rendererName() << ") against off-screen: "
              << "max channel difference " << d.maxChannel << ", mean " << d.meanChannel
              << ", pixels differing by more than 8: " << d.pixelsOver8 << " of " << shown->w * shown->h << "\n";
    return d;
}

TEST_F(ScreenshotTest, TheWindowAndTheHeadlessShotShowTheSamePicture) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    // The same painter on the same kind of renderer: the very same pixels.
    Difference same = windowAgainstOffscreen(*engine, true, "software");
    EXPECT_EQ(same.maxChannel, 0);
    // On the GPU the blends round and turned pictures resample a little differently (their edges),
    // but it is the same picture.
    Difference gpu = windowAgainstOffscreen(*engine, false, "gpu");
    EXPECT_LT(gpu.meanChannel, 1.0);
    EXPECT_LT(gpu.pixelsOver8, 1280 * 720 * 3 / 100);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
