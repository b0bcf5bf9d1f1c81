// The phone builds' packed files, as the build makes them: unpacked the way Android unpacks its
// assets, they hold a game that plays, with its music and its font beside the data.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Session.h"
#include "core/LevelManager.h"
#include "platform/GameObject.h"
#include "platform/TempDir.h"
#include "platform/device/Painter.h"
#include "platform/device/PhoneFiles.h"
#include "support/FreshProcess.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

TEST(BundleTest, TheBuiltBundleUnpacksIntoAGameThatPlays) {
    const fs::path bundle = fs::path(VELLINOR_BUILD_DIR) / "bundle";
    ASSERT_TRUE(fs::exists(bundle / "index.txt")) << "build the vellinor_bundle target";
    // Read from the folder as the Android build reads its assets.
    vel::BundleReader fromFolder = [&](const std::string& path) -> std::optional<std::string> {
        if (!fs::is_regular_file(bundle / path)) return std::nullopt;
        return vel::readFile(bundle / path);
    };
    vel::TempDir phone;
    std::string error;
    ASSERT_TRUE(vel::unpackBundle(fromFolder, phone / "bundle", &error)) << error;

    // Every data file of the source tree went in.
    const fs::path data = phone.path() / "bundle" / "data";
    for (const auto& e : fs::recursive_directory_iterator(test::gameDataDir())) {
        if (e.is_regular_file()) {
            EXPECT_TRUE(fs::exists(data / fs::relative(e.path(), test::gameDataDir()))) << e.path();
        }
    }
    EXPECT_EQ(app::musicDir(data), phone.path() / "bundle" / "music");
    EXPECT_TRUE(fs::exists(app::musicDir(data) / "title.ogg"));
    EXPECT_EQ(vel::gameFontPath(data), (phone.path() / "bundle" / "fonts" / "Comfortaa-Bold.ttf").string());

    // The first level loads and runs from it.
    std::unique_ptr<vel::PrefsStore> store;
    std::unique_ptr<vel::NullAudioDevice> audio;
    test::beginProcess(store, audio);
    {
        auto engine = test::makeEngine(data);
        game::startUp(*engine);
        engine->loadSceneNow("1");
        engine->runFrames(30);
        EXPECT_TRUE(engine->find("Control Panel(Clone)"));
        EXPECT_TRUE(engine->find("Plank(Clone)"));
    }
    test::endProcess();
}

}  // namespace
