#pragma once
#include <filesystem>

#include "app/Options.h"

namespace vel {
class Engine;
}

namespace app {

/// The whole program: parses the options, sets up the engine and runs the game, headless or windowed.
int runApp(int argc, char** argv);

/// The data folder beside the program when installed or packed for a phone (vel::packedDataDir),
/// else the source tree's.
std::filesystem::path defaultDataDir();

int runHeadless(vel::Engine& engine, const Options& options);
int runWindowed(vel::Engine& engine, const Options& options);

}  // namespace app
