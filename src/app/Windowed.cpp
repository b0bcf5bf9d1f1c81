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
// Real time is counted at most this much a loop, so a stall (a dragged window, a breakpoint) is
// not caught up in a burst; and at most this many frames run before the screen is shown again.
constexpr float kMaxFrame = 0.1f;
constexpr int kMaxFramesAtOnce = 4;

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
    // Once frames have run: the last one shown, counted, and the 1/60 s beat kept.
    auto show = [&] {
        bool presented;
        {
            vel::PhaseTimer t(engine.stats(), vel::FramePhase::Present);
            presented = window->present();
        }
        stats.frameDone();
        pacer.wait(presented);
    };

    if (!script.empty()) {
        // A script plays as headless, frame by frame, each shown for 1/60 s; the player's pointer
        // and keys are left out meanwhile, so they cannot stir the run.
        Runner runner(engine);
        runner.setStatsHook([&](int line) { stats.interval(line); });
        runner.setScreenshotHook(
            [&](const std::string& file, std::string* err) { return window->saveShown(engine, file, err); });
        runner.setFrameHook([&] {
            show();
            vel::PhaseTimer t(engine.stats(), vel::FramePhase::Input);
            return window->pumpEvents(input, false);
        });
        RunResult result = runner.run(script);
        if (runner.stopped()) return 0;
        if (!result.ok()) {
            reportRunResult(result, options.script, std::cerr);
            return static_cast<int>(result.status);
        }
        std::cout << "vellinor: " << options.script << ": " << runner.expectationsHeld() << " expectations held, "
                  << engine.time().frameCount << " frames\n";
    }

    // The game goes in frames of exactly 1/60 s, as the headless runner's, as many as real time
    // asks for: devices that move in frame time then move the same on every machine, the same play
    // gives the same run, and a clear recorded here replays exactly (docs/automation.md).
    // --seconds S ends it S seconds on; without a script at least one frame, so 0 shows the start.
    const double frameTime = vel::Engine::kHeadlessFrame;
    const double until = options.seconds >= 0 ? clock() + options.seconds : -1;
    bool shownOne = !script.empty();
    double last = clock(), owed = 0;
    for (;;) {
        {
            vel::PhaseTimer t(engine.stats(), vel::FramePhase::Input);
            if (!window->pumpEvents(input)) break;
        }
        const double now = clock();
        if (until >= 0 && now >= until && shownOne) break;
        owed += std::min(now - last, static_cast<double>(kMaxFrame));
        last = now;
        if (!shownOne) owed = std::max(owed, frameTime);
        // Half a frame of slack either way keeps a 60 Hz display at one frame a refresh.
        int frames = 0;
        while (owed > frameTime * 0.5 && frames < kMaxFramesAtOnce) {
            // Of frames caught up at once only the last is shown, so only it is painted.
            const bool lastOne = owed - frameTime <= frameTime * 0.5 || frames + 1 == kMaxFramesAtOnce;
            window->setPainting(lastOne);
            engine.frame(static_cast<float>(frameTime));  // its render phase paints the window
            owed -= frameTime;
            ++frames;
        }
        window->setPainting(true);
        if (frames == kMaxFramesAtOnce) owed = 0;  // too slow to keep up: the game slows, it does not lurch
        if (frames == 0) {
            SDL_Delay(1);  // the next frame is not due yet
            continue;
        }
        shownOne = true;
        show();
    }
    return 0;
}

}  // namespace app
