// The SDL mixer device on SDL's dummy audio driver: effects from memory, tunes from the build's
// music folder, one music stream, mute and stop.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Log.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/device/SdlAudio.h"
#include "support/TestEngine.h"

namespace {

// Plays effects and tunes through a real SdlAudio device and asks it which sources are still
// going. The clip library is loaded once and shared, while each test opens a device of its own
// over it. Tunes come from the build's music folder, which must be filled beforehand.
class SdlAudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The final 0 keeps a driver already set in the environment. This has to happen before a
        // device is opened.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        clips = new vel::ClipLibrary;
        clips->load(test::gameDataDir());
    }
    static void TearDownTestSuite() { delete clips; }
    static vel::ClipLibrary* clips;
};
vel::ClipLibrary* SdlAudioTest::clips = nullptr;

TEST_F(SdlAudioTest, EffectsAndTunesPlayStopAndMute) {
    vel::SdlAudio audio(*clips, std::filesystem::path(VELLINOR_BUILD_DIR) / "music");
    ASSERT_TRUE(audio.ok()) << audio.error();
    audio.playOneShot("click", {0, 0, -10}, 1.0f);

    vel::SourceId hum = audio.createSource();
    audio.configure(hum, {"magnet-hum", true, false, 0.5f});
    audio.play(hum);
    EXPECT_TRUE(audio.isPlaying(hum));
    // Only the third field, mute, differs from the call before.
    audio.configure(hum, {"magnet-hum", true, true, 0.5f});  // muted: still going
    EXPECT_TRUE(audio.isPlaying(hum));
    audio.stop(hum);
    EXPECT_FALSE(audio.isPlaying(hum));

    vel::SourceId title = audio.createSource();
    vel::SourceId levels = audio.createSource();
    audio.configure(title, {"title", true, false, 1.0f});
    audio.configure(levels, {"level-select", true, false, 1.0f});
    audio.play(title);
    EXPECT_TRUE(audio.isPlaying(title));
    audio.play(levels);  // one music stream: the newer tune takes it over
    EXPECT_TRUE(audio.isPlaying(levels));
    EXPECT_FALSE(audio.isPlaying(title));
    // Releasing a source also stops it, and its id can still be asked about afterwards.
    audio.releaseSource(levels);
    EXPECT_FALSE(audio.isPlaying(levels));
}

TEST_F(SdlAudioTest, AnUnknownClipIsWarnedAboutOnceAndOtherwiseIgnored) {
    vel::SdlAudio audio(*clips, std::filesystem::path(VELLINOR_BUILD_DIR) / "music");
    ASSERT_TRUE(audio.ok()) << audio.error();
    // The log is shared by the whole process. Clearing it after the device has opened leaves only
    // the warnings of the two calls below to be counted.
    vel::Log::clear();
    audio.playOneShot("nope", {}, 1);
    audio.playOneShot("nope", {}, 1);
    size_t warnings = 0;
    for (const vel::LogLine& l : vel::Log::lines()) warnings += l.level == vel::LogLevel::Warning;
    EXPECT_EQ(warnings, 1u);
}

}  // namespace
