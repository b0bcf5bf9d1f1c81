#include "app/Session.h"

#include <system_error>

#include "platform/Log.h"
#include "platform/device/PhoneFiles.h"
#include "platform/device/PhoneServices.h"
#include "platform/services/Services.h"

namespace app {
namespace fs = std::filesystem;

namespace {

fs::path userFolder(const Options& options) {
    if (options.userDir.empty() && vel::kPhoneBuild) {
        fs::path dir = vel::phoneUserDir();
        if (dir.empty()) throw StartupError("no user folder: the phone gave none");
        return dir;
    }
    if (options.userDir.empty()) {
        try {
            return vel::defaultUserDir();
        } catch (const std::runtime_error& e) {
            throw StartupError(std::string("no user folder: ") + e.what() + " (use --user-dir DIR)");
        }
    }
    fs::path dir = options.userDir;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) {
        throw StartupError("cannot use " + dir.string() + " as the user folder" +
                           (ec ? ": " + ec.message() : std::string(": not a folder")));
    }
    return dir;
}

}  // namespace

Session::Session(const Options& options, const fs::path& dataDir)
    : settings_(vel::Settings::load(dataDir / "settings.json")), userDir_(userFolder(options)) {
    // Everything that may throw comes before the process-wide choices, which only the destructor undoes.
    clips_.load(dataDir);
    vel::Log::setEcho(!options.headless && !options.quiet);
    prefs_.open(userDir_ / "prefs.json");
    vel::Prefs::use(&prefs_);

    vel::Services::installDesktop(userDir_, settings_);
    if (vel::kPhoneBuild && !options.headless) {
        // The phone's own ways: the store app or browser for links, its alert for the dialog.
        vel::Services::install(std::make_unique<vel::SdlLinks>());
        vel::Services::install(std::make_unique<vel::SdlDialog>());
        // Android has no platform leaderboard (the title removes its button there); Game Center on
        // iOS is still to be written, and until then the local board stands in (docs/porting.md).
        if (vel::kBuiltFor == vel::Platform::Android) vel::Services::install(std::make_unique<vel::NoLeaderboard>());
    }
    if (!options.platform.empty()) {
        // Options already refused any other name.
        if (auto p = vel::parsePlatform(options.platform)) vel::Services::install(std::make_unique<vel::LocalPlatform>(*p));
    }
    if (options.headless) {
        vel::Services::install(std::make_unique<vel::DesktopLinks>(""));
        audio_ = std::make_unique<vel::NullAudioDevice>(&clips_);
        vel::Audio::use(audio_.get());
    }
}

void Session::openSpeakers(const fs::path& dataDir) {
    // The speakers, or silence when the machine has no sound device: the game plays on.
    speakers_ = std::make_unique<vel::SdlAudio>(clips_, musicDir(dataDir));
    if (speakers_->ok()) {
        vel::Audio::use(speakers_.get());
        return;
    }
    vel::Log::warning("NO SOUND DEVICE: " + speakers_->error());
    speakers_.reset();
    silent_ = std::make_unique<vel::NullAudioDevice>(&clips_);
    vel::Audio::use(silent_.get());
}

fs::path musicDir(const fs::path& dataDir) {
    // Installed: the rendered tunes sit beside the data folder; in a build tree, in the build folder.
    std::error_code ec;
    fs::path beside = dataDir.parent_path() / "music";
    if (fs::exists(beside / "title.ogg", ec)) return beside;
    return fs::path(VELLINOR_BUILD_DIR) / "music";
}

Session::~Session() {
    if (audio_ || speakers_ || silent_) vel::Audio::use(nullptr);
    (void)prefs_.flush();
    vel::Prefs::use(nullptr);
    vel::Services::reset();
    vel::Log::setEcho(false);
}

}  // namespace app
