// The phone builds' files: the packed bundle unpacked from an index (Android's assets), the font
// packed beside the data, and links refused unless they are web addresses, as on the desktop.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/Log.h"
#include "platform/TempDir.h"
#include "platform/device/Painter.h"
#include "platform/device/PhoneFiles.h"
#include "platform/device/PhoneServices.h"

namespace {

// Covers unpacking the packed bundle, choosing the font and refusing links that are not web
// addresses. The unpacking tests use a map in memory as the packed files and count its reads,
// which shows when a copy is skipped. An index line is a hash of 64 characters, a space and a
// relative path. The index.txt in the target folder marks a finished copy, so it may appear there
// only once all the files it lists are in place.
const std::string kHash(64, 'a');

// A bundle in memory, counting the reads, as the APK's assets would be read.
struct Assets {
    std::map<std::string, std::string> files;
    int reads = 0;
    // The returned function keeps a pointer to this object, so the Assets must outlive it.
    vel::BundleReader reader() {
        return [this](const std::string& path) -> std::optional<std::string> {
            // Counted before the lookup, so a read of a missing file counts too.
            ++reads;
            auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
    }
};

TEST(PhoneFilesTest, TheBundleIsUnpackedOncePerIndexAndAgainAfterACopyCutShort) {
    Assets assets;
    // The tune's text holds a zero byte, so its length of 5 is given; without it the string would
    // end after "Og". It shows that binary files are copied whole.
    assets.files = {{"index.txt", kHash + " data/build-order.json\n" + kHash + " music/title.ogg\n"},
                    {"data/build-order.json", "{\"scenes\": []}"},
                    {"music/title.ogg", std::string("Og\0gS", 5)}};
    vel::TempDir into;
    std::string error;
    ASSERT_TRUE(vel::unpackBundle(assets.reader(), into.path(), &error)) << error;
    EXPECT_EQ(vel::readFile(into / "data/build-order.json"), "{\"scenes\": []}");
    EXPECT_EQ(vel::readFile(into / "music/title.ogg"), std::string("Og\0gS", 5));
    // The copy must equal the packed index, since the next call can tell from it that nothing has
    // changed.
    EXPECT_EQ(vel::readFile(into / "index.txt"), assets.files["index.txt"]);

    // The same index: nothing is read beyond it.
    assets.reads = 0;
    ASSERT_TRUE(vel::unpackBundle(assets.reader(), into.path(), &error)) << error;
    EXPECT_EQ(assets.reads, 1);

    // A new build (another index), or a copy cut short before its index was written: all again.
    assets.files["index.txt"] += kHash + " fonts/Comfortaa-Bold.ttf\n";
    assets.files["fonts/Comfortaa-Bold.ttf"] = "font";
    ASSERT_TRUE(vel::unpackBundle(assets.reader(), into.path(), &error)) << error;
    EXPECT_EQ(vel::readFile(into / "fonts/Comfortaa-Bold.ttf"), "font");
    // Without its index the folder looks like a copy that was cut short, so the half-written file
    // must be replaced although it exists.
    std::filesystem::remove(into / "index.txt");
    vel::writeFile(into / "data/build-order.json", "half");
    ASSERT_TRUE(vel::unpackBundle(assets.reader(), into.path(), &error)) << error;
    EXPECT_EQ(vel::readFile(into / "data/build-order.json"), "{\"scenes\": []}");
}

TEST(PhoneFilesTest, AnIndexThatPointsOutOfTheFolderOrAtAMissingFileIsRefused) {
    struct Case {
        std::string line;
        std::string error;
    };
    // The first four lines are malformed: a step up, an absolute path, a step up hidden behind a
    // folder, and a hash that is too short. The last is well formed and fails only when its file
    // is read.
    const Case cases[] = {
        {kHash + " ../escape.txt", "index.txt line 1 is not \"<sha256> <relative path>\""},
        {kHash + " /etc/passwd", "index.txt line 1 is not \"<sha256> <relative path>\""},
        {kHash + " data/../../escape.txt", "index.txt line 1 is not \"<sha256> <relative path>\""},
        {"abc data/x.json", "index.txt line 1 is not \"<sha256> <relative path>\""},
        {kHash + " data/missing.json", "cannot read the packed file data/missing.json"},
    };
    for (const Case& c : cases) {
        Assets assets;
        assets.files = {{"index.txt", c.line + "\n"}};
        vel::TempDir into;
        std::string error;
        // Unpacking one folder further down means that "../escape.txt" would land inside the
        // temporary folder, where the check below can see it.
        EXPECT_FALSE(vel::unpackBundle(assets.reader(), into.path() / "bundle", &error)) << c.line;
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(std::filesystem::exists(into.path() / "escape.txt"));
        EXPECT_FALSE(std::filesystem::exists(into.path() / "bundle" / "index.txt"));  // never counted as done
    }
    Assets none;
    std::string error;
    vel::TempDir into;
    EXPECT_FALSE(vel::unpackBundle(none.reader(), into.path(), &error));
    EXPECT_EQ(error, "the packed files have no index.txt");
}

TEST(PhoneFilesTest, TheFontPackedBesideTheDataComesFirst) {
    vel::TempDir bundle;
    std::filesystem::create_directories(bundle / "data");
    std::string system = vel::gameFontPath();
    // The font is looked for in a fonts folder beside data, not inside it. The system's path
    // differs between machines, so it is compared with the call that takes no folder.
    EXPECT_EQ(vel::gameFontPath(bundle / "data"), system);  // nothing packed: the system's
    std::filesystem::create_directories(bundle / "fonts");
    vel::writeFile(bundle / "fonts/Comfortaa-Bold.ttf", "font");
    EXPECT_EQ(vel::gameFontPath(bundle / "data"), (bundle / "fonts/Comfortaa-Bold.ttf").string());
}

TEST(PhoneFilesTest, SdlLinksHandOnOnlyWebAddresses) {
    vel::SdlLinks links;
    vel::Log::clear();
    // Three have a scheme other than http or https; "-x" has none and reads like a command-line
    // option.
    for (const char* bad : {"file:///etc/passwd", "-x", "market://details?id=x", "javascript:alert(1)"}) links.open(bad);
    EXPECT_TRUE(links.opened().empty());
    // One line for each refused link. Asserted, because the next check reads the first line.
    ASSERT_EQ(vel::Log::lines().size(), 4u);
    EXPECT_EQ(vel::Log::lines()[0].text, "Not opening \"file:///etc/passwd\": only http and https addresses are opened");
    vel::Log::clear();
}

}  // namespace
