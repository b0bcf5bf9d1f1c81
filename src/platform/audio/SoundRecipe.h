#pragma once
// A sound effect's recipe: the short JSON file in data/sounds that our synthesizer turns into a
// clip. The format is documented in docs/audio.md.
#include <cstdint>
#include <string>
#include <vector>

namespace vel {

enum class Wave { Sine, Square, Triangle, Saw, Noise };
enum class FilterType { None, LowPass, HighPass, BandPass };

/// A value that glides exponentially from `from` to `to` over `time` seconds (time < 0: the
/// whole layer), then holds `to`; linearly when one end is 0. A constant has from == to.
struct Sweep {
    double from = 0;
    double to = 0;
    double time = -1;
    double at(double t, double layerSeconds) const;
    bool constant() const { return from == to; }
};

/// Attack (linear), decay (exponential towards the sustain level), hold while the layer's gate
/// is open, release (exponential, reaching exactly silence). Seconds, sustain 0..1.
struct Envelope {
    double attack = 0.002;
    double decay = 0.1;
    double sustain = 1.0;
    double release = 0.05;
};

struct Filter {
    FilterType type = FilterType::None;
    Sweep cutoff{1000, 1000};  // Hz
    double q = 0.707;
};

/// A slow sine modulation: vibrato depth in semitones, tremolo depth 0..1 of the amplitude.
struct Lfo {
    double rate = 0;  // Hz
    double depth = 0;
};

/// Phase modulation of a sine by a sine at `ratio` times its frequency: bells, wood and metal.
struct Fm {
    double ratio = 1;
    Sweep index{0, 0};
};

struct SoundLayer {
    Wave wave = Wave::Sine;
    Sweep freq{440, 440};  // Hz; noise ignores it
    double duty = 0.5;     // square only: the part of each cycle spent high
    double start = 0;      // seconds from the clip's start
    double length = 0.1;   // seconds the gate is held, before the release
    Envelope envelope;
    double gain = 1;
    Filter filter;
    Lfo vibrato;
    Lfo tremolo;
    Fm fm;
    uint32_t seed = 1;  // noise only; set from the recipe's seed and the layer's place

    double seconds() const { return length + envelope.release; }
};

struct SoundRecipe {
    std::string name;
    bool loop = false;
    double length = -1;     // seconds; required for a loop, else the layers' end
    double loudness = -14;  // target: loudest 100 ms (one-shots) or integrated (loops), LUFS-ish
    uint32_t seed = 1;
    std::vector<SoundLayer> layers;  // "notes" lists are already expanded into one layer per note
};

/// Parses a recipe; errors are DataError naming `fileName` and the field ("layers[2].filter.q").
SoundRecipe parseSoundRecipe(const std::string& jsonText, const std::string& fileName);
/// Reads a recipe file; the sound is named after the file without ".json".
SoundRecipe loadSoundRecipe(const std::string& path, const std::string& shownName);

/// A pitch name ("A4") as a frequency in Hz, or a negative number when it is not a pitch name.
double frequencyFromName(const std::string& name);

}  // namespace vel
