// --render-audio: every clip and tune written as a WAV file, the tunes exactly one loop long.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "../TempDir.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/audio/RenderAudio.h"
#include "support/TestEngine.h"

namespace {

// Exports all audio into a temporary folder, then reads the header of each WAV file back and
// compares it with the clips loaded separately from the game data. A file that is too short or
// lacks the RIFF and WAVE marks gives a zeroed WavInfo, which then fails the channel check. The
// tunes are taken from the build's music folder, so that must be filled before the first test
// runs.
struct WavInfo {
    int channels = 0;
    int rate = 0;
    size_t frames = 0;
};

WavInfo readHeader(const std::filesystem::path& p) {
    std::string bytes = vel::readFile(p);
    // WAV numbers are little-endian. The casts to uint8_t matter where char is signed, since a
    // byte above 127 would otherwise turn negative and spoil the upper bits: 44 AC must read as
    // 44100.
    auto u16 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                           << 8);
    };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return {};
    // These offsets hold for the plain 44-byte header, with the sample data's size at 40.
    WavInfo w{static_cast<int>(u16(22)), static_cast<int>(u32(24)), 0};
    // A frame is one 16-bit sample for each channel, so 176400 bytes of stereo are 44100 frames.
    w.frames = u32(40) / (2u * static_cast<unsigned>(w.channels));
    return w;
}

TEST(RenderAudioTest, WritesEveryClipAndTuneAsWav) {
    vel::TempDir out;
    ASSERT_EQ(vel::renderAudioTo(test::gameDataDir().string(), std::string(VELLINOR_BUILD_DIR) + "/music",
                                 out.path().string()),
              0);
    vel::ClipLibrary clips;
    clips.load(test::gameDataDir());
    for (const std::string& n : clips.effectNames()) {
        WavInfo w = readHeader(out / ("sounds/" + n + ".wav"));
        EXPECT_EQ(w.channels, 1) << n;
        EXPECT_EQ(w.frames, clips.effect(n)->samples.size()) << n;
    }
    for (const std::string& n : clips.tuneNames()) {
        WavInfo w = readHeader(out / ("music/" + n + ".wav"));
        EXPECT_EQ(w.channels, 2) << n;
        EXPECT_EQ(w.rate, 44100) << n;
        // Sample-exact: the decoded tune is one pass of its loop, so it repeats on the beat.
        EXPECT_EQ(w.frames, static_cast<size_t>(std::llround(clips.tune(n)->seconds() * 44100))) << n;
    }
}

TEST(RenderAudioTest, AMissingMusicFolderFailsButStillWritesTheEffects) {
    vel::TempDir out;
    EXPECT_EQ(
        vel::renderAudioTo(test::gameDataDir().string(), (out / "no-music").string(), out.path().string()),
        1);
    EXPECT_TRUE(std::filesystem::exists(out / "sounds/click.wav"));
}

}  // namespace
