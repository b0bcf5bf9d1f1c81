// The window on a desktop: resized while a level is open, the game plays on and its control panel
// moves into the new top-right corner, inside the safe area given for a notch.
#include <SDL.h>
#include <gtest/gtest.h>

#include "core/LevelManager.h"
#include "platform/GameObject.h"
#include "platform/device/GameWindow.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"
#include "support/FreshProcess.h"
#include "support/TestEngine.h"

namespace {

TEST(WindowResizeTest, AResizedWindowKeepsPlayingWithThePanelInItsNewCorner) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    std::unique_ptr<vel::PrefsStore> store;
    std::unique_ptr<vel::NullAudioDevice> audio;
    test::beginProcess(store, audio);
    {
        auto engine = test::makeEngine(test::gameDataDir());
        game::startUp(*engine);
        vel::PointerInput& input = engine->system<vel::PointerInput>();
        vel::GameWindow::Config config;
        config.hidden = true;
        config.vsync = false;
        config.software = true;
        config.safeArea = vel::SafeInsets{0, 0, 90, 0};
        std::string error;
        auto window = vel::GameWindow::open(config, &error);
        ASSERT_TRUE(window) << error;
        EXPECT_EQ(vel::Screen::width(), 1280);
        EXPECT_EQ(vel::Screen::safeInsets(), (vel::SafeInsets{0, 0, 90, 0}));
        engine->loadSceneNow("1");
        window->pumpEvents(input);
        engine->runFrames(2);
        // 1280 x 720 is 72 pixels a unit: the safe area's right edge stands at 640 - 90 = 550 pixels.
        auto panelX = [&] { return engine->find("Control Panel(Clone)")->transform().position().x; };
        EXPECT_NEAR(panelX(), 550.0f / 72 - 1.82f + 0.87f, 1e-3);

        SDL_SetWindowSize(window->sdlWindow(), 1024, 768);
        ASSERT_TRUE(window->pumpEvents(input));
        engine->runFrames(1);
        EXPECT_EQ(vel::Screen::width(), 1024);
        EXPECT_EQ(vel::Screen::height(), 768);
        // 4:3 is 76.8 pixels a unit: 512 - 90 pixels from the middle.
        EXPECT_NEAR(panelX(), 422.0f / 76.8f - 1.82f + 0.87f, 1e-3);
        EXPECT_NEAR(core::LevelManager::screenWidth, 934.0f / 76.8f, 1e-3);
        engine->runFrames(30);  // and plays on
        EXPECT_TRUE(engine->find("Level Intro(Clone)"));
    }
    vel::Screen::setSafeInsets({});
    vel::Screen::setSize(1280, 720);
    test::endProcess();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
