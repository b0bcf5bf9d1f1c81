/*
 * Runs the program from its arguments to its exit code. runApp parses the options, registers the
 * types, settles on a data folder, and then tries the tool modes one after another; the first one
 * asked for does its work and returns, so options for a later mode go unused. With no tool asked
 * for, it builds a session and an engine, sets up the screen, loads the first scene and hands over
 * to the headless or windowed loop. Bad options, a missing data folder and data errors caught here
 * end in 2, so scripts can tell them from a tool's own failure, 1.
 */
#include "app/App.h"

#include <iostream>

#include "app/AppFrame.h"
#include "app/Golden.h"
#include "app/Rerun.h"
#include "app/LevelChecker.h"
#include "app/ReplayPlay.h"
#include "app/ReplayRecorder.h"
#include "app/LevelSheet.h"
#include "app/Workers.h"
#include "app/Session.h"
#include "platform/audio/RenderAudio.h"
#include "platform/device/ContactSheet.h"
#include "platform/device/Painter.h"
#include "platform/device/PhoneFiles.h"
#include "platform/services/PlatformService.h"
#include "game/Registration.h"
#include "platform/DataLoader.h"
#include "platform/Engine.h"
#include "platform/Registry.h"
#include "platform/input/Screen.h"
#include "platform/render/RenderWorld.h"

namespace app {

namespace fs = std::filesystem;

fs::path defaultDataDir() {
    // Installed (and on every phone): what SDL says is beside the program; else the source tree's.
    std::string ignored;
    // Only whether the path is empty matters here. The reason is dropped, since having no packed
    // folder is normal when running from the source tree.
    fs::path packed = vel::packedDataDir(&ignored);
    if (!packed.empty()) return packed;
    // An empty path on a phone makes runApp look for a bare build-order.json in the working
    // directory and report it if missing. Both arms are compiled, so VELLINOR_SOURCE_DATA_DIR must
    // be defined in phone builds too.
    return vel::kPhoneBuild ? fs::path() : fs::path(VELLINOR_SOURCE_DATA_DIR);
}

int runApp(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::cerr << "vellinor: " << error << "\n\n" << usage();
        return 2;
    }
    if (options.help) {
        std::cout << usage();
        return 0;
    }
    // Done before any mode is chosen, because the tools build engines of their own as well as the
    // game.
    vel::registerEngineTypes(vel::registry());
    game::registerGameTypes(vel::registry());

    fs::path data = options.dataDir.empty() ? defaultDataDir() : fs::path(options.dataDir);
    // This one file marks a folder as game data. It is tested ahead of all the modes, so a wrong
    // folder ends here with one message and not somewhere inside a tool.
    if (!fs::exists(data / "build-order.json")) {
        std::cerr << "vellinor: no game data in " << data << " (build-order.json is missing)\n";
        return 2;
    }
    if (!options.renderAudio.empty()) {
#ifdef VELLINOR_NO_RENDER_AUDIO
        std::cerr << "vellinor: --render-audio is a desktop tool; this build has no Ogg Vorbis decoder\n";
        return 2;
#else
        // Any nonzero result becomes 1, which keeps 2 for the failures described above.
        return vel::renderAudioTo(data.string(), musicDir(data).string(), options.renderAudio) == 0 ? 0 : 1;
#endif
    }
    if (options.checkLevels) {
        // Each level runs in a world of its own (fresh store and services): the player's folder is never touched.
        CheckOptions check;
        check.levels = options.levelNames;
        // A negative value means the option was not given, and the default in CheckOptions stands.
        // Zero is a real choice and is passed on.
        if (options.jitter >= 0) check.jitter = options.jitter;
        if (options.shortcuts >= 0) check.shortcuts = options.shortcuts;
        check.jobs = options.jobs > 0 ? options.jobs : processorCount();
        check.seed = static_cast<uint64_t>(options.seed);
        check.report = options.report;
        if (!options.shortcutReplays.empty()) check.shortcutReplays = options.shortcutReplays;
        try {
            return checkLevels(data, check, std::cout);
        } catch (const vel::DataError& e) {
            std::cerr << "vellinor: data error: " << e.what() << "\n";
            return 2;
        }
    }
    if (options.checkGolden || options.acceptGolden) {
        try {
            // When both options are given, the check wins and no golden file is written.
            return options.checkGolden ? checkGolden(data, options.levelNames, std::cout)
                                       : acceptGolden(data, options.levelNames, std::cout);
        } catch (const vel::DataError& e) {
            std::cerr << "vellinor: data error: " << e.what() << "\n";
            return 2;
        }
    }
    if (options.checkReruns) {
        try {
            return checkReruns(data, options.levelNames, std::cout);
        } catch (const vel::DataError& e) {
            std::cerr << "vellinor: data error: " << e.what() << "\n";
            return 2;
        }
    }
    if (!options.replay.empty()) return replayCommand(options, data);
    if (!options.levelSheet.empty()) {
        std::string sheetError;
        if (!writeLevelSheet(data, options.levelSheet, &sheetError)) {
            std::cerr << "vellinor: " << sheetError << "\n";
            return 1;
        }
        return 0;
    }
    if (!options.contactSheet.empty()) {
        std::string sheetError;
        if (!vel::writeContactSheet((data / "sprites").string(), vel::gameFontPath(data), options.contactSheet, &sheetError)) {
            std::cerr << "vellinor: " << sheetError << "\n";
            return 1;
        }
        return 0;
    }
    try {
        // The session outlives the engine: objects torn down with it may still write progress.
        Session session(options, data);
        vel::Engine engine({data});
        // First subsystem of all, so the services report before anything else runs in a frame.
        engine.system<AppFrame>();
        // Every clear the player makes is kept as a replay, the best of each level in the user folder.
        engine.system<ReplayRecorder>().setFolder(session.userDir() / "replays");
        // An explicit size wins over the monkey's choice. Both are set ahead of startUp and the
        // first scene.
        if (options.screenWidth > 0) {
            vel::Screen::setSize(options.screenWidth, options.screenHeight);
        } else if (options.monkey) {
            // Each seed plays on one of the three screen shapes the game is made for.
            const int shapes[3][2] = {{1024, 768}, {1280, 720}, {2340, 1080}};
            // The remainder picks the row: seed 7 gives 7 % 3 = 1, so 1280 by 720, and the same
            // seed gets the same shape each time.
            vel::Screen::setSize(shapes[options.monkeySeed % 3][0], shapes[options.monkeySeed % 3][1]);
        }
        if (options.safeAreaGiven) vel::Screen::setSafeInsets(options.safeArea);
        if (options.showHitAreas) engine.system<vel::RenderWorld>().setShowHitAreas(true);
        game::startUp(engine);

        std::string first = options.scene;
        // With no scene named and an empty build order, `first` stays empty and goes to the
        // existence test below as it is.
        if (first.empty() && !engine.buildOrder().empty()) first = engine.buildOrder().front();
        if (!engine.loader().sceneExists(first)) {
            std::cerr << "vellinor: no scene named \"" << first << "\" in " << data / "scenes" << "\n";
            return 2;
        }
        if (!options.headless) session.openSpeakers(data);  // before any scene makes a sound source
        engine.loadSceneNow(first);
        // The loop runs inside the try, so a DataError thrown in the middle of play also ends in
        // exit code 2, after the engine and then the session have been torn down.
        return options.headless ? runHeadless(engine, options) : runWindowed(engine, options);
    } catch (const vel::DataError& e) {
        std::cerr << "vellinor: data error: " << e.what() << "\n";
        return 2;
    } catch (const StartupError& e) {
        std::cerr << "vellinor: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace app
