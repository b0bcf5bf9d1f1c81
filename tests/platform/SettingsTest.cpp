/*
 * Pins the values in the shipped settings.json, then checks how the loader treats altered copies
 * of it. The later tests parse that shipped file, change one field, write the result into a
 * TempDir and load it back. A rejected file has to raise SettingsError, which carries the field at
 * fault and the file's path.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/Settings.h"
#include "platform/TempDir.h"

namespace vel {
namespace {

TEST(SettingsTest, ShippedSettingsLoad) {
    Settings s = Settings::load(std::filesystem::path(VELLINOR_SOURCE_DATA_DIR) / "settings.json");
    EXPECT_EQ(s.iosStorePage, "https://apps.apple.com/app/id6739201517?action=write-review");
    EXPECT_EQ(s.androidStorePage, "https://play.google.com/store/apps/details?id=com.tallowick.vellinor");
    EXPECT_EQ(s.iosAdsGameId, "4812057");
    EXPECT_EQ(s.androidAdsGameId, "4812056");
    EXPECT_EQ(s.localAdOutcome, kAdFinished);
}

TEST(SettingsTest, OutcomeNamesMapToResultCodes) {
    TempDir dir;
    nlohmann::json doc =
        nlohmann::json::parse(readFile(std::filesystem::path(VELLINOR_SOURCE_DATA_DIR) / "settings.json"));
    // The shipped file already covers kAdFinished, so just the other two names are swapped in.
    for (auto [name, code] : {std::pair{"skipped", kAdSkipped}, std::pair{"failed", kAdFailed}}) {
        doc["localAdOutcome"] = name;
        writeFile(dir / "s.json", doc.dump());
        EXPECT_EQ(Settings::load(dir / "s.json").localAdOutcome, code);
    }
}

TEST(SettingsTest, BadValueNamesTheFileAndTheField) {
    const nlohmann::json good =
        nlohmann::json::parse(readFile(std::filesystem::path(VELLINOR_SOURCE_DATA_DIR) / "settings.json"));
    struct Case {
        const char* field;
        nlohmann::json value;  // null removes the field
    };
    // The id cases sit close to the accepted seven-digit string: "481205" is one digit short,
    // "48120570" one too long, and 4812056 without quotes has the right digits but is a JSON
    // number.
    const Case cases[] = {
        {"iosStorePage", nullptr},
        {"iosStorePage", "http://apps.apple.com/app/id1"},
        {"androidStorePage", "https://play.google.com/store/apps/details?id=a b"},
        {"androidStorePage", "https:///path-without-host"},
        {"androidStorePage", 5},
        {"iosAdsGameId", "481205"},
        {"iosAdsGameId", "48120570"},
        {"androidAdsGameId", 4812056},
        {"androidAdsGameId", "481205x"},
        {"localAdOutcome", "maybe"},
        {"format", 2},
        {"adsGameId", "4812056"},  // unknown field, e.g. a typo
    };
    TempDir dir;
    const auto file = dir / "settings.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
        // A fresh copy for each case keeps one fault per file, so the field reported can only come
        // from this case's change.
        nlohmann::json doc = good;
        if (c.value.is_null())
            doc.erase(c.field);
        else
            doc[c.field] = c.value;
        writeFile(file, doc.dump());
        try {
            Settings::load(file);
            // Reached only when load() returned normally. The failure is non-fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const SettingsError& e) {
            EXPECT_EQ(e.field(), c.field);
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
    }
    // The text stops after a comma, so it fails as JSON before there is a complete document to
    // check.
    writeFile(file, "{\"format\": 1,");
    EXPECT_THROW(Settings::load(file), SettingsError);
    // Numbers no double holds and deep nesting are bad input like any other, never an abort.
    for (const std::string& bad : {std::string("{\"format\": 1e400}"),
                                   "{\"format\": 1, \"iosStorePage\": " + std::string(100000, '[') + "}"}) {
        writeFile(file, bad);
        EXPECT_THROW(Settings::load(file), SettingsError);
    }
    EXPECT_THROW(Settings::load(dir / "missing.json"), SettingsError);
}

}  // namespace
}  // namespace vel
