#pragma once
// The fuzz targets: each takes one input of any bytes and must return without a crash, a
// sanitizer report, an uncaught exception or a broken promise of the code it drives (a failed
// check aborts). Built two ways: with libFuzzer (scripts/fuzz.sh), one binary per target, and in
// the normal builds as one driver that runs each target over its corpus under fuzz/corpus/.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

int storeInput(const uint8_t* data, size_t size);        // prefs.json (and its backup) as the store opens them
int leaderboardInput(const uint8_t* data, size_t size);  // leaderboard.json
int settingsInput(const uint8_t* data, size_t size);     // data/settings.json
int sceneInput(const uint8_t* data, size_t size);        // a scene, and a template it may use, then 30 frames
int scriptInput(const uint8_t* data, size_t size);       // a runner script
int notesInput(const uint8_t* data, size_t size);        // a tune's note file
int recipeInput(const uint8_t* data, size_t size);       // a sound recipe, then its sound
int animationInput(const uint8_t* data, size_t size);    // an animator controller, then 60 frames of it
int outlineInput(const uint8_t* data, size_t size);      // an outline, or a picture's alpha, into convex pieces

// --- helpers shared by the targets ---

/// Stops the process with a message: a target found a promise broken.
[[noreturn]] void broken(const std::string& what);
#define FUZZ_CHECK(cond, what) \
    do {                       \
        if (!(cond)) ::fuzz::broken(std::string(what) + " (" #cond ")"); \
    } while (0)

/// A folder of this process's own, emptied for each input.
const std::filesystem::path& scratchDir();
void clearScratch();
void writeBytes(const std::filesystem::path& file, std::string_view bytes);
std::string readBytes(const std::filesystem::path& file);

/// A data folder that holds the game's own data, with room for the input's files: scenes/ and
/// templates/ and animations/ hold links to every shipped file beside the ones a target writes.
const std::filesystem::path& fuzzDataDir();

/// The engine's and the game's behaviours, registered once.
void registerTypesOnce();

}  // namespace fuzz
