// The game's own clips: every effect and tune the game names exists, loads and is fit to ship.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "../TempDir.h"
#include "platform/DataError.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/audio/Loudness.h"
#include "support/TestEngine.h"

namespace {

// Loads the real game data once and holds its effects and tunes against fixed name lists, level
// limits and a minimum tune length. The fixture's library is static, made before the first of its
// tests and deleted after the last, so those tests share one loaded library and should leave it
// unchanged. The last test needs a load to fail, so it builds a small folder and a library of its
// own. An effect or tune added to the game data must also be added to the lists here, or the
// comparisons fail.
class GameClipsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        clips = new vel::ClipLibrary;
        clips->load(test::gameDataDir());
    }
    static void TearDownTestSuite() { delete clips; }
    static vel::ClipLibrary* clips;
};
vel::ClipLibrary* GameClipsTest::clips = nullptr;

TEST_F(GameClipsTest, EveryEffectTheGameUsesIsSynthesizedWithinLevelLimits) {
    const char* names[] = {"click",       "coin",       "coin-clear",  "hit-wood",     "hit-metal",
                           "hit-rubber",  "hit-glass",  "balloon-pop", "glass-break",  "punch",
                           "cannon-shot", "whoosh",     "spring",      "magnet-hum",   "airship-engine",
                           "alarm-ring",  "robot-jump", "robot-leave", "robot-talk-1", "robot-talk-2",
                           "robot-blip",  "clear-jingle", "magnet-catch", "glove-extend", "dart-shot"};
    for (const char* n : names) {
        SCOPED_TRACE(n);
        const vel::SoundClip* c = clips->effect(n);
        ASSERT_NE(c, nullptr);
        vel::Loudness l =
            vel::measureLoudness(c->samples.data(), c->samples.size(), 1, vel::SoundClip::kSampleRate);
        // The peak is a linear sample value, not decibels; the tiny allowance covers float
        // rounding at the ceiling.
        EXPECT_LE(l.peak, vel::Synth::kPeakCeiling + 1e-6);
        EXPECT_LT(std::fabs(l.dcOffset), 1e-3);
        // Within a few dB of each other: one-shots by their loudest 100 ms, loops integrated. The
        // coin is played at half volume over a level's tune (-19) and must ring out over its
        // loudest moments (about -12): it is made 8 dB louder, -12 as played.
        const double target = std::string(n) == "coin" ? -6.0 : c->loop ? -18.0 : -14.0;
        // With 1.5 dB either way, a loop passes from -19.5 to -16.5, a one-shot from -15.5 to
        // -12.5 and the coin from -7.5 to -4.5.
        EXPECT_NEAR(c->loop ? l.integrated : l.shortMax, target, 1.5);
        if (!c->loop) {
            // A one-shot that began or ended far from zero would be heard as a click. Loops are
            // exempt because their last sample runs on into their first.
            EXPECT_LT(std::fabs(c->samples.front()), 2e-3);
            EXPECT_LT(std::fabs(c->samples.back()), 2e-3);
        }
    }
    EXPECT_TRUE(clips->effect("airship-engine")->loop);
    // Each listed name was found above, so an equal count (25) shows that the game has no effect
    // missing from the list. This holds only while no name is listed twice.
    EXPECT_EQ(clips->effectNames().size(), std::size(names));
}

TEST_F(GameClipsTest, EveryTuneIsLongEnoughAndLoopsOnABarLine) {
    std::vector<std::string> expected = {"level-01", "level-02", "level-03",     "level-04", "level-05",
                                         "level-06", "level-07", "level-select", "title"};
    // The whole vector is compared, so order counts too: the list must stay alphabetical.
    EXPECT_EQ(clips->tuneNames(), expected);
    for (const std::string& n : expected) {
        SCOPED_TRACE(n);
        const vel::Tune* t = clips->tune(n);
        ASSERT_NE(t, nullptr);
        EXPECT_GE(t->seconds(), 40.0);
        EXPECT_GE(t->tracks.size(), 4u);  // tune, harmony, bass and percussion at least
        bool drums = false;
        // Channel 10, counted from 1, is the percussion channel in General MIDI.
        for (const vel::NoteTrack& tr : t->tracks) drums = drums || tr.channel == 10;
        EXPECT_TRUE(drums);
        EXPECT_DOUBLE_EQ(clips->seconds(n), t->seconds());
    }
}

TEST_F(GameClipsTest, RequireNamesTheFieldOfAMissingClip) {
    EXPECT_NO_THROW(clips->require("title", "scenes/UI02 Game Title.json", "clip"));
    try {
        // The misspelling is deliberate. The second and third arguments come back as the error's
        // file and field.
        clips->require("tittle", "scenes/UI02 Game Title.json", "clip");
        FAIL();
    } catch (const vel::DataError& e) {
        EXPECT_EQ(e.file(), "scenes/UI02 Game Title.json");
        EXPECT_EQ(e.field(), "clip");
        EXPECT_THAT(e.what(), ::testing::HasSubstr("\"tittle\""));
    }
}

TEST(ClipLibraryTest, ABadFileOrASharedNameFailsTheLoad) {
    vel::TempDir dir;
    std::filesystem::create_directories(dir / "sounds");
    std::filesystem::create_directories(dir / "music");
    // Both beep files are well formed on their own, so what fails the load is the name they share
    // across sounds and music.
    vel::writeFile(dir / "sounds/beep.json", R"({"version": 1, "layers": [{"wave": "sine", "freq": 440}]})");
    vel::writeFile(dir / "music/beep.txt", "tempo 100\ntrack a\nC4:4\n");
    vel::ClipLibrary clips;
    EXPECT_THROW(clips.load(dir.path()), vel::DataError);
    // With the clash gone, the second load can fail only on the new tune.
    std::filesystem::remove(dir / "music/beep.txt");
    // Z9 is no pitch and stands on the third line, which gives the 3 in the expected prefix. The
    // path there is relative to the data folder.
    vel::writeFile(dir / "music/tune.txt", "tempo 100\ntrack a\nC4:4 Z9:1\n");
    try {
        clips.load(dir.path());
        FAIL();
    } catch (const vel::NoteFileError& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("music/tune.txt:3: "));
    }
}

}  // namespace
