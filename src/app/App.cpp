#include "app/App.h"

#include <iostream>

#include "app/AppFrame.h"
#include "app/LevelChecker.h"
#include "app/Session.h"
#include "platform/audio/RenderAudio.h"
#include "platform/device/ContactSheet.h"
#include "platform/device/Painter.h"
#include "game/Registration.h"
#include "platform/DataLoader.h"
#include "platform/Engine.h"
#include "platform/Registry.h"
#include "platform/input/Screen.h"

namespace app {

namespace fs = std::filesystem;

fs::path defaultDataDir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::canonical(fs::path("/proc/self/exe"), ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    fs::path beside = exe.parent_path() / "data";
    if (fs::exists(beside / "build-order.json", ec)) return beside;
    return VELLINOR_SOURCE_DATA_DIR;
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
    vel::registerEngineTypes(vel::registry());
    game::registerGameTypes(vel::registry());

    fs::path data = options.dataDir.empty() ? defaultDataDir(argc > 0 ? argv[0] : nullptr) : fs::path(options.dataDir);
    if (!fs::exists(data / "build-order.json")) {
        std::cerr << "vellinor: no game data in " << data << " (build-order.json is missing)\n";
        return 2;
    }
    if (!options.renderAudio.empty()) {
        return vel::renderAudioTo(data.string(), musicDir(data).string(), options.renderAudio) == 0 ? 0 : 1;
    }
    if (options.checkLevels) {
        // Each level runs in a world of its own (fresh store and services): the player's folder is never touched.
        try {
            return checkLevels(data, options.levelNames, std::cout);
        } catch (const vel::DataError& e) {
            std::cerr << "vellinor: data error: " << e.what() << "\n";
            return 2;
        }
    }
    if (!options.contactSheet.empty()) {
        std::string sheetError;
        if (!vel::writeContactSheet((data / "sprites").string(), vel::gameFontPath(), options.contactSheet, &sheetError)) {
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
        if (options.screenWidth > 0) {
            vel::Screen::setSize(options.screenWidth, options.screenHeight);
        } else if (options.monkey) {
            // Each seed plays on one of the three screen shapes the game is made for.
            const int shapes[3][2] = {{1024, 768}, {1280, 720}, {2340, 1080}};
            vel::Screen::setSize(shapes[options.monkeySeed % 3][0], shapes[options.monkeySeed % 3][1]);
        }
        game::startUp(engine);

        std::string first = options.scene;
        if (first.empty() && !engine.buildOrder().empty()) first = engine.buildOrder().front();
        if (!engine.loader().sceneExists(first)) {
            std::cerr << "vellinor: no scene named \"" << first << "\" in " << data / "scenes" << "\n";
            return 2;
        }
        if (!options.headless) session.openSpeakers(data);  // before any scene makes a sound source
        engine.loadSceneNow(first);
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
