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
// Real time is counted at most this much a loop, so a stall (a dragged window, a breakpoint) is
// not caught up in a burst; and at most this many frames run before the screen is shown again.
constexpr float kMaxFrame = 0.1f;
constexpr int kMaxFramesAtOnce = 4;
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

    // The game goes in frames of exactly 1/60 s, as the headless runner's, as many as real time
    // asks for: devices that move in frame time then move the same on every machine, the same play
    // gives the same run, and a clear recorded here replays exactly (docs/automation.md).
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double frameTime = vel::Engine::kHeadlessFrame;
    Uint64 last = SDL_GetPerformanceCounter();
    double owed = 0;
    while (window->pumpEvents(input)) {
        Uint64 now = SDL_GetPerformanceCounter();
        owed += std::min(static_cast<double>(now - last) / frequency, static_cast<double>(kMaxFrame));
        last = now;
        // Half a frame of slack either way keeps a 60 Hz display at one frame a refresh.
        int frames = 0;
        while (owed > frameTime * 0.5 && frames < kMaxFramesAtOnce) {
            engine.frame(static_cast<float>(frameTime));  // its render phase paints the window
            owed -= frameTime;
            ++frames;
        }
        if (frames == kMaxFramesAtOnce) owed = 0;  // too slow to keep up: the game slows, it does not lurch
        if (frames == 0) {
            SDL_Delay(1);  // the next frame is not due yet
            continue;
        }
        window->present();
        if (!window->vsync()) {
            double spent = (SDL_GetPerformanceCounter() - now) / frequency;
            if (spent < kPacedFrame) SDL_Delay(static_cast<Uint32>((kPacedFrame - spent) * 1000.0));
        }
    }
    return 0;
}

}  // namespace app
