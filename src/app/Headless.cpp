#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/App.h"
#include "app/Runner.h"
#include "app/Script.h"
#include "app/StatsReport.h"
#include "platform/DataError.h"
#include "platform/Engine.h"

namespace app {

int runHeadless(vel::Engine& engine, const Options& options) {
    std::vector<Command> script;
    if (!options.script.empty()) {
        std::string error;
        if (!readScript(options.script, script, error)) {
            std::cerr << "vellinor: " << error << "\n";
            return 2;
        }
    }

    StatsReport stats(engine, options.stats, std::cerr, "headless");
    Runner runner(engine);
    runner.setStatsHook([&](int line) { stats.interval(line); });
    if (stats.on()) {
        runner.setFrameHook([&] {
            stats.frameDone();
            return true;
        });
    }
    RunResult result = runner.run(script);
    if (result.ok()) {
        // Without a script the run is the start-up and at least one frame; with one, S more seconds.
        double seconds = options.seconds < 0 ? 0 : options.seconds;
        try {
            if (options.script.empty())
                runner.runFrames(std::max(1, static_cast<int>(std::lround(seconds * 60.0))));
            else
                runner.runSeconds(seconds);
        } catch (const vel::DataError& e) {
            result = {RunStatus::BadInput, 0, "", std::string("data error: ") + e.what()};
        }
    }
    stats.finish();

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
