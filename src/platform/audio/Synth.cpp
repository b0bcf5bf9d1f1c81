/*
 * Mixes a recipe's layers into one buffer and turns that into a finished clip. Synth::render sizes
 * the buffer, has renderLayer add each layer to it, and runs removeDc over the mix; a loop is then
 * cut out and crossfaded, while a one-shot gets a fade at its tail. Loudness is measured last, on
 * exactly the samples that are kept, and one gain scales them. Each renderLayer call builds its
 * own noise, filter and phase state, so layers share only the output buffer.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Loudness.h"

namespace vel {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = SoundClip::kSampleRate;

// PolyBLEP: rounds the jumps of square and saw waves so they do not alias into a harsh fizz.
double polyBlep(double t, double dt) {
    // t is the phase within the cycle and dt the phase step of one sample, so only samples next to
    // a jump are changed. Just after it the correction runs from -1 to 0, just before it from 0 to
    // 1.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

struct Noise {
    // Must start non-zero: shifts and xors of zero stay zero, and next() would then return -1 each
    // time.
    uint32_t state;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    }
};

// A biquad from the audio EQ cookbook; coefficients are refreshed while the cutoff sweeps.
struct Biquad {
    // z1 and z2 carry the filter's memory between samples. set() leaves them alone, so a sweep
    // changes the coefficients without restarting the filter.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    void set(FilterType type, double cutoff, double q) {
        cutoff = std::clamp(cutoff, 20.0, kRate * 0.45);
        double w = 2.0 * kPi * cutoff / kRate;
        double c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
        double a0 = 1.0 + alpha;
        switch (type) {
            case FilterType::LowPass:
                b0 = (1 - c) / 2;
                b1 = 1 - c;
                b2 = (1 - c) / 2;
                break;
            case FilterType::HighPass:
                b0 = (1 + c) / 2;
                b1 = -(1 + c);
                b2 = (1 + c) / 2;
                break;
            case FilterType::BandPass:
                b0 = alpha;
                b1 = 0;
                b2 = -alpha;
                break;
            case FilterType::None:
                b0 = a0;
                b1 = 0;
                b2 = 0;
                break;
        }
        b0 /= a0;
        b1 /= a0;
        b2 /= a0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double run(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

double envelopeAt(const Envelope& e, double t, double gate) {
    auto held = [&](double u) {
        if (u < e.attack) return u / e.attack;
        double d = u - e.attack;
        if (e.decay <= 0) return e.sustain;
        return e.sustain + (1.0 - e.sustain) * std::exp(-5.0 * d / e.decay);
    };
    if (t < gate) return held(t);
    // The release starts from the level actually reached, not from sustain: with an attack of 0.1
    // s and a gate of 0.05 s it falls from 0.5, so a short note does not jump.
    double from = held(gate);
    double r = (t - gate) / e.release;
    if (r >= 1) return 0.0;
    // Exponential fall bent to land exactly on zero at the release's end.
    const double floor = std::exp(-5.0);
    return from * (std::exp(-5.0 * r) - floor) / (1.0 - floor);
}

// Loops hold each tone and LFO at a whole number of cycles per loop, so nothing jumps at the seam.
double wholeCycles(double hz, double loopSeconds) {
    // Zero stays zero, so an LFO that is off is not given a cycle. In a 2 s loop 440.3 Hz makes
    // 880.6 cycles, rounds to 881 and becomes 440.5 Hz; 0.1 Hz is raised to one cycle, 0.5 Hz.
    if (hz <= 0) return hz;
    return std::max(1.0, std::round(hz * loopSeconds)) / loopSeconds;
}

// Renders one layer from `t0` seconds into its life, `count` samples, adding into `out`.
void renderLayer(SoundLayer layer, const SoundRecipe& recipe, double t0, size_t count, float* out) {
    double life = layer.seconds();
    double gate = layer.length;
    if (recipe.loop) {
        double l = recipe.length;
        layer.freq.from = layer.freq.to = wholeCycles(layer.freq.from, l);
        layer.vibrato.rate = wholeCycles(layer.vibrato.rate, l);
        layer.tremolo.rate = wholeCycles(layer.tremolo.rate, l);
        // The modulator runs at ratio times the pitch and needs whole cycles too. A ratio that
        // already fits is kept exactly, and a pitch of 0 passes as fitting, so it does not reach
        // the division.
        if (layer.fm.ratio * layer.freq.from * l != std::round(layer.fm.ratio * layer.freq.from * l))
            layer.fm.ratio = wholeCycles(layer.freq.from * layer.fm.ratio, l) / layer.freq.from;
        gate = life = 1e9;  // a loop's tones never release
    }
    Noise noise{layer.seed};
    Biquad filter;
    bool sweptFilter = !layer.filter.cutoff.constant();
    if (layer.filter.type != FilterType::None)
        filter.set(layer.filter.type, layer.filter.cutoff.from, layer.filter.q);
    double phase = 0, modPhase = 0;
    for (size_t i = 0; i < count; ++i) {
        double t = t0 + static_cast<double>(i) / kRate;
        if (t >= life) break;
        double f = layer.freq.at(t, life);
        if (layer.vibrato.depth > 0)
            f *= std::pow(2.0, layer.vibrato.depth / 12.0 * std::sin(2.0 * kPi * layer.vibrato.rate * t));
        double dt = f / kRate;
        double s = 0;
        switch (layer.wave) {
            case Wave::Sine: {
                double index = layer.fm.index.at(t, life);
                double mod = index > 0 ? index * std::sin(2.0 * kPi * modPhase) : 0.0;
                s = std::sin(2.0 * kPi * phase + mod);
                break;
            }
            case Wave::Triangle:
                s = 4.0 * std::fabs(phase - 0.5) - 1.0;
                break;
            case Wave::Saw:
                s = 2.0 * phase - 1.0 - polyBlep(phase, dt);
                break;
            case Wave::Square: {
                double d = layer.duty;
                // There are two jumps per cycle, up at phase 0 and down at phase d. The second
                // correction shifts the phase so that d lands on 0, and is subtracted because that
                // jump falls.
                s = (phase < d ? 1.0 : -1.0) + polyBlep(phase, dt) -
                    polyBlep(std::fmod(phase + 1.0 - d, 1.0), dt);
                s -= 2.0 * d - 1.0;  // a pulse that is not half high carries DC: take it out
                break;
            }
            case Wave::Noise:
                s = noise.next();
                break;
        }
        if (layer.filter.type != FilterType::None) {
            // 16 samples are about 0.36 ms: often enough for a smooth sweep, without a sine and
            // cosine per sample.
            if (sweptFilter && i % 16 == 0)
                filter.set(layer.filter.type, layer.filter.cutoff.at(t, life), layer.filter.q);
            s = filter.run(s);
        }
        double amp = layer.gain;
        if (!recipe.loop) amp *= envelopeAt(layer.envelope, t, gate);
        if (layer.tremolo.depth > 0)
            amp *= 1.0 - layer.tremolo.depth * (0.5 - 0.5 * std::cos(2.0 * kPi * layer.tremolo.rate * t));
        out[i] += static_cast<float>(s * amp);
        // The phase is summed step by step, not computed as f * t, so a changing pitch bends the
        // wave without jumps. Wrapping keeps it between 0 and 1, as the wave shapes and polyBlep
        // expect.
        phase += dt;
        phase -= std::floor(phase);
        modPhase += dt * layer.fm.ratio;
        modPhase -= std::floor(modPhase);
    }
}

void removeDc(std::vector<float>& x) {
    // A gentle 12 Hz high-pass: keeps the thump of a hit but not an offset.
    const double r = 1.0 - 2.0 * kPi * 12.0 / kRate;
    double x1 = 0, y1 = 0;
    for (float& s : x) {
        double y = s - x1 + r * y1;
        // Must come before s is overwritten: the filter works in place and needs the previous
        // input here, not the previous output.
        x1 = s;
        y1 = y;
        s = static_cast<float>(y);
    }
}

}  // namespace

std::vector<int16_t> SoundClip::pcm16() const {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}

SoundClip Synth::render(const SoundRecipe& recipe) {
    SoundClip clip;
    clip.name = recipe.name;
    clip.loop = recipe.loop;
    if (recipe.loop) {
        // Render past the settling of filters and the DC blocker, plus a crossfade's worth.
        size_t loopLen = static_cast<size_t>(std::lround(recipe.length * kRate));
        size_t fade = std::min<size_t>(static_cast<size_t>(0.1 * kRate), loopLen / 4);
        double preRoll = 0.25;
        size_t pre = static_cast<size_t>(preRoll * kRate);
        std::vector<float> raw(pre + loopLen + fade, 0.0f);
        for (const SoundLayer& l : recipe.layers) renderLayer(l, recipe, 0.0, raw.size(), raw.data());
        removeDc(raw);
        clip.samples.assign(raw.begin() + static_cast<long>(pre),
                            raw.begin() + static_cast<long>(pre + loopLen));
        // The loop's start fades in from what follows its end, so end -> start continues smoothly.
        for (size_t i = 0; i < fade; ++i) {
            // w is 0 at the first sample, which so becomes exactly the raw sample that follows the
            // loop's last one. Noise has no cycles to tune, so its seam depends on this blend.
            double w = static_cast<double>(i) / static_cast<double>(fade);
            clip.samples[i] = static_cast<float>(w * clip.samples[i] + (1.0 - w) * raw[pre + loopLen + i]);
        }
    } else {
        double end = 0;
        for (const SoundLayer& l : recipe.layers) end = std::max(end, l.start + l.seconds());
        if (recipe.length > 0) end = recipe.length;
        size_t total = static_cast<size_t>(std::ceil(end * kRate));
        clip.samples.assign(total, 0.0f);
        for (const SoundLayer& l : recipe.layers) {
            size_t at = static_cast<size_t>(std::lround(l.start * kRate));
            // This also keeps the unsigned total - at below from wrapping round.
            if (at >= total) continue;
            renderLayer(l, recipe, 0.0, total - at, clip.samples.data() + at);
        }
        removeDc(clip.samples);
        // A short fade at the very end, for a recipe whose length cuts a layer short.
        size_t fade = std::min<size_t>(total, static_cast<size_t>(0.004 * kRate));
        for (size_t i = 0; i < fade; ++i)
            clip.samples[total - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }

    Loudness level = measureLoudness(clip.samples.data(), clip.samples.size(), 1, SoundClip::kSampleRate);
    double measured = recipe.loop ? level.integrated : level.shortMax;
    // At -100 or lower the clip counts as silent and keeps gain 1 instead of a huge boost.
    // Otherwise decibels become a factor: -30 measured against a target of -18 gives 10^(12/20) =
    // 3.98.
    double gain = measured > -100 ? std::pow(10.0, (recipe.loudness - measured) / 20.0) : 1.0;
    // The ceiling wins over the loudness: at gain 3.98 a peak of 0.5 would reach 1.99, so the gain
    // drops to 0.891 / 0.5 = 1.782 and the clip stays quieter than asked.
    if (level.peak * gain > kPeakCeiling) gain = kPeakCeiling / level.peak;
    for (float& s : clip.samples) s = static_cast<float>(s * gain);
    clip.gain = gain;
    return clip;
}

}  // namespace vel
