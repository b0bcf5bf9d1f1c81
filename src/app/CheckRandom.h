#pragma once
// The level checker's dice: seeded, the same numbers on every machine and standard library (the
// standard distributions are not), and one stream per run, so a run's draws do not depend on which
// runs came before it or on which worker plays it.
#include <cstdint>
#include <string_view>

namespace app {

class CheckRandom {
public:
    /// A stream for one run: the check's seed, the level, what the run is and its number.
    CheckRandom(uint64_t seed, std::string_view level, std::string_view kind, uint64_t index) {
        uint64_t h = 1469598103934665603ull;  // FNV-1a over the names, then mixed with the numbers
        auto mix = [&h](std::string_view s) {
            for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
            h = (h ^ 0xFF) * 1099511628211ull;
        };
        mix(level);
        mix(kind);
        state_ = h ^ (seed * 0x9E3779B97F4A7C15ull) ^ (index * 0xD1B54A32D192ED03ull);
        next();
    }

    /// SplitMix64.
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// In [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    /// In [lo, hi).
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    /// In [0, n), n > 0.
    int below(int n) { return static_cast<int>(unit() * n); }
    bool coin() { return (next() >> 63) != 0; }

private:
    uint64_t state_ = 0;
};

}  // namespace app
