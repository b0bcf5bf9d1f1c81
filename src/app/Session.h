#pragma once
// What lives around the engine for the whole run: the settings, the player's store, the outside
// services and the log's echo.
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/Options.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"
#include "platform/audio/Audio.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/device/SdlAudio.h"

namespace app {

/// A start-up fault outside the game data, such as a user folder that cannot be made.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Made before the engine, so it outlives it: objects torn down at the end may still write progress.
class Session {
public:
    /// Reads and checks `dataDir`/settings.json (throws SettingsError), opens prefs.json in the user folder
    /// (--user-dir, else defaultUserDir(); throws StartupError when it cannot be made) as the current store,
    /// installs the desktop services with their files beside it and the --platform choice, and sets the
    /// log's echo: on in the windowed game unless --quiet, off headless. A headless run never starts a
    /// browser (opened addresses are only recorded) and plays through a recording null audio device
    /// that knows every clip's length (throws DataError on a bad sound or tune).
    Session(const Options& options, const std::filesystem::path& dataDir);
    /// Writes what is left to the store, then puts the in-memory store and the stand-in services back.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// The windowed game's sound: SDL_mixer, or a silent device when there is no sound card.
    void openSpeakers(const std::filesystem::path& dataDir);

    const vel::Settings& settings() const { return settings_; }
    const std::filesystem::path& userDir() const { return userDir_; }
    vel::PrefsStore& prefs() { return prefs_; }
    /// Headless only: the device the game's sounds went to; nullptr in the windowed game.
    const vel::NullAudioDevice* recordedAudio() const { return audio_.get(); }

private:
    vel::Settings settings_;
    std::filesystem::path userDir_;
    vel::PrefsStore prefs_;
    vel::ClipLibrary clips_;
    std::unique_ptr<vel::NullAudioDevice> audio_;
    std::unique_ptr<vel::SdlAudio> speakers_;
    std::unique_ptr<vel::NullAudioDevice> silent_;
};

/// Where the tunes rendered at build time are: beside the data folder when installed, else the build folder.
std::filesystem::path musicDir(const std::filesystem::path& dataDir);

}  // namespace app
