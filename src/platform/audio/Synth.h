#pragma once
// Our small synthesizer: turns a sound recipe into a mono clip at 44100 Hz. The same recipe
// always gives the same samples (noise is seeded).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/SoundRecipe.h"

namespace vel {

/// A rendered effect, in memory: mono float samples in -1..1.
struct SoundClip {
    static constexpr int kSampleRate = 44100;
    std::string name;
    bool loop = false;
    std::vector<float> samples;
    double gain = 1;  // what normalisation multiplied the raw mix by

    double seconds() const { return static_cast<double>(samples.size()) / kSampleRate; }
    /// 16-bit samples, rounded and clamped.
    std::vector<int16_t> pcm16() const;
};

class Synth {
public:
    /// Loudest a clip's sample may be after normalisation: 1 dB below full scale.
    static constexpr double kPeakCeiling = 0.891;

    /// Renders every layer, mixes them, removes DC, and scales the mix to the recipe's loudness
    /// (never above the peak ceiling). A loop is made seamless: its frequencies are tuned to
    /// whole cycles per loop and its end crossfades into its start.
    static SoundClip render(const SoundRecipe& recipe);
};

}  // namespace vel
