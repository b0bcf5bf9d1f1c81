// The AudioSource component: read from data, played on enable, stopped on disable, and field
// changes that reach the device.
#include <gtest/gtest.h>

#include "../TempDir.h"
#include "platform/DataError.h"
#include "platform/Registry.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "support/TestEngine.h"

namespace {

using vel::AudioSource;

// Builds a small data folder for each test, with one scene, one sound and one music clip. A test
// passes its objects to load() and then reads from the device what was played.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        vel::registry().add<AudioSource>("AudioSource");
        // The device must be in use before load() runs, because sources that play on awake start
        // during the scene load and have to be recorded here.
        vel::Audio::use(&device);
        vel::writeFile(dir / "build-order.json", R"({"format": 1, "scenes": ["Sounds"]})");
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "sounds");
        std::filesystem::create_directories(dir / "music");
        vel::writeFile(
            dir / "sounds/hum.json",
            R"({"version": 1, "loop": true, "length": 1, "layers": [{"wave": "sine", "freq": 110}]})");
        // Scenes name a clip by its file name without folder or extension: "theme" for this one,
        // "hum" for the one above.
        vel::writeFile(dir / "music/theme.txt", "tempo 120\ntrack a\nC4:4\n");
    }
    // Runs before the fixture's members are destroyed, so the audio layer lets go of the device
    // while it still exists.
    void TearDown() override { vel::Audio::use(nullptr); }

    // The argument is the inside of the JSON array, so several objects are separated by commas.
    // Keep the returned engine alive while using component pointers found through it.
    std::unique_ptr<vel::Engine> load(const std::string& objects) {
        vel::writeFile(dir / "scenes/Sounds.json", R"({"format": 1, "objects": [)" + objects + "]}");
        auto engine = test::makeEngine(dir.path());
        engine->loadSceneNow("Sounds");
        return engine;
    }

    vel::TempDir dir;
    vel::NullAudioDevice device;
};

TEST_F(AudioSourceTest, PlaysOnAwakeFromDataAndStopsWhenDisabledOrInactive) {
    auto engine = load(R"({"name": "BackgroundMusic", "components": [
        {"type": "AudioSource", "clip": "theme", "loop": true, "volume": 0.8}]},
      {"name": "Engine Sound", "components": [{"type": "AudioSource", "clip": "hum", "playOnAwake": false}]})");
    // Just "theme" has played, since "hum" turns playOnAwake off. The assertion also guards the
    // index below.
    ASSERT_EQ(device.played().size(), 1u);
    EXPECT_EQ(device.played()[0].clip, "theme");
    EXPECT_TRUE(device.played()[0].loop);
    EXPECT_FLOAT_EQ(device.played()[0].volume, 0.8f);

    auto* music = engine->find("BackgroundMusic")->getComponent<AudioSource>();
    auto* hum = engine->find("Engine Sound")->getComponent<AudioSource>();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(hum->isPlaying());

    music->setEnabled(false);
    EXPECT_FALSE(music->isPlaying());
    music->setEnabled(true);  // enabling again plays it again from the start
    EXPECT_TRUE(music->isPlaying());
    // One play from the scene load and one from enabling again; stopping a source does not remove
    // its record.
    EXPECT_EQ(device.count("theme"), 2u);

    // The component itself is still enabled here, so it is the inactive object that stops it.
    engine->find("BackgroundMusic")->setActive(false);
    EXPECT_FALSE(music->isPlaying());

    hum->loop = true;  // written directly, as a behaviour may
    // The data for "hum" sets no loop, so the looping record must come from the direct write,
    // picked up by play().
    hum->play();
    EXPECT_TRUE(device.played().back().loop);
    EXPECT_EQ(device.played().back().clip, "hum");
}

TEST_F(AudioSourceTest, MuteAndANewClipReachTheDevice) {
    auto engine = load(
        R"({"name": "BackgroundMusic", "components": [{"type": "AudioSource", "clip": "theme", "loop": true}]})");
    auto* music = engine->find("BackgroundMusic")->getComponent<AudioSource>();
    music->setMute(true);
    // Muting silences the source without stopping it.
    EXPECT_TRUE(music->isPlaying());
    music->mute = false;  // a direct write arrives by the end of the frame
    engine->runFrames(1);
    music->setClip({"hum"});  // a new clip stops the old one until it is played
    EXPECT_FALSE(music->isPlaying());
    music->play();
    // The record also shows that the cleared mute carries over to the new clip.
    EXPECT_EQ(device.played().back().clip, "hum");
    EXPECT_FALSE(device.played().back().mute);
}

TEST_F(AudioSourceTest, AMissingClipIsALoadError) {
    try {
        // The clip is looked up during the scene load, so the error comes from load() itself, with
        // no play() needed.
        load(R"({"name": "Music", "components": [{"type": "AudioSource", "clip": "nothing"}]})");
        FAIL() << "a missing clip loaded";
    } catch (const vel::DataError& e) {
        EXPECT_EQ(e.field(), "clip");
        EXPECT_NE(std::string(e.what()).find("nothing"), std::string::npos);
    }
}

}  // namespace
