#pragma once
// Level figures of a clip, the same ones tools/measure_audio.py reports: peak, DC offset, RMS and
// a loudness on the K-weighted scale of ITU-R BS.1770 ("LUFS-ish": no true-peak, no channel
// weights beyond left and right). Effects and tunes are normalised on these figures.
#include <cstddef>

namespace vel {

struct Loudness {
    double peak = 0;           // largest absolute sample, 1 = full scale
    double dcOffset = 0;       // the mean sample of the channel furthest from zero
    double rmsDb = -120;       // RMS over the whole clip, dBFS
    double integrated = -120;  // gated integrated loudness (400 ms blocks), LUFS-ish
    double shortMax = -120;    // loudest 100 ms window, LUFS-ish: what a short effect sounds like

    double peakDb() const;
};

/// Measures interleaved samples. A mono clip counts as played on both speakers, so effects and
/// tunes land on one scale.
Loudness measureLoudness(const float* samples, size_t frames, int channels, int sampleRate);

}  // namespace vel
