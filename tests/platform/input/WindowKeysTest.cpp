// The window turns the keyboard's Esc and the Android back key (SDL's AC Back) into the engine's
// keys; held keys repeat nothing.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/device/GameWindow.h"
#include "platform/input/Input.h"
#include "platform/input/PointerInput.h"
#include "support/TestEngine.h"

namespace {

void pushKey(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
}

TEST(WindowKeysTest, EscAndTheBackKeyBecomeTheEnginesKeys) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    {
        auto engine = test::makeEngine();
        vel::PointerInput& input = engine->system<vel::PointerInput>();
        vel::GameWindow::Config config;
        config.hidden = true;
        config.vsync = false;
        std::string error;
        auto window = vel::GameWindow::open(config, &error);
        ASSERT_TRUE(window) << error;
        window->pumpEvents(input);  // whatever opening the window queued

        struct Case {
            SDL_Keycode sdl;
            bool repeat;
            bool escape, back;
        };
        const Case cases[] = {
            {SDLK_ESCAPE, false, true, false},
            {SDLK_AC_BACK, false, false, true},
            {SDLK_ESCAPE, true, false, false},  // a held key's repeats are not new presses
            {SDLK_SPACE, false, false, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(SDL_GetKeyName(c.sdl));
            pushKey(c.sdl, c.repeat);
            ASSERT_TRUE(window->pumpEvents(input));
            engine->runFrames(1);
            EXPECT_EQ(vel::Input::keyPressed(vel::Key::Escape), c.escape);
            EXPECT_EQ(vel::Input::keyPressed(vel::Key::Back), c.back);
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
