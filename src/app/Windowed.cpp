#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "app/App.h"
#include "app/FramePacer.h"
#include "app/Runner.h"
#include "app/Script.h"
#include "app/StatsReport.h"
#include "platform/Engine.h"
#include "platform/FrameStats.h"
#include "platform/device/GameWindow.h"
#include "platform/device/SdlContext.h"
#include "platform/input/PointerInput.h"

namespace app {

namespace {
// Real frame times are capped so a stall (a dragged window, a breakpoint) is not one huge step.
constexpr float kMaxFrame = 0.1f;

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
    std::string error;
    std::unique_ptr<vel::GameWindow> window = vel::GameWindow::open(config, &error);
    if (!window) {
        std::cerr << "vellinor: " << error << "; run it under xvfb-run, or use --headless\n";
        return 1;
    }
    std::vector<Command> script;
    if (!options.script.empty()) {
        std::string scriptError;
        if (!readScript(options.script, script, scriptError)) {
            std::cerr << "vellinor: " << scriptError << "\n";
            return 2;
        }
    }
    vel::PointerInput& input = engine.system<vel::PointerInput>();
    window->attach(engine);

    StatsReport stats(engine, options.stats, std::cerr,
                      "window " + std::to_string(window->width()) + "x" + std::to_string(window->height()) + ", " +
                          window->rendererName() +
                          (window->rendererNote().empty() ? "" : " " + window->rendererNote()) +
                          (window->vsync() ? ", vsync" : ", no vsync"));
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    auto clock = [frequency] { return static_cast<double>(SDL_GetPerformanceCounter()) / frequency; };
    FramePacer pacer(clock, [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); },
                     window->vsync(), window->refreshRate());
    // One frame of the window: its events, the engine's frame (whose render phase paints), the
    // present, then the wait for the next 1/60 s beat. False once the window was closed.
    auto frame = [&](float delta, bool takeInput) {
        {
            vel::PhaseTimer t(engine.stats(), vel::FramePhase::Input);
            if (!window->pumpEvents(input, takeInput)) return false;
        }
        engine.frame(delta);
        bool presented;
        {
            vel::PhaseTimer t(engine.stats(), vel::FramePhase::Present);
            presented = window->present();
        }
        stats.frameDone();
        pacer.wait(presented);
        return true;
    };

    if (!script.empty()) {
        // A script plays as headless, frames of exactly 1/60 s, shown at the window's pace; the
        // player's pointer is left out meanwhile, so it cannot stir the run.
        Runner runner(engine);
        runner.setStatsHook([&](int line) { stats.interval(line); });
        runner.setScreenshotHook(
            [&](const std::string& file, std::string* err) { return window->saveShown(engine, file, err); });
        runner.setFrameDriver([&] { return frame(vel::Engine::kHeadlessFrame, false); });
        RunResult result = runner.run(script);
        if (runner.stopped()) return 0;
        if (!result.ok()) {
            reportRunResult(result, options.script, std::cerr);
            return static_cast<int>(result.status);
        }
        std::cout << "vellinor: " << options.script << ": " << runner.expectationsHeld() << " expectations held, "
                  << engine.time().frameCount << " frames\n";
    }

    // --seconds S: S more seconds; without a script at least one frame, so 0 shows the start.
    const double until = options.seconds >= 0 ? clock() + options.seconds : -1;
    bool shown = !script.empty();
    double last = clock();
    for (;;) {
        double now = clock();
        if (until >= 0 && now >= until && shown) break;
        shown = true;
        float delta = static_cast<float>(now - last);
        last = now;
        if (!frame(std::min(delta, kMaxFrame), true)) break;
    }
    return 0;
}

}  // namespace app
