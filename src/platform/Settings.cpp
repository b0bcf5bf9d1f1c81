/*
 * Turns the settings JSON file into a checked Settings value, or throws a SettingsError naming the
 * file and, where one is to blame, the field. load() wraps readFile() so that exceptions of the
 * JSON library leave as SettingsError too. readFile() works from the outside in: the file, its
 * syntax, the field names, the format number, and last the single values, so the first problem met
 * is the one reported.
 */
#include "platform/Settings.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/AtomicFile.h"
#include "platform/JsonInput.h"

namespace vel {
using nlohmann::json;

namespace {

// Checks the shape only, nothing is looked up: the lower-case scheme, then a host of at least one
// character, then no byte outside printable ASCII.
bool isHttpsAddress(const std::string& s) {
    const std::string scheme = "https://";
    if (s.compare(0, scheme.size(), scheme) != 0) return false;
    size_t hostEnd = std::min(s.find_first_of("/?#", scheme.size()), s.size());
    if (hostEnd == scheme.size()) return false;
    // Spaces and controls must be percent-encoded in an address.
    return std::none_of(s.begin(), s.end(), [](unsigned char c) { return c <= 0x20 || c >= 0x7f; });
}

// An identifier stays text, so one with leading zeros such as "0012345" passes and keeps them.
bool isGameId(const std::string& s) {
    if (s.size() != 7) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

Settings Settings::load(const std::filesystem::path& file) {
    try {
        return readFile(file);
    } catch (const nlohmann::json::exception& e) {
        throw SettingsError(file.string(), "", std::string("unreadable: ") + e.what());
    }
}

Settings Settings::readFile(const std::filesystem::path& file) {
    const std::string name = file.string();
    FileRead read = readWholeFile(file);
    if (read.status == FileRead::Missing) throw SettingsError(name, "", "file not found");
    if (read.status == FileRead::Failed) throw SettingsError(name, "", "cannot read: " + read.error);
    json doc;
    try {
        doc = parseJsonText(read.content);
    } catch (const JsonInputError& e) {
        throw SettingsError(name, e.where(), e.what());
    }
    if (!doc.is_object()) throw SettingsError(name, "", "expected a JSON object");

    static const char* const kFields[] = {"format",       "iosStorePage",     "androidStorePage",
                                          "iosAdsGameId", "androidAdsGameId", "localAdOutcome"};
    // Runs before the checks for missing fields, so a misspelt name is reported as the unknown
    // field it is and not as the absence of the right one.
    for (const auto& [key, value] : doc.items()) {
        if (std::find(std::begin(kFields), std::end(kFields), key) == std::end(kFields)) {
            throw SettingsError(name, key, "unknown field");
        }
    }
    // Tests contains() first because operator[] on a non-const json object would insert a null for
    // a missing key, and the error would then speak of a wrong type.
    auto string = [&](const char* field) {
        if (!doc.contains(field)) throw SettingsError(name, field, "missing");
        if (!doc[field].is_string()) throw SettingsError(name, field, "must be a string");
        return doc[field].get<std::string>();
    };

    if (!doc.contains("format")) throw SettingsError(name, "format", "missing");
    // Compares as JSON values: the number 1 passes, the string "1" does not.
    if (doc["format"] != 1) throw SettingsError(name, "format", "must be 1, is " + jsonExcerpt(doc["format"]));

    Settings s;
    s.iosStorePage = string("iosStorePage");
    s.androidStorePage = string("androidStorePage");
    s.iosAdsGameId = string("iosAdsGameId");
    s.androidAdsGameId = string("androidAdsGameId");
    // Each pair ties a field's name to the member already filled from it, so the error can name
    // the field and quote its value.
    for (const auto& [field, value] :
         {std::pair{"iosStorePage", &s.iosStorePage}, std::pair{"androidStorePage", &s.androidStorePage}}) {
        if (!isHttpsAddress(*value)) {
            throw SettingsError(name, field,
                                "must be an https:// address without spaces, is \"" + *value + "\"");
        }
    }
    for (const auto& [field, value] :
         {std::pair{"iosAdsGameId", &s.iosAdsGameId}, std::pair{"androidAdsGameId", &s.androidAdsGameId}}) {
        if (!isGameId(*value)) {
            throw SettingsError(name, field, "must be seven decimal digits, is \"" + *value + "\"");
        }
    }
    // Matched exactly, case included: "Finished" is refused and does not fall back to the member's
    // default.
    const std::string outcome = string("localAdOutcome");
    if (outcome == "finished")
        s.localAdOutcome = kAdFinished;
    else if (outcome == "skipped")
        s.localAdOutcome = kAdSkipped;
    else if (outcome == "failed")
        s.localAdOutcome = kAdFailed;
    else
        throw SettingsError(name, "localAdOutcome",
                            "must be finished, skipped or failed, is \"" + outcome + "\"");
    return s;
}

}  // namespace vel
