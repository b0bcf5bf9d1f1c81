// The audio layer without speakers: what the null device records, sources and the device in use.
#include <gtest/gtest.h>

#include "platform/audio/Audio.h"
#include "platform/audio/ClipLibrary.h"
#include "support/TestEngine.h"

namespace {

using vel::Audio;
using vel::NullAudioDevice;
using vel::SoundSource;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { Audio::use(&device); }
    void TearDown() override { Audio::use(nullptr); }
    NullAudioDevice device;
};

TEST_F(AudioTest, OneShotsAreRecordedWithVolumePointAndGameTime) {
    auto engine = test::makeEngine();
    engine->runFrames(3);
    Audio::device().playOneShot("click", {0, 0, -10}, 1.0f);
    Audio::device().playOneShot("coin", {0, 0, -10}, 0.5f);
    Audio::device().playOneShot("coin", {1, 2, 3}, 0.5f);
    ASSERT_EQ(device.played().size(), 3u);
    const vel::PlayedSound& click = device.played()[0];
    EXPECT_EQ(click.clip, "click");
    EXPECT_EQ(click.volume, 1.0f);
    EXPECT_EQ(click.point.z, -10.0f);
    EXPECT_EQ(click.source, 0u);
    EXPECT_EQ(click.frame, 3u);
    EXPECT_DOUBLE_EQ(click.time, engine->time().time);
    EXPECT_EQ(device.played()[1].volume, 0.5f);
    EXPECT_EQ(device.count("coin"), 2u);
    EXPECT_EQ(device.count("whoosh"), 0u);
}

TEST_F(AudioTest, ALoopingSourcePlaysOnWhileAOneShotSourceEndsWithItsClip) {
    vel::ClipLibrary clips;
    clips.load(test::gameDataDir());
    NullAudioDevice timed(&clips);
    Audio::use(&timed);
    auto engine = test::makeEngine();

    SoundSource hum, pop;
    hum.setClip("magnet-hum");
    hum.setLoop(true);
    hum.setVolume(0.7f);
    pop.setClip("balloon-pop");
    hum.play();
    pop.play();
    ASSERT_EQ(timed.played().size(), 2u);
    EXPECT_TRUE(timed.played()[0].loop);
    EXPECT_EQ(timed.played()[0].volume, 0.7f);
    EXPECT_NE(timed.played()[0].source, 0u);
    EXPECT_TRUE(hum.isPlaying());
    EXPECT_TRUE(pop.isPlaying());

    engine->runFrames(60 * 5);  // far past both clips' lengths
    EXPECT_TRUE(hum.isPlaying());
    EXPECT_FALSE(pop.isPlaying());

    hum.setMute(true);  // muted keeps playing, silently
    EXPECT_TRUE(hum.isPlaying());
    EXPECT_TRUE(timed.source(1)->mute);
    hum.stop();
    EXPECT_FALSE(hum.isPlaying());
    hum.play();  // from the start again
    EXPECT_EQ(timed.count("magnet-hum"), 2u);
    EXPECT_TRUE(timed.played().back().mute);
}

TEST_F(AudioTest, SourcesFollowTheDeviceInUseAndADeadDeviceFallsBackToSilence) {
    SoundSource music;
    music.setClip("title");
    music.setLoop(true);
    music.play();
    EXPECT_EQ(device.liveSources(), 1u);
    {
        NullAudioDevice other;
        Audio::use(&other);
        EXPECT_FALSE(music.isPlaying());  // it plays on the old device, not this one
        music.play();
        EXPECT_EQ(device.liveSources(), 0u);  // moved: the old device's source is released
        ASSERT_EQ(other.played().size(), 1u);
        EXPECT_TRUE(other.played()[0].loop);  // settings travel with the handle
    }
    // The device in use went away: the silent default takes over and nothing dangles.
    EXPECT_NE(&Audio::device(), nullptr);
    Audio::device().playOneShot("click", {}, 1);
    music.play();
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(AudioTest, ReleasingAHandleReleasesItsSource) {
    {
        SoundSource s;
        s.setClip("click");
        s.play();
        EXPECT_EQ(device.liveSources(), 1u);
    }
    EXPECT_EQ(device.liveSources(), 0u);
}

}  // namespace
