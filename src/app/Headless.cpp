/*
 * Runs the game engine without a window, driven either by a script or by a seeded monkey, and
 * turns the outcome into the process's exit status. runHeadless hands over to runMonkey when that
 * option is set; otherwise it reads the script before anything is played, runs it, and then plays
 * the extra seconds. Both paths report what happened, can write a dump at the end, and let a
 * failed dump change the status only when the run itself had gone well.
 */
#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/App.h"
#include "app/Monkey.h"
#include "app/Runner.h"
#include "app/Script.h"
#include "app/StatsReport.h"
#include "platform/DataError.h"
#include "platform/Engine.h"
#include "platform/input/Screen.h"

namespace app {

namespace {

int runMonkey(vel::Engine& engine, const Options& options) {
    // A negative number of seconds means none was given, so the monkey plays for 60.
    const double seconds = options.seconds < 0 ? 60 : options.seconds;
    auto quoted = [](const std::string& v) {
        return v.find_first_of(" '\"\\$") == std::string::npos ? v : "'" + v + "'";
    };
    // Everything the run depends on; the store must start as it did, so from an empty folder.
    const std::string repeat = "vellinor --headless --monkey " + std::to_string(options.monkeySeed) + " --seconds " +
                               std::to_string(static_cast<long long>(std::ceil(seconds))) + " --screen " +
                               std::to_string(vel::Screen::width()) + "x" + std::to_string(vel::Screen::height()) +
                               (options.scene.empty() ? "" : " --scene " + quoted(options.scene)) +
                               (options.dataDir.empty() ? "" : " --data " + quoted(options.dataDir)) +
                               (options.platform.empty() ? "" : " --platform " + options.platform) +
                               " --user-dir EMPTY-FOLDER";
    // Said first, so a sanitizer report that ends the process can be traced back to its seed.
    std::cerr << "vellinor: monkey " << options.monkeySeed << " (repeat: " << repeat << ")\n";
    Monkey monkey(engine, options.monkeySeed);
    MonkeyReport r = monkey.run(seconds);
    int status = 0;
    std::string scenes;
    for (const std::string& s : r.scenes) scenes += (scenes.empty() ? "" : ", ") + ("\"" + s + "\"");
    if (r.fault) {
        std::cerr << "vellinor: monkey " << options.monkeySeed << ": fault at frame " << r.frames << " on the scene \""
                  << engine.activeSceneName() << "\": " << r.message << "\n    repeat: " << repeat << "\n";
        status = 1;
    } else {
        std::cout << "vellinor: monkey " << options.monkeySeed << ": " << r.actions << " actions, " << r.frames
                  << " frames, " << r.presses << " presses (" << r.objectPresses << " on objects, " << r.partPresses
                  << " on parts), no fault; scenes: " << scenes << "\n";
    }
    // Written after a fault too. A fault keeps its status 1 even if the dump also fails; 2 is
    // returned only when the dump was the sole failure.
    if (!options.dump.empty()) {
        std::string error;
        if (!Runner(engine).writeDump(options.dump, &error)) {
            std::cerr << "vellinor: " << error << "\n";
            if (status == 0) status = 2;
        }
    }
    return status;
}

}  // namespace

int runHeadless(vel::Engine& engine, const Options& options) {
    if (options.monkey) return runMonkey(engine, options);
    std::vector<Command> script;
    if (!options.script.empty()) {
        std::string error;
        // An unreadable script returns 2 here, before a Runner exists, so no dump is written for
        // it.
        if (!readScript(options.script, script, error)) {
            std::cerr << "vellinor: " << error << "\n";
            return 2;
        }
    }

    StatsReport stats(engine, options.stats, std::cerr, "headless");
    Runner runner(engine);
    // The hooks capture stats and are set before run, so the script's own frames are counted too;
    // stats is declared before runner and therefore outlives it.
    runner.setStatsHook([&](int line) { stats.interval(line); });
    if (stats.on()) {
        runner.setFrameHook([&] {
            stats.frameDone();
            return true;
        });
    }
    RunResult result = runner.run(script);
    // After a failed script no further frames are played, so the result and the dump show the
    // state at the failure.
    if (result.ok()) {
        // Without a script the run is the start-up and at least one frame; with one, S more seconds.
        double seconds = options.seconds < 0 ? 0 : options.seconds;
        try {
            // At 60 frames a second 2.5 s is 150 frames. Zero or a very short time such as 0.004 s
            // rounds to 0 frames, which max raises to 1.
            if (options.script.empty())
                runner.runFrames(std::max(1, static_cast<int>(std::lround(seconds * 60.0))));
            else
                runner.runSeconds(seconds);
        } catch (const vel::DataError& e) {
            // Data errors thrown while the extra frames load something become a result like the
            // script's own, so the reporting and the dump below still happen.
            result = {RunStatus::BadInput, 0, "", std::string("data error: ") + e.what()};
        }
    }
    stats.finish();

    // The enumerator's number is the exit status, so renumbering RunStatus changes what callers of
    // the program see.
    int status = static_cast<int>(result.status);
    reportRunResult(result, options.script, std::cerr);
    // The dump is written whatever the outcome: after a failure it shows what the game was doing.
    if (!options.dump.empty()) {
        std::string error;
        if (!runner.writeDump(options.dump, &error)) {
            std::cerr << "vellinor: " << error << "\n";
            if (status == 0) status = 2;
        }
    }
    if (status == 0 && !options.script.empty()) {
        std::cout << "vellinor: " << options.script << ": " << runner.expectationsHeld() << " expectations held, "
                  << engine.time().frameCount << " frames\n";
    }
    return status;
}

}  // namespace app
