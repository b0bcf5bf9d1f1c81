#pragma once
// The game's settings file (data/settings.json): store pages and advertising identifiers.
#include <filesystem>
#include <string>

#include "platform/DataError.h"
#include "platform/services/AdsService.h"

namespace vel {

/// A bad settings file: names the file and the field.
class SettingsError : public DataError {
public:
    SettingsError(std::string file, std::string field, const std::string& message)
        : DataError(std::move(file), "", std::move(field), message) {}
};

struct Settings {
    std::string iosStorePage;               // https address of the app's review page in the iOS store
    std::string androidStorePage;           // https address of the app's page in the Android store
    std::string iosAdsGameId;               // seven decimal digits
    std::string androidAdsGameId;           // seven decimal digits
    AdResult localAdOutcome = kAdFinished;  // what the desktop's stand-in video reports

    /// Reads and checks every field; throws SettingsError on a missing, unknown or bad one.
    static Settings load(const std::filesystem::path& file);

private:
    static Settings readFile(const std::filesystem::path& file);
};

}  // namespace vel
