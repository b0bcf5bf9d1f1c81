#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/App.h"
#include "platform/Engine.h"
#include "platform/device/GameWindow.h"
#include "platform/device/SdlContext.h"
#include "platform/input/PointerInput.h"

namespace app {

namespace {
// Real frame times are capped so a stall (a dragged window, a breakpoint) is not one huge step.
constexpr float kMaxFrame = 0.1f;
// Without a working vsync the loop sleeps to about this rate instead of spinning.
constexpr double kPacedFrame = 1.0 / 60.0;

// SDL falls back to a driver that shows nothing when there is no display; that is only wanted
// when asked for by name (SDL_VIDEODRIVER=dummy in tests).
bool invisibleDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return true;
    std::string name = driver;
    if (name != "offscreen" && name != "dummy") return false;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return !asked || name != asked;
}

// No X or Wayland display and no driver named: say so before SDL's probing prints its own lines.
bool noDisplayAtAll() {
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER");
}
}  // namespace

int runWindowed(vel::Engine& engine, const Options& options) {
    if (noDisplayAtAll()) {
        std::cerr << "vellinor: no display to open a window on (DISPLAY is not set); run it under xvfb-run, or use --headless\n";
        return 1;
    }
    vel::SdlContext sdl;
    if (!sdl.ok() || invisibleDriver()) {
        std::cerr << "vellinor: no display to open a window on (" << (sdl.ok() ? "no display found" : sdl.error())
                  << "); run it under xvfb-run, or use --headless\n";
        return 1;
    }
    vel::GameWindow::Config config;
    config.fullscreen = options.fullscreen;
    if (options.screenWidth > 0) {
        config.width = options.screenWidth;
        config.height = options.screenHeight;
    }
    if (options.safeAreaGiven) config.safeArea = options.safeArea;
    std::string error;
    std::unique_ptr<vel::GameWindow> window = vel::GameWindow::open(config, &error);
    if (!window) {
        std::cerr << "vellinor: " << error << "; run it under xvfb-run, or use --headless\n";
        return 1;
    }
    vel::PointerInput& input = engine.system<vel::PointerInput>();
    window->attach(engine);

    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (window->pumpEvents(input)) {
        Uint64 now = SDL_GetPerformanceCounter();
        float delta = static_cast<float>((now - last) / frequency);
        last = now;
        engine.frame(std::min(delta, kMaxFrame));  // its render phase paints the window
        window->present();
        if (!window->vsync()) {
            double spent = (SDL_GetPerformanceCounter() - now) / frequency;
            if (spent < kPacedFrame) SDL_Delay(static_cast<Uint32>((kPacedFrame - spent) * 1000.0));
        }
    }
    return 0;
}

}  // namespace app
