// Recipes and the synthesizer: errors that name file and field, determinism, levels and loops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/DataError.h"
#include "platform/audio/Loudness.h"
#include "platform/audio/SoundRecipe.h"
#include "platform/audio/Synth.h"

namespace {

using vel::parseSoundRecipe;
using vel::Synth;

// Follows a sound from JSON to samples: parseSoundRecipe makes a SoundRecipe, Synth::render makes
// a SoundClip from it, and measureLoudness judges the result. Faulty recipes go through one
// parameterized test that checks which file and field the error names. The one-shot tests share
// this recipe, and their expected layer count, start times and length follow from its numbers, so
// a change here means working those out again.
const char* kPing = R"({"version": 1, "seed": 4, "layers": [
  {"wave": "sine", "freq": ["A5", 440, 0.05], "length": 0.1, "envelope": {"attack": 0.001, "decay": 0.1, "sustain": 0}},
  {"wave": "noise", "length": 0.02, "filter": {"type": "bandpass", "freq": 2000, "q": 2}},
  {"wave": "square", "notes": ["C5", null, "E5"], "step": 0.05, "length": 0.03, "gain": 0.3}]})";

// An array nested 100000 deep, far past what a parser that calls itself for each level could be
// sure to survive.
const std::string kDeepRecipe = R"({"version": 1, "layers": [{"wave": "sine", "notes": )" +
                                std::string(100000, '[') + std::string(100000, ']') + "}]}";

// One row of the error table. The field is the path to the fault, with layers counted from 0; a
// fault of the recipe itself has just the field's name.
struct BadRecipe {
    const char* json;
    const char* field;
    const char* message;
};

class RecipeErrorTest : public ::testing::TestWithParam<BadRecipe> {};

TEST_P(RecipeErrorTest, NamesTheFileAndField) {
    const BadRecipe& c = GetParam();
    try {
        parseSoundRecipe(c.json, "sounds/bad.json");
        FAIL() << "no error for " << c.json;
    } catch (const vel::DataError& e) {
        EXPECT_EQ(e.file(), "sounds/bad.json");
        // The field must match exactly, while the message need only contain the given words.
        EXPECT_EQ(e.field(), c.field) << e.what();
        EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
    }
}

// Layers are checked in order: in the second row the missing freq of layer 0 is reported although
// layer 1 has a bad wave. 1e400 is valid JSON but beyond a double, which ends near 1.8e308. For
// the deep recipe the path in the error is itself cut short in the middle.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecipeErrorTest,
    ::testing::Values(
        BadRecipe{R"({"version": 1, "layers": [{"wave": "sine", "freq": 440, "lenght": 1}]})",
                  "layers[0].lenght", "unknown field"},
        BadRecipe{R"({"version": 1, "layers": [{"wave": "sine"}, {"wave": "drum", "freq": 1}]})",
                  "layers[0].freq", "needs a freq"},
        BadRecipe{R"({"version": 1, "layers": [{"wave": "sine", "freq": 1}, {"wave": "drum", "freq": 1}]})",
                  "layers[1].wave", "not a wave"},
        BadRecipe{R"({"version": 1, "layers": [{"wave": "sine", "freq": "Q4"}]})", "layers[0].freq",
                  "not a pitch name"},
        BadRecipe{
            R"({"version": 1, "layers": [{"wave": "noise", "filter": {"type": "lowpass", "freq": 5, "q": 1}}]})",
            "layers[0].filter.freq", "must be 20 to 20000"},
        BadRecipe{R"({"version": 1, "layers": [{"wave": "noise", "envelope": {"attack": "fast"}}]})",
                  "layers[0].envelope.attack", "expected a number"},
        BadRecipe{R"({"version": 1, "layers": [{"wave": "saw", "freq": 100, "fm": {"ratio": 2}}]})",
                  "layers[0].fm", "sine layers only"},
        BadRecipe{R"({"version": 1, "loop": true, "layers": [{"wave": "sine", "freq": 100}]})", "length",
                  "needs its length"},
        BadRecipe{
            R"({"version": 1, "loop": true, "length": 1, "layers": [{"wave": "sine", "freq": [100, 200]}]})",
            "layers[0]", "cannot sweep"},
        BadRecipe{R"({"layers": [{"wave": "sine", "freq": 100}]})", "version", "version"},
        BadRecipe{R"({"version": 1, "layers": []})", "layers", "at least one layer"},
        BadRecipe{R"({"version": 1, "layers": [{"wave": "sine", "freq": 1, "notes": ["C4"]}]})",
                  "layers[0].notes", "not both"},
        BadRecipe{R"({"version": 1, "layers": [{"wave": "sine", "freq": 1e400}]})", "layers[0].freq",
                  "number out of range"},
        BadRecipe{kDeepRecipe.c_str(), "layers[0].notes[0]...[0][0][0]", "nested deeper than"}));

TEST(SynthTest, RecipeIsParsedWithNotesExpanded) {
    vel::SoundRecipe r = parseSoundRecipe(kPing, "sounds/ping.json");
    EXPECT_EQ(r.name, "ping");
    ASSERT_EQ(r.layers.size(), 4u);  // two tone layers, the null in the notes list is a rest
    // A5 is an octave above A4, so twice 440 Hz.
    EXPECT_NEAR(r.layers[0].freq.from, 880.0, 1e-9);
    // The rest makes no layer but still takes its step: E5 is at index 2 of the notes, so it
    // starts at 2 times 0.05.
    EXPECT_DOUBLE_EQ(r.layers[3].start, 0.1);
    // E5 lies seven semitones above A4: 440 times 2 to the power 7/12.
    EXPECT_NEAR(r.layers[3].freq.from, 659.255, 1e-3);
}

TEST(SynthTest, SameRecipeGivesSameSamplesAndTheSeedChangesTheNoise) {
    vel::SoundRecipe r = parseSoundRecipe(kPing, "sounds/ping.json");
    vel::SoundClip a = Synth::render(r);
    vel::SoundClip b = Synth::render(r);
    // Compared bit for bit, so rendering may not depend on a clock or on random state left over
    // from an earlier call.
    EXPECT_EQ(a.samples, b.samples);
    r.seed = 5;
    // Parsed layers carry seeds of their own, so these are moved along with the recipe's.
    for (auto& l : r.layers) l.seed += 1;
    EXPECT_NE(Synth::render(r).samples, a.samples);
}

TEST(SynthTest, OneShotStartsAndEndsInSilenceAtItsLoudnessWithoutClipping) {
    vel::SoundClip c = Synth::render(parseSoundRecipe(kPing, "sounds/ping.json"));
    // Makes sure there are samples before front and back are read; 0.18 s at 44100 Hz is about
    // 7938.
    ASSERT_GT(c.samples.size(), 4000u);
    // The last note starts at 0.1 and is held for 0.03, which leaves 0.05 for its release.
    EXPECT_NEAR(c.seconds(), 0.18, 0.001);  // the last note's start, gate and release
    EXPECT_LT(std::fabs(c.samples.front()), 1e-3);
    EXPECT_LT(std::fabs(c.samples.back()), 1e-3);
    vel::Loudness l =
        vel::measureLoudness(c.samples.data(), c.samples.size(), 1, vel::SoundClip::kSampleRate);
    EXPECT_LE(l.peak, Synth::kPeakCeiling + 1e-6);
    EXPECT_NEAR(l.shortMax, -14.0, 0.1);
    EXPECT_LT(std::fabs(l.dcOffset), 1e-3);
}

TEST(SynthTest, LoopJoinsItsEndToItsStartWithoutAJump) {
    // 101 Hz does not fit a 0.5 s loop: the synthesizer must tune it to whole cycles.
    vel::SoundClip c = Synth::render(parseSoundRecipe(
        R"({"version": 1, "loop": true, "length": 0.5, "layers": [
             {"wave": "saw", "freq": 101, "filter": {"type": "lowpass", "freq": 800}},
             {"wave": "noise", "gain": 0.2, "filter": {"type": "lowpass", "freq": 500}, "tremolo": {"rate": 7.3, "depth": 0.5}}]})",
        "sounds/hum.json"));
    // Exactly 0.5 s at 44100 Hz: a loop has no release added after its length.
    ASSERT_EQ(c.samples.size(), 22050u);
    EXPECT_TRUE(c.loop);
    // A saw has steep flanks of its own, so the join is measured against the largest step inside
    // the clip rather than a fixed limit. Untuned, 101 Hz would make 50.5 cycles and meet its
    // start half a cycle out.
    float biggestStep = 0;
    for (size_t i = 1; i < c.samples.size(); ++i)
        biggestStep = std::max(biggestStep, std::fabs(c.samples[i] - c.samples[i - 1]));
    EXPECT_LE(std::fabs(c.samples.front() - c.samples.back()), biggestStep);
    // A silent clip would pass the check above with every step at zero; this rules it out.
    EXPECT_GT(biggestStep, 0.001f);
}

TEST(SynthTest, LoudnessMeasuresAFullScaleSineAsBs1770Does) {
    // A 997 Hz sine at full scale on one channel reads -3.01 LUFS; played as mono on two speakers, 0.
    std::vector<float> sine(44100);
    // 997 shares no factor with 44100, so each sample falls on a different phase and some come
    // very close to the crest, as the peak check needs.
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<float>(std::sin(2 * 3.14159265358979 * 997 * i / 44100.0));
    vel::Loudness l = vel::measureLoudness(sine.data(), sine.size(), 1, 44100);
    EXPECT_NEAR(l.integrated, 0.0, 0.1);
    // A sine's RMS is its peak divided by the square root of 2, which is 3.01 dB lower.
    EXPECT_NEAR(l.rmsDb, -3.01, 0.01);
    EXPECT_NEAR(l.peakDb(), 0.0, 0.01);
}

}  // namespace
