#pragma once
// An engine over the small data folder tests/data, with the test behaviours registered.
#include <filesystem>
#include <memory>

#include "game/Registration.h"
#include "platform/Engine.h"
#include "platform/Registry.h"
#include "support/Recorder.h"

namespace test {

inline std::filesystem::path testDataDir() { return VELLINOR_TEST_DATA_DIR; }
inline std::filesystem::path gameDataDir() { return VELLINOR_SOURCE_DATA_DIR; }

inline void registerAll() {
    vel::registerEngineTypes(vel::registry());
    game::registerGameTypes(vel::registry());
    vel::registry().add<Recorder>("Recorder");
}

inline std::unique_ptr<vel::Engine> makeEngine(std::filesystem::path data = testDataDir()) {
    registerAll();
    journal().clear();
    return std::make_unique<vel::Engine>(vel::EngineConfig{std::move(data)});
}

}  // namespace test
