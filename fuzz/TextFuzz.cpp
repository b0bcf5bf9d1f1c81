// Readers of the files people write: the settings, runner scripts, tunes and sound recipes.
#include <cmath>
#include <string>

#include "FuzzTargets.h"
#include "app/Script.h"
#include "platform/Settings.h"
#include "platform/audio/NoteFile.h"
#include "platform/audio/SoundRecipe.h"
#include "platform/audio/Synth.h"

namespace fuzz {

namespace {
std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }
}  // namespace

int settingsInput(const uint8_t* data, size_t size) {
    clearScratch();
    const auto file = scratchDir() / "settings.json";
    writeBytes(file, text(data, size));
    try {
        vel::Settings s = vel::Settings::load(file);
        // What loads is what the game relies on: https pages and seven-digit identifiers.
        FUZZ_CHECK(s.iosStorePage.rfind("https://", 0) == 0 && s.androidStorePage.rfind("https://", 0) == 0,
                   "a store page that is not https");
        FUZZ_CHECK(s.iosAdsGameId.size() == 7 && s.androidAdsGameId.size() == 7, "a game identifier of another length");
    } catch (const vel::SettingsError&) {
    }
    return 0;
}

int scriptInput(const uint8_t* data, size_t size) {
    try {
        for (const app::Command& c : app::parseScript(text(data, size))) {
            // Whatever is accepted can be run: finite numbers within their stated ranges.
            FUZZ_CHECK(std::isfinite(c.x) && std::isfinite(c.y) && std::fabs(c.x) <= 1e5f && std::fabs(c.y) <= 1e5f,
                       "a point outside the world");
            FUZZ_CHECK(c.seconds >= 0 && c.seconds <= 1e6, "a wait out of range");
            FUZZ_CHECK(c.tolerance >= 0 && c.tolerance <= 1e5f, "a tolerance out of range");
            FUZZ_CHECK(c.line >= 1, "a command without its line");
            if (auto* f = std::get_if<float>(&c.value)) FUZZ_CHECK(std::isfinite(*f), "a value that is not finite");
        }
    } catch (const app::ScriptError& e) {
        FUZZ_CHECK(e.line() >= 1, "an error without its line");
    }
    return 0;
}

int notesInput(const uint8_t* data, size_t size) {
    try {
        vel::Tune t = vel::parseNoteFile(text(data, size), "music/fuzz.txt");
        FUZZ_CHECK(std::isfinite(t.tempo) && t.tempo > 0, "a tempo that is not a positive number");
    } catch (const vel::DataError&) {  // NoteFileError and any other data error
    }
    return 0;
}

int recipeInput(const uint8_t* data, size_t size) {
    vel::SoundRecipe r;
    try {
        r = vel::parseSoundRecipe(text(data, size), "sounds/fuzz.json");
    } catch (const vel::DataError&) {
        return 0;
    }
    // A recipe that reads is one the game will play: its sound must come out finite and bounded.
    vel::SoundClip clip = vel::Synth::render(r);
    for (float s : clip.samples) FUZZ_CHECK(std::isfinite(s) && std::fabs(s) <= 1.001f, "a sample out of range");
    return 0;
}

}  // namespace fuzz
