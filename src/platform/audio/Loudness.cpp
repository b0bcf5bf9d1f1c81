/*
 * Measures the level of interleaved samples, one channel after another. Peak, offset and RMS come
 * from the raw samples, while a pair of filters in series feeds one power value per frame, summed
 * over the channels. Prefix sums over that power give the mean of any window, from which the
 * loudest 100 ms and the gated average are taken.
 */
#include "platform/audio/Loudness.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vel {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A second-order filter that carries z1 and z2 from one sample to the next, so each channel needs
// its own instance and the samples must come in order.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double run(double x) {
        double y = b0 * x + z1;
        // z1 is updated first because it needs z2 from the previous sample.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages (a high shelf for the head, a high-pass for the low end), with the
// BS.1770 coefficients recomputed for any sample rate.
void kWeighting(int rate, Biquad& shelf, Biquad& highPass) {
    double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
    // The tangent compensates for the frequency warping of the bilinear transform, so the corner
    // stays at f0 at any rate.
    double k = std::tan(kPi * f0 / rate);
    double vh = std::pow(10.0, gain / 20.0);
    double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(kPi * f0 / rate);
    a0 = 1.0 + k / q + k * k;
    highPass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double toLufs(double meanSquare) {
    // Silence has no logarithm and gets a floor of -120. A mean square of 0.1 gives -0.691 - 10 =
    // -10.691.
    return meanSquare > 1e-12 ? -0.691 + 10.0 * std::log10(meanSquare) : -120.0;
}

}  // namespace

double Loudness::peakDb() const {
    return peak > 1e-9 ? 20.0 * std::log10(peak) : -180.0;
}

Loudness measureLoudness(const float* samples, size_t frames, int channels, int sampleRate) {
    Loudness out;
    if (frames == 0 || channels < 1) return out;
    std::vector<double> power(frames, 0.0);  // K-weighted power summed over the speakers
    double sumSquares = 0;
    for (int c = 0; c < channels; ++c) {
        Biquad shelf{}, highPass{};
        kWeighting(sampleRate, shelf, highPass);
        double sum = 0;
        for (size_t i = 0; i < frames; ++i) {
            double x = samples[i * channels + c];
            out.peak = std::max(out.peak, std::fabs(x));
            sum += x;
            sumSquares += x * x;
            double y = highPass.run(shelf.run(x));
            // A mono sample counts twice, once for each speaker, which adds about 3 dB.
            power[i] += y * y * (channels == 1 ? 2.0 : 1.0);
        }
        double mean = sum / static_cast<double>(frames);
        // Magnitudes are compared but the signed mean is kept.
        if (std::fabs(mean) > std::fabs(out.dcOffset)) out.dcOffset = mean;
    }
    double rms = std::sqrt(sumSquares / (static_cast<double>(frames) * channels));
    out.rmsDb = rms > 1e-9 ? 20.0 * std::log10(rms) : -120.0;

    // Prefix sums give any window's mean power at once.
    std::vector<double> prefix(frames + 1, 0.0);
    for (size_t i = 0; i < frames; ++i) prefix[i + 1] = prefix[i] + power[i];
    auto windowPower = [&](size_t from, size_t length) {
        size_t to = std::min(frames, from + length);
        // Dividing by the full length means that a 50 ms clip in a 100 ms window shows half its
        // mean power, about 3 dB less.
        return (prefix[to] - prefix[from]) / static_cast<double>(length);  // short clips: padded with silence
    };

    size_t shortLen = static_cast<size_t>(sampleRate / 10);
    size_t hop = std::max<size_t>(1, static_cast<size_t>(sampleRate / 200));
    double best = 0;
    // The test for 0 gives a clip shorter than the window one measurement.
    for (size_t from = 0; from == 0 || from + shortLen <= frames; from += hop)
        best = std::max(best, windowPower(from, shortLen));
    out.shortMax = toLufs(best);

    // Integrated: 400 ms blocks at 75 % overlap, an absolute gate at -70 and a relative one 10 below.
    size_t block = static_cast<size_t>(sampleRate * 0.4);
    size_t step = block / 4;
    std::vector<double> blocks;
    // At 48000 Hz a block is 19200 frames and a step 4800, so one second gives 7 blocks, starting
    // at 0 to 28800.
    for (size_t from = 0; from == 0 || from + block <= frames; from += step)
        blocks.push_back(windowPower(from, block));
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double b : blocks)
            if (toLufs(b) > gate) {
                sum += b;
                ++n;
            }
        return n ? sum / static_cast<double>(n) : 0.0;
    };
    double ungated = gatedMean(-70.0);
    // If the blocks above -70 average -20, the second pass drops those at -30 or below. If none
    // passed, integrated keeps its default.
    if (ungated > 0) out.integrated = toLufs(gatedMean(toLufs(ungated) - 10.0));
    return out;
}

}  // namespace vel
